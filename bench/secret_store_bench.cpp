// The secret store's calls, each timed: the first call (which opens the connection), then
// ROUNDS rounds of save, lookup of that secret, lookup of a missing one and erase. Prints the
// median and the slowest of each, and the outcome seen. Run it by bench/secret-store.sh, which
// gives it a store (or none) through the session bus's address.
//   secret_store_bench [ROUNDS]    (default 20)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kit/sys/SecretStore.h"

namespace {

const char* Name(ESecretStatus status)
{
    static const char* const NAMES[] = {"Ok", "NotFound", "Unavailable", "Failed"};
    return NAMES[static_cast<int>(status)];
}

double TimeMs(const std::function<ESecretStatus()>& call, ESecretStatus& status)
{
    const auto start = std::chrono::steady_clock::now();
    status = call();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int nRounds = argc > 1 ? std::max(1, std::stoi(argv[1])) : 20;
    const CSecretKey key{"bench.kestrum-test.invalid", 563, "alice"};
    const CSecretKey missing{"bench.kestrum-test.invalid", 563, "nobody"};
    CSecret password;

    ESecretStatus status;
    const double first = TimeMs([&] { return SecretStoreLookup(missing, password); }, status);
    std::printf("%-16s %9.2f ms  %s\n", "first call", first, Name(status));

    const std::vector<std::pair<const char*, std::function<ESecretStatus()>>> CALLS = {
        {"save", [&] { return SecretStoreSave(key, "bench password"); }},
        {"lookup (found)", [&] { return SecretStoreLookup(key, password); }},
        {"lookup (none)", [&] { return SecretStoreLookup(missing, password); }},
        {"erase", [&] { return SecretStoreErase(key); }},
    };
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, std::string> outcomes;
    for (int i = 0; i < nRounds; ++i) {
        for (const auto& [pszName, call] : CALLS) {
            times[pszName].push_back(TimeMs(call, status));
            outcomes[pszName] = Name(status);
        }
    }
    for (const auto& [pszName, call] : CALLS) {
        std::vector<double>& t = times[pszName];
        std::sort(t.begin(), t.end());
        std::printf("%-16s %9.2f ms median, %9.2f ms slowest of %d  %s\n", pszName, t[t.size() / 2],
                    t.back(), nRounds, outcomes[pszName].c_str());
    }
    return 0;
}

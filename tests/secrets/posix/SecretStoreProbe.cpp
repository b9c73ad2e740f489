// One call of the secret store in a process of its own, for the tests that need a fresh
// process (one keeps its first session bus for its life). Prints the outcome's name.
//   secret_store_probe lookup|erase SERVER PORT USER
//   secret_store_probe save SERVER PORT USER PASSWORD
#include <cstdio>
#include <string>

#include "kit/sys/SecretStore.h"

int main(int argc, char** argv)
{
    const std::string strCall = argc >= 5 ? argv[1] : "";
    if (!(argc == 5 && (strCall == "lookup" || strCall == "erase")) && !(argc == 6 && strCall == "save")) {
        std::fprintf(stderr, "usage: secret_store_probe lookup|erase|save SERVER PORT USER [PASSWORD]\n");
        return 2;
    }
    const CSecretKey key{argv[2], std::stoi(argv[3]), argv[4]};
    CSecret password;
    ESecretStatus status;
    if (strCall == "lookup")
        status = SecretStoreLookup(key, password);
    else if (strCall == "erase")
        status = SecretStoreErase(key);
    else
        status = SecretStoreSave(key, argv[5]);
    static const char* const NAMES[] = {"Ok", "NotFound", "Unavailable", "Failed"};
    std::printf("%s\n", NAMES[static_cast<int>(status)]);
    return 0;
}

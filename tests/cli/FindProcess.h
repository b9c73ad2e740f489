#pragma once
// kestrum-find run as its own process against the scripted server, for the tests of tests/cli.
#include <string>
#include <vector>

#include "FakeServer.h"
#include "Process.h"

inline constexpr char FIND_GREETING[] = "200 news.example ready\r\n";

// kestrum-find against server with args after the server's address and a profile that is
// never there, so no user's settings come in.
inline CProcessResult RunFind(const CFakeServer& server, const std::vector<std::string>& args,
                              const CProcessOptions& options = {})
{
    std::vector<std::string> full = {"--server", "127.0.0.1", "--port", std::to_string(server.Port()),
                                     "--profile", "/nonexistent/kestrum.INI"};
    full.insert(full.end(), args.begin(), args.end());
    return RunProcess(KESTRUM_FIND_PATH, full, options);
}

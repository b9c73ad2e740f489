#pragma once
#include <string>
#include <utility>
#include <vector>

struct CProcessResult {
    int m_nExitCode = -1; // -1 when the process did not exit normally
    std::string m_strOut;
    std::string m_strErr;
};

struct CProcessOptions {
    // Variables set in the child's environment (the rest is inherited); an empty value
    // removes the variable.
    std::vector<std::pair<std::string, std::string>> m_environment;
    // The child gets no terminal (POSIX: a session of its own; Windows: no console), so
    // nothing can be asked of a user.
    bool m_bNoTerminal = false;
};

// Runs a program with arguments (no shell), stdin from /dev/null, and collects its output.
CProcessResult RunProcess(const std::string& strProgram, const std::vector<std::string>& args,
                          const CProcessOptions& options = {});

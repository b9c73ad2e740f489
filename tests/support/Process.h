#pragma once
#include <string>
#include <vector>

struct CProcessResult {
    int m_nExitCode = -1; // -1 when the process did not exit normally
    std::string m_strOut;
    std::string m_strErr;
};

// Runs a program with arguments (no shell), stdin from /dev/null, and collects its output.
CProcessResult RunProcess(const std::string& strProgram, const std::vector<std::string>& args);

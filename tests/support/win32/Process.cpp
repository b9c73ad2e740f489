/*
 * Starts a child program with CreateProcess and gathers what it writes through two pipes. The
 * arguments become one quoted command line and changed variables a complete new environment block.
 * Once the child runs, the parent gives up its write ends, reads both pipes to their end, and only
 * then waits for the exit code. A program that cannot be started leaves the result at its
 * defaults.
 */
#include "Process.h"

#include <windows.h>

#include <cstring>
#include <thread>

namespace {

// One argument as the C run-time's command-line parser reads it back.
std::string QuoteArgument(const std::string& strArg)
{
    // An empty argument must be quoted as well, or it would vanish between the blanks of the
    // command line.
    if (!strArg.empty() && strArg.find_first_of(" \t\n\v\"") == std::string::npos)
        return strArg;
    std::string strQuoted = "\"";
    std::size_t nBackslashes = 0;
    for (const char c : strArg) {
        if (c == '\\') {
            // Backslashes are held back until the next character is known. In x\"y one is counted,
            // so 2 * 1 + 1 = 3 are written before the quote; in "a b\c" the single one stays
            // single.
            ++nBackslashes;
            continue;
        }
        // Backslashes double only before a quote.
        strQuoted.append(c == '"' ? 2 * nBackslashes + 1 : nBackslashes, '\\');
        nBackslashes = 0;
        strQuoted += c;
    }
    strQuoted.append(2 * nBackslashes, '\\');
    strQuoted += '"';
    return strQuoted;
}

void ReadAll(HANDLE hPipe, std::string& strOut)
{
    char buffer[65536];
    DWORD nRead = 0;
    // When the last write end is closed, ReadFile fails with a broken pipe, and that is the normal
    // way out of this loop.
    while (ReadFile(hPipe, buffer, sizeof buffer, &nRead, nullptr) && nRead > 0)
        strOut.append(buffer, nRead);
}

// This process's environment with the given variables set (or removed, when empty), as the
// block CreateProcess takes: NAME=VALUE strings, each ended by a zero, the last by two.
std::string EnvironmentBlock(const std::vector<std::pair<std::string, std::string>>& changes)
{
    std::string strBlock;
    char* pStrings = GetEnvironmentStringsA();
    for (const char* pEntry = pStrings; pEntry != nullptr && *pEntry != '\0'; pEntry += std::strlen(pEntry) + 1) {
        bool bReplaced = false;
        // Windows ignores case in variable names, so a change to "Path" must also replace an entry
        // "PATH=...". The '=' keeps longer names apart.
        for (const auto& [strName, strValue] : changes)
            bReplaced |= _strnicmp(pEntry, strName.c_str(), strName.size()) == 0 && pEntry[strName.size()] == '=';
        // The extra 1 copies the zero that ends the entry.
        if (!bReplaced)
            strBlock.append(pEntry, std::strlen(pEntry) + 1);
    }
    if (pStrings != nullptr)
        FreeEnvironmentStringsA(pStrings);
    for (const auto& [strName, strValue] : changes)
        if (!strValue.empty())
            strBlock += strName + "=" + strValue + '\0';
    strBlock += '\0';
    return strBlock;
}

} // namespace

CProcessResult RunProcess(const std::string& strProgram, const std::vector<std::string>& args,
                          const CProcessOptions& options)
{
    CProcessResult result;
    // TRUE makes the handles inheritable, which the child's three standard handles must be.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE hOutRead = nullptr, hOutWrite = nullptr, hErrRead = nullptr, hErrWrite = nullptr;
    if (!CreatePipe(&hOutRead, &hOutWrite, &inherit, 0) || !CreatePipe(&hErrRead, &hErrWrite, &inherit, 0))
        return result;
    // Only the child's ends are inherited.
    SetHandleInformation(hOutRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(hErrRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE hNull = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);

    std::string strCommandLine = QuoteArgument(strProgram);
    for (const std::string& strArg : args)
        strCommandLine.append(1, ' ').append(QuoteArgument(strArg));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = hNull;
    startup.hStdOutput = hOutWrite;
    startup.hStdError = hErrWrite;
    PROCESS_INFORMATION process{};
    std::string strEnvironment;
    if (!options.m_environment.empty())
        strEnvironment = EnvironmentBlock(options.m_environment);
    // Naming the program separately means that no search path is used and the command line serves
    // only as arguments. A null environment hands over this process's own unchanged. The command
    // line goes in as a writable buffer, as the call's signature demands.
    const BOOL bStarted = CreateProcessA(strProgram.c_str(), strCommandLine.data(), nullptr, nullptr, TRUE,
                                         options.m_bNoTerminal ? DETACHED_PROCESS : 0,
                                         strEnvironment.empty() ? nullptr : strEnvironment.data(), nullptr,
                                         &startup, &process);
    // With a write end still open here, the reads below would never see the end of the pipe.
    CloseHandle(hOutWrite);
    CloseHandle(hErrWrite);
    CloseHandle(hNull);
    if (bStarted) {
        // Both pipes are read at once, so a child filling one never waits on the other.
        std::thread errReader([&] { ReadAll(hErrRead, result.m_strErr); });
        ReadAll(hOutRead, result.m_strOut);
        // The thread appends to result.m_strErr by reference, so it must be done before result is
        // returned.
        errReader.join();
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD nExitCode = 0;
        if (GetExitCodeProcess(process.hProcess, &nExitCode))
            result.m_nExitCode = static_cast<int>(nExitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(hOutRead);
    CloseHandle(hErrRead);
    return result;
}

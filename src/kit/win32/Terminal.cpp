// Reading a secret from the console, without echo.
#include "kit/Console.h"

#include <windows.h>

// Returns the typed line without its line end, or nothing when the console cannot be opened or
// reading stops before a line feed. A bare Enter gives an empty string, which is not the same as
// nothing.
std::optional<std::string> ReadSecretFromTerminal(const std::string& strPrompt)
{
    // The console itself, not standard input: the results may go to a pipe.
    const HANDLE hIn = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE hOut = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    std::optional<std::string> secret;
    DWORD nMode = 0;
    if (hIn != INVALID_HANDLE_VALUE && hOut != INVALID_HANDLE_VALUE && GetConsoleMode(hIn, &nMode)) {
        SetConsoleMode(hIn, (nMode | ENABLE_LINE_INPUT) & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
        DWORD nWritten = 0;
        WriteConsoleA(hOut, strPrompt.data(), static_cast<DWORD>(strPrompt.size()), &nWritten, nullptr);
        std::string strLine;
        char c = 0;
        DWORD nRead = 0;
        bool bLine = false;
        while (ReadFile(hIn, &c, 1, &nRead, nullptr) && nRead == 1) {
            if (c == '\n') {
                bLine = true;
                break;
            }
            if (c != '\r')
                strLine += c;
        }
        // The input mode belongs to the console, not to this handle, so leaving it changed would
        // keep echo off after the handle is closed.
        SetConsoleMode(hIn, nMode);
        // The Enter was not echoed either, so the cursor still stands after the prompt.
        WriteConsoleA(hOut, "\r\n", 2, &nWritten, nullptr);
        if (bLine)
            secret = strLine;
    }
    if (hIn != INVALID_HANDLE_VALUE)
        CloseHandle(hIn);
    if (hOut != INVALID_HANDLE_VALUE)
        CloseHandle(hOut);
    return secret;
}

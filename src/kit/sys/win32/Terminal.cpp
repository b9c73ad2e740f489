// The console: Ctrl+C that leaves a clean line, and reading a secret without echo.
#include "kit/sys/Console.h"

#include <windows.h>

#include <atomic>

namespace {

// While echo is off: the console's input and its mode before, put back when Ctrl+C or
// Ctrl+Break ends the program (the console keeps a mode after the program has gone). The
// handler runs on a thread of its own.
std::atomic<HANDLE> s_hQuietInput{INVALID_HANDLE_VALUE};
std::atomic<DWORD> s_nLoudMode{0};

BOOL WINAPI RestoreEchoAndGoOn(DWORD)
{
    const HANDLE hInput = s_hQuietInput;
    if (hInput != INVALID_HANDLE_VALUE)
        SetConsoleMode(hInput, s_nLoudMode);
    return FALSE; // the next handler, normally the one that ends the program
}

// Whether Ctrl+C erases standard error's console line before the program ends.
std::atomic<bool> s_bEraseLine{false};

BOOL WINAPI EraseLineAndEnd(DWORD nEvent)
{
    if (nEvent != CTRL_C_EVENT && nEvent != CTRL_BREAK_EVENT)
        return FALSE;
    // The cursor's line blanked and the cursor put at its start, by the console's own calls:
    // a console without escape sequences shows them as text.
    const HANDLE hError = GetStdHandle(STD_ERROR_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (s_bEraseLine && GetConsoleScreenBufferInfo(hError, &info)) {
        const COORD start{0, info.dwCursorPosition.Y};
        DWORD nWritten = 0;
        FillConsoleOutputCharacterA(hError, ' ', static_cast<DWORD>(info.dwSize.X), start, &nWritten);
        SetConsoleCursorPosition(hError, start);
    }
    // At once, with nothing more written: the main thread may be in the middle of a write.
    TerminateProcess(GetCurrentProcess(), 130);
    return TRUE;
}

} // namespace

void EndOnInterrupt(bool bEraseLine)
{
    s_bEraseLine = bEraseLine;
    SetConsoleCtrlHandler(EraseLineAndEnd, TRUE);
}

std::optional<CSecret> ReadSecretFromTerminal(const std::string& strPrompt)
{
    // The console itself, not standard input: the results may go to a pipe.
    const HANDLE hIn = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE hOut = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    std::optional<CSecret> secret;
    DWORD nMode = 0;
    if (hIn != INVALID_HANDLE_VALUE && hOut != INVALID_HANDLE_VALUE && GetConsoleMode(hIn, &nMode)) {
        s_nLoudMode = nMode;
        s_hQuietInput = hIn;
        SetConsoleCtrlHandler(RestoreEchoAndGoOn, TRUE);
        SetConsoleMode(hIn, (nMode | ENABLE_LINE_INPUT) & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
        DWORD nWritten = 0;
        WriteConsoleA(hOut, strPrompt.data(), static_cast<DWORD>(strPrompt.size()), &nWritten, nullptr);
        CSecret line;
        line.Reserve(256); // a usual password never makes it grow
        char c = 0;
        DWORD nRead = 0;
        bool bLine = false;
        while (ReadFile(hIn, &c, 1, &nRead, nullptr) && nRead == 1) {
            if (c == '\n') {
                bLine = true;
                break;
            }
            if (c != '\r')
                line.Append(c);
        }
        WipeBytes(&c, 1);
        SetConsoleMode(hIn, nMode);
        SetConsoleCtrlHandler(RestoreEchoAndGoOn, FALSE);
        s_hQuietInput = INVALID_HANDLE_VALUE;
        WriteConsoleA(hOut, "\r\n", 2, &nWritten, nullptr);
        if (bLine)
            secret = std::move(line);
    }
    if (hIn != INVALID_HANDLE_VALUE)
        CloseHandle(hIn);
    if (hOut != INVALID_HANDLE_VALUE)
        CloseHandle(hOut);
    return secret;
}

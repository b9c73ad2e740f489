// The terminal: Ctrl+C that leaves a clean line, and reading a secret without echo.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include "kit/sys/Console.h"

namespace {

// The signals whose usual end would leave the terminal without echo.
constexpr std::array<int, 4> ENDING_SIGNALS = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// While echo is off: the terminal, its settings before, and what the signals did before.
// Written before the handler goes in, read only by it.
volatile std::sig_atomic_t s_nQuietTty = -1;
termios s_loud{};
std::array<struct sigaction, ENDING_SIGNALS.size()> s_previous{};

extern "C" void RestoreEchoAndGoOn(int nSignal)
{
    const int nTty = s_nQuietTty;
    if (nTty >= 0)
        tcsetattr(nTty, TCSANOW, &s_loud); // async-signal-safe, as is all of this
    // The signal then does what it did before (normally: ends the program), once this
    // handler returns and unblocks it.
    for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
        if (ENDING_SIGNALS[i] == nSignal)
            sigaction(nSignal, &s_previous[i], nullptr);
    }
    raise(nSignal);
}

// Echo off on nTty for its lifetime, put back by a signal that ends the program meanwhile.
class CQuietTerminal {
public:
    CQuietTerminal(int nTty, const termios& loud)
    {
        s_loud = loud;
        s_nQuietTty = nTty;
        struct sigaction action {};
        action.sa_handler = RestoreEchoAndGoOn;
        sigemptyset(&action.sa_mask);
        for (const int nSignal : ENDING_SIGNALS)
            sigaddset(&action.sa_mask, nSignal); // one handler at a time
        for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i) {
            sigaction(ENDING_SIGNALS[i], &action, &s_previous[i]);
            if (s_previous[i].sa_handler == SIG_IGN) // ignored (nohup, a background job): stays so
                sigaction(ENDING_SIGNALS[i], &s_previous[i], nullptr);
        }
        termios quiet = loud;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(nTty, TCSAFLUSH, &quiet);
    }
    ~CQuietTerminal()
    {
        tcsetattr(s_nQuietTty, TCSAFLUSH, &s_loud);
        for (std::size_t i = 0; i < ENDING_SIGNALS.size(); ++i)
            sigaction(ENDING_SIGNALS[i], &s_previous[i], nullptr);
        s_nQuietTty = -1;
    }
    CQuietTerminal(const CQuietTerminal&) = delete;
    CQuietTerminal& operator=(const CQuietTerminal&) = delete;
};

extern "C" void EraseLineAndEnd(int nSignal)
{
    // Back to the line's start, the line erased: write(2), sigaction and raise are
    // async-signal-safe.
    static constexpr char ERASE[] = "\r\033[K";
    [[maybe_unused]] const ssize_t nWritten = write(STDERR_FILENO, ERASE, sizeof ERASE - 1);
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    sigaction(nSignal, &usual, nullptr);
    raise(nSignal); // ends the program once this handler returns and unblocks it
}

} // namespace

void EndOnInterrupt(bool bEraseLine)
{
    if (!bEraseLine)
        return; // SIGINT's own end is the one wanted
    struct sigaction action {};
    action.sa_handler = EraseLineAndEnd;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    sigaction(SIGINT, &action, &previous);
    if (previous.sa_handler == SIG_IGN) // ignored (a background job): stays so
        sigaction(SIGINT, &previous, nullptr);
}

std::optional<CSecret> ReadSecretFromTerminal(const std::string& strPrompt)
{
    // The terminal itself, not standard input: the results may go to a pipe.
    const int nTty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (nTty < 0)
        return std::nullopt;
    termios loud{};
    if (tcgetattr(nTty, &loud) != 0) {
        close(nTty);
        return std::nullopt;
    }
    CSecret secret;
    secret.Reserve(256); // a usual password never makes it grow
    bool bLine = false;
    {
        const CQuietTerminal quiet(nTty, loud);
        [[maybe_unused]] const ssize_t nWritten = write(nTty, strPrompt.data(), strPrompt.size());
        char c = 0;
        while (read(nTty, &c, 1) == 1) {
            if (c == '\n' || c == '\r') {
                bLine = true;
                break;
            }
            secret.Append(c);
        }
        WipeBytes(&c, 1);
    }
    close(nTty);
    if (!bLine)
        return std::nullopt;
    return secret;
}

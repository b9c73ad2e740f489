// Reading a secret from the controlling terminal, without echo.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "kit/Console.h"

std::optional<std::string> ReadSecretFromTerminal(const std::string& strPrompt)
{
    // The terminal itself, not standard input: the results may go to a pipe.
    const int nTty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (nTty < 0)
        return std::nullopt;
    termios saved{};
    if (tcgetattr(nTty, &saved) != 0) {
        close(nTty);
        return std::nullopt;
    }
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    quiet.c_lflag |= ECHONL;
    tcsetattr(nTty, TCSAFLUSH, &quiet);
    [[maybe_unused]] const ssize_t nWritten = write(nTty, strPrompt.data(), strPrompt.size());
    std::string strSecret;
    bool bLine = false;
    char c = 0;
    while (read(nTty, &c, 1) == 1) {
        if (c == '\n' || c == '\r') {
            bLine = true;
            break;
        }
        strSecret += c;
    }
    tcsetattr(nTty, TCSAFLUSH, &saved);
    close(nTty);
    if (!bLine)
        return std::nullopt;
    return strSecret;
}

// The reference for the estimated way: LIST ACTIVE for the names, then every GROUP
// command written as fast as the socket takes them while the replies are read as they
// come (RFC 3977 pipelining, no limit of its own). bench/estimated.sh times kestrum-find
// --estimated against it.
//
// Usage: pipelined_client PORT TEXT      prints the number of GROUP replies read

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* pszWhat)
{
    std::fprintf(stderr, "pipelined_client: %s\n", pszWhat);
    std::exit(1);
}

// Splits what the socket brings into lines. Everything in m_strData before m_nPos has been handed
// out already; taking a line only moves m_nPos past its CR LF, and Receive drops the used part.
class CLines {
public:
    explicit CLines(int nSocket) : m_nSocket(nSocket) {}

    // The next line without CR LF, waiting for it.
    std::string Next()
    {
        std::size_t nEnd;
        // A CR LF split over two receives is found too, as the search starts again at m_nPos after
        // each one.
        while ((nEnd = m_strData.find("\r\n", m_nPos)) == std::string::npos) {
            Receive();
        }
        std::string strLine = m_strData.substr(m_nPos, nEnd - m_nPos);
        m_nPos = nEnd + 2;
        return strLine;
    }

    // Complete lines already received, without waiting.
    bool TryNext(std::string& strLine)
    {
        const std::size_t nEnd = m_strData.find("\r\n", m_nPos);
        if (nEnd == std::string::npos)
            return false;
        strLine.assign(m_strData, m_nPos, nEnd - m_nPos);
        m_nPos = nEnd + 2;
        return true;
    }

    void Receive()
    {
        // Erasing once for each receive, not for each line, avoids moving the rest of the buffer
        // for every short reply. m_nPos must go back to 0 with it, or unread lines would be
        // skipped.
        m_strData.erase(0, m_nPos);
        m_nPos = 0;
        // main makes the socket non-blocking, so the waiting happens in poll; a recv that finds
        // nothing leaves the buffer as it was.
        pollfd entry{m_nSocket, POLLIN, 0};
        poll(&entry, 1, -1);
        char buf[1 << 16];
        const ssize_t n = recv(m_nSocket, buf, sizeof buf, 0);
        if (n == 0)
            Fail("the server closed the connection");
        if (n > 0)
            m_strData.append(buf, static_cast<std::size_t>(n));
    }

private:
    int m_nSocket;
    std::string m_strData;
    std::size_t m_nPos = 0;
};

void SendAll(int nSocket, const std::string& str)
{
    // A non-blocking send may take only part of the text, so nSent marks where the next one goes
    // on.
    for (std::size_t nSent = 0; nSent < str.size();) {
        pollfd entry{nSocket, POLLOUT, 0};
        poll(&entry, 1, -1);
        const ssize_t n = send(nSocket, str.data() + nSent, str.size() - nSent, MSG_NOSIGNAL);
        if (n < 0)
            continue;
        nSent += static_cast<std::size_t>(n);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        Fail("usage: pipelined_client PORT TEXT");
    const int nSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[1])));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(nSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        Fail("cannot connect");
    const int nOne = 1;
    setsockopt(nSocket, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof nOne);
    // With a blocking socket, the send of all GROUP commands could stall while the server itself
    // waits for its replies to be read.
    fcntl(nSocket, F_SETFL, O_NONBLOCK);

    CLines lines(nSocket);
    lines.Next(); // greeting
    SendAll(nSocket, "MODE READER\r\n");
    // This reply is not checked, but it must be taken so that the next line read is the status of
    // LIST ACTIVE.
    lines.Next();
    SendAll(nSocket, std::string("list active *") + argv[2] + "*\r\n");
    if (lines.Next().compare(0, 3, "215") != 0)
        Fail("LIST ACTIVE refused");
    std::vector<std::string> names;
    // The name ends at the first blank: "misc.test 90 1 y" gives "misc.test".
    for (std::string strLine; (strLine = lines.Next()) != ".";)
        names.push_back(strLine.substr(0, strLine.find_first_of(" \t")));

    std::string strCommands;
    for (const std::string& strName : names)
        strCommands += "group " + strName + "\r\n";
    std::size_t nSent = 0, nReplies = 0;
    std::string strLine;
    while (nReplies < names.size()) {
        // POLLOUT is asked for only while commands are left; a writable socket would otherwise end
        // each poll at once and keep the loop spinning.
        pollfd entry{nSocket, static_cast<short>(POLLIN | (nSent < strCommands.size() ? POLLOUT : 0)), 0};
        poll(&entry, 1, -1);
        if ((entry.revents & POLLOUT) && nSent < strCommands.size()) {
            const ssize_t n = send(nSocket, strCommands.data() + nSent, strCommands.size() - nSent, MSG_NOSIGNAL);
            if (n > 0)
                nSent += static_cast<std::size_t>(n);
        }
        if (entry.revents & (POLLIN | POLLHUP | POLLERR)) {
            lines.Receive();
            // One receive can bring many replies. GROUP answers with a single line, whether the
            // group exists or not, so lines count as replies.
            while (nReplies < names.size() && lines.TryNext(strLine))
                ++nReplies;
        }
    }
    std::printf("%zu\n", nReplies);
    close(nSocket);
    return 0;
}

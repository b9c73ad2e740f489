// The least any client has to do for one search: connect, read the greeting, MODE READER,
// send one command, read its listing to the end, finding the end of every line. It keeps,
// parses, sorts and prints nothing. bench/run.sh and bench/scale.sh time kestrum-find against
// this, so the ratio shows what kestrum-find costs beyond the server and the network.
//
// Usage: bare_client PORT [COMMAND]   (default COMMAND: "list counts **", every group)
// Prints the number of bytes the listing took and the number of its lines (the status line
// and the "." line not counted).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void Fail(const char* pszWhat)
{
    std::fprintf(stderr, "bare_client: %s\n", pszWhat);
    std::exit(1);
}

// Appends what one recv brings. nnrpd sends a status line and the listing after it in
// separate packets; with delayed acknowledgements the second waits about 40 ms for ours,
// so acknowledge at once after every receive (Linux clears TCP_QUICKACK by itself).
void Receive(int nSocket, std::string& strData)
{
    char buf[1 << 16];
    ssize_t nRead = recv(nSocket, buf, sizeof buf, 0);
    if (nRead <= 0)
        Fail("the server closed the connection");
    strData.append(buf, static_cast<std::size_t>(nRead));
    int nOn = 1;
    setsockopt(nSocket, IPPROTO_TCP, TCP_QUICKACK, &nOn, sizeof nOn);
}

// One status line; it must carry the given code.
void ReadStatus(int nSocket, std::string& strData, const char* pszCode)
{
    std::size_t nEnd;
    while ((nEnd = strData.find("\r\n")) == std::string::npos)
        Receive(nSocket, strData);
    if (strData.compare(0, 3, pszCode) != 0)
        Fail(("unexpected reply: " + strData.substr(0, nEnd)).c_str());
    strData.erase(0, nEnd + 2);
}

void Send(int nSocket, const std::string& strLine)
{
    std::string strWire = strLine + "\r\n";
    if (send(nSocket, strWire.data(), strWire.size(), 0) != static_cast<ssize_t>(strWire.size()))
        Fail("send failed");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
        Fail("usage: bare_client PORT [COMMAND]");
    const std::string strCommand = argc == 3 ? argv[2] : "list counts **";

    int nSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[1])));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (nSocket < 0 || connect(nSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        Fail("cannot connect");

    std::string strData;
    ReadStatus(nSocket, strData, "200");
    Send(nSocket, "MODE READER");
    ReadStatus(nSocket, strData, "200");
    Send(nSocket, strCommand);
    ReadStatus(nSocket, strData, "215");
    // An empty listing is the "." line alone; otherwise it ends with CR LF "." CR LF. Only
    // the last bytes are kept to see the end: the listing itself is counted, not stored.
    std::size_t nBytes = strData.size();
    std::size_t nLines = 0;
    // Line ends found one by one, as a reader taking each line must.
    const auto countLines = [&](std::size_t nFrom) {
        const char* p = strData.data() + nFrom;
        const char* const pEnd = strData.data() + strData.size();
        while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(pEnd - p)))) != nullptr) {
            ++nLines;
            ++p;
        }
    };
    countLines(0);
    while (strData != ".\r\n" && !(strData.size() >= 5 && strData.ends_with("\r\n.\r\n"))) {
        if (strData.size() > 8)
            strData.erase(0, strData.size() - 8);
        const std::size_t nBefore = strData.size();
        Receive(nSocket, strData);
        nBytes += strData.size() - nBefore;
        countLines(nBefore);
    }
    std::printf("%zu %zu\n", nBytes, nLines - 1); // the "." line is no group
    close(nSocket);
    return 0;
}

#include "FakeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {
constexpr int STEP_TIMEOUT_MS = 5000; // a script step never waits longer for the client
}

CFakeServer::CFakeServer()
{
    m_nListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int nOne = 1;
    setsockopt(m_nListen, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof nOne);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_nListen, 8);
    socklen_t nLength = sizeof address;
    getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &nLength);
    m_nPort = ntohs(address.sin_port);
}

CFakeServer::~CFakeServer()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_nClient >= 0)
        close(m_nClient);
    if (m_nListen >= 0)
        close(m_nListen);
}

CFakeServer& CFakeServer::Send(std::string strBytes)
{
    m_steps.push_back({CStep::SEND, std::move(strBytes)});
    return *this;
}

CFakeServer& CFakeServer::WaitForLine(std::string strLine)
{
    m_steps.push_back({CStep::WAIT_LINE, std::move(strLine)});
    return *this;
}

CFakeServer& CFakeServer::Pause(int nMilliseconds)
{
    m_steps.push_back({CStep::PAUSE, {}, nMilliseconds});
    return *this;
}

CFakeServer& CFakeServer::CloseConnection()
{
    m_steps.push_back({CStep::CLOSE, {}});
    return *this;
}

CFakeServer& CFakeServer::AcceptNext()
{
    m_steps.push_back({CStep::ACCEPT, {}});
    return *this;
}

CFakeServer& CFakeServer::StopListening()
{
    m_steps.push_back({CStep::STOP_LISTENING, {}});
    return *this;
}

CFakeServer& CFakeServer::Repeat(std::string strBytes, int nMilliseconds)
{
    m_steps.push_back({CStep::REPEAT, std::move(strBytes), nMilliseconds});
    return *this;
}

void CFakeServer::Start()
{
    m_thread = std::thread([this] { Run(); });
}

bool CFakeServer::WaitFinished(int nMilliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
    while (!m_bFinished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return m_bFinished && Failure().empty();
}

std::string CFakeServer::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_strReceived;
}

std::string CFakeServer::Failure() const
{
    std::lock_guard lock(m_mutex);
    return m_strFailure;
}

void CFakeServer::SetFailure(const std::string& strFailure)
{
    std::lock_guard lock(m_mutex);
    if (m_strFailure.empty())
        m_strFailure = strFailure;
}

bool CFakeServer::AcceptClient()
{
    if (m_nClient >= 0)
        close(m_nClient);
    m_nClient = -1;
    m_strPending.clear();
    pollfd entry{m_nListen, POLLIN, 0};
    for (int nWaited = 0; nWaited < STEP_TIMEOUT_MS && !m_bStop; nWaited += 20) {
        if (poll(&entry, 1, 20) > 0) {
            m_nClient = accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC);
            ++m_nConnections;
            return m_nClient >= 0;
        }
    }
    SetFailure("no client connected");
    return false;
}

bool CFakeServer::ReceiveSome(int nMilliseconds)
{
    pollfd entry{m_nClient, POLLIN, 0};
    if (poll(&entry, 1, nMilliseconds) <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = recv(m_nClient, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    m_strPending.append(buffer, static_cast<std::size_t>(n));
    std::lock_guard lock(m_mutex);
    m_strReceived.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool CFakeServer::ReadLine(std::string& strLine)
{
    for (int nWaited = 0; nWaited < STEP_TIMEOUT_MS && !m_bStop;) {
        const std::size_t nEnd = m_strPending.find("\r\n");
        if (nEnd != std::string::npos) {
            strLine = m_strPending.substr(0, nEnd);
            m_strPending.erase(0, nEnd + 2);
            return true;
        }
        if (!ReceiveSome(20))
            nWaited += 20;
    }
    return false;
}

void CFakeServer::Run()
{
    if (!AcceptClient()) {
        m_bFinished = true;
        return;
    }
    for (const CStep& step : m_steps) {
        if (m_bStop)
            break;
        switch (step.m_eKind) {
        case CStep::SEND:
            send(m_nClient, step.m_strText.data(), step.m_strText.size(), MSG_NOSIGNAL);
            break;
        case CStep::WAIT_LINE: {
            std::string strLine;
            if (!ReadLine(strLine)) {
                SetFailure("expected '" + step.m_strText + "', got nothing");
                m_bFinished = true;
                return;
            }
            if (strLine != step.m_strText) {
                SetFailure("expected '" + step.m_strText + "', got '" + strLine + "'");
                m_bFinished = true;
                return;
            }
            break;
        }
        case CStep::PAUSE:
            std::this_thread::sleep_for(std::chrono::milliseconds(step.m_nMilliseconds));
            break;
        case CStep::CLOSE:
            close(m_nClient);
            m_nClient = -1;
            break;
        case CStep::STOP_LISTENING:
            close(m_nListen);
            m_nListen = -1;
            break;
        case CStep::REPEAT: {
            // Until the client closes: poll for writability so the test's end is noticed.
            // Without pauses, big sends, so the server is never what slows the client down.
            std::string strChunk = step.m_strText;
            while (step.m_nMilliseconds == 0 && strChunk.size() < 65536)
                strChunk += step.m_strText;
            pollfd entry{m_nClient, POLLOUT, 0};
            std::size_t nOffset = 0; // a part sent is continued, so the pattern stays whole
            while (!m_bStop && m_nClient >= 0) {
                if (poll(&entry, 1, 20) <= 0)
                    continue;
                const ssize_t n = send(m_nClient, strChunk.data() + nOffset, strChunk.size() - nOffset,
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    break;
                if (n > 0) {
                    m_nRepeated += n;
                    nOffset = (nOffset + static_cast<std::size_t>(n)) % strChunk.size();
                }
                if (step.m_nMilliseconds > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(step.m_nMilliseconds));
            }
            break;
        }
        case CStep::ACCEPT:
            if (!AcceptClient()) {
                m_bFinished = true;
                return;
            }
            break;
        }
    }
    m_bFinished = true;
    // Keep recording what the client sends until the test ends.
    while (!m_bStop && m_nClient >= 0)
        ReceiveSome(20);
}

int UnusedPort()
{
    const int nSocket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t nLength = sizeof address;
    getsockname(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength);
    close(nSocket);
    return ntohs(address.sin_port);
}

/*
 * Plays a scripted server for tests. The script methods append to m_steps and return the object so
 * calls can be chained; Start then launches a thread whose Run accepts a client and plays the
 * steps in order. Queue every step before Start, because the thread walks m_steps without a lock.
 * The test follows progress through atomic flags and counters, while the received bytes and the
 * failure text are shared under m_mutex. A step whose expectation is not met records a failure,
 * marks the script finished and ends the thread.
 */
#include "FakeServer.h"

#include <chrono>

namespace {
constexpr int STEP_TIMEOUT_MS = 5000; // a script step never waits longer for the client
}

CFakeServer::CFakeServer(bool bIpv6)
{
    m_listen = ListenOnLoopback(m_nPort, bIpv6);
}

CFakeServer::~CFakeServer()
{
    // The flag comes before the join because the thread's loops poll it; without it, a Repeat or
    // the final recording loop could keep the join waiting. The sockets are closed only after the
    // join, since the thread uses them until then.
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    CloseSocket(m_client);
    CloseSocket(m_listen);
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

CFakeServer& CFakeServer::ExpectSilence(int nMilliseconds)
{
    m_steps.push_back({CStep::EXPECT_SILENCE, {}, nMilliseconds});
    return *this;
}

CFakeServer& CFakeServer::WaitForClientClose(int nMilliseconds)
{
    m_steps.push_back({CStep::WAIT_CLIENT_CLOSE, {}, nMilliseconds});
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

CFakeServer& CFakeServer::AnswerCapabilities(std::string strReply)
{
    return WaitForLine("CAPABILITIES").Send(std::move(strReply));
}

CFakeServer& CFakeServer::AnswerNewsgroups(const std::string& strArgument, const std::string& strEntries)
{
    // With strArgument "comp.*" the client must send exactly "list newsgroups comp.*"; the
    // comparison is case-sensitive. The lone dot ends the reply, so strEntries must be empty or
    // end in CR LF.
    return WaitForLine(strArgument.empty() ? "list newsgroups" : "list newsgroups " + strArgument)
        .Send("215 descriptions follow\r\n" + strEntries + ".\r\n");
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

bool CFakeServer::WaitClosed(int nCount, int nMilliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
    // Only CloseConnection steps raise m_nClosed; a close by the client or the one in AcceptClient
    // does not count.
    while (m_nClosed < nCount && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return m_nClosed >= nCount;
}

bool CFakeServer::WaitFinished(int nMilliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
    while (!m_bFinished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Run stores a failure before it sets m_bFinished, so once the flag is seen the failure text
    // is already there. A timeout and a failed script both give false.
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
    // The first failure is kept; later ones do not overwrite it.
    if (m_strFailure.empty())
        m_strFailure = strFailure;
}

bool CFakeServer::AcceptClient()
{
    CloseSocket(m_client);
    m_client = NO_SOCKET;
    // Half a line left from the previous connection must not be joined to the first line of the
    // next. m_strReceived is kept, as it spans connections.
    m_strPending.clear();
    // Waits in 20 ms slices, up to 250 of them, so a stop request is noticed quickly. After
    // StopListening the loop is not entered and the step fails at once.
    for (int nWaited = 0; nWaited < STEP_TIMEOUT_MS && !m_bStop && m_listen != NO_SOCKET; nWaited += 20) {
        if (WaitReadable(m_listen, 20)) {
            m_client = AcceptConnection(m_listen);
            ++m_nConnections;
            return m_client != NO_SOCKET;
        }
    }
    SetFailure("no client connected");
    return false;
}

bool CFakeServer::ReceiveSome(int nMilliseconds)
{
    // False means either that nothing came in time or that the connection ended; callers cannot
    // tell which.
    if (!WaitReadable(m_client, nMilliseconds))
        return false;
    char buffer[4096];
    // The leading :: is needed to reach the free function, which the member of the same name
    // hides.
    const int n = ::ReceiveSome(m_client, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    m_strPending.append(buffer, static_cast<std::size_t>(n));
    // Only m_strReceived needs the lock, since the test reads it; m_strPending is used by the
    // script thread alone.
    std::lock_guard lock(m_mutex);
    m_strReceived.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool CFakeServer::ReadLine(std::string& strLine)
{
    // Only rounds that bring no data count towards the limit, so a client sending its line in
    // small parts is not cut off while bytes keep coming.
    for (int nWaited = 0; nWaited < STEP_TIMEOUT_MS && !m_bStop;) {
        const std::size_t nEnd = m_strPending.find("\r\n");
        if (nEnd != std::string::npos) {
            strLine = m_strPending.substr(0, nEnd);
            // Whatever follows the CR LF stays for the next call: "A\r\nB\r\n" received at once
            // gives "A", then "B".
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
            SendAll(m_client, step.m_strText);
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
        case CStep::EXPECT_SILENCE: {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.m_nMilliseconds);
            // Pending bytes are checked first, so something the client sent together with an
            // earlier line breaks the silence immediately.
            while (m_strPending.empty() && std::chrono::steady_clock::now() < end)
                ReceiveSome(10);
            if (!m_strPending.empty()) {
                SetFailure("expected silence, got '" + m_strPending + "'");
                m_bFinished = true;
                return;
            }
            break;
        }
        case CStep::WAIT_CLIENT_CLOSE: {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.m_nMilliseconds);
            bool bClosed = false;
            while (!bClosed && !m_bStop && std::chrono::steady_clock::now() < end) {
                if (!WaitReadable(m_client, 10))
                    continue;
                char buffer[4096];
                // Reads the socket directly because the member ReceiveSome returns false for
                // silence as well as for a close. These bytes are recorded but never become
                // pending lines.
                const int n = ::ReceiveSome(m_client, buffer, sizeof buffer);
                if (n <= 0) {
                    bClosed = true; // a close or a reset
                } else {
                    std::lock_guard lock(m_mutex);
                    m_strReceived.append(buffer, static_cast<std::size_t>(n));
                }
            }
            if (!bClosed) {
                SetFailure("the client did not close the connection within " + std::to_string(step.m_nMilliseconds) + " ms");
                m_bFinished = true;
                return;
            }
            CloseSocket(m_client);
            // NO_SOCKET keeps the final recording loop and a later Repeat from using the closed
            // socket.
            m_client = NO_SOCKET;
            break;
        }
        case CStep::CLOSE:
            CloseSocket(m_client);
            m_client = NO_SOCKET;
            ++m_nClosed;
            break;
        case CStep::STOP_LISTENING:
            CloseSocket(m_listen);
            m_listen = NO_SOCKET;
            break;
        case CStep::REPEAT: {
            // Until the client closes (a send then fails) or the test ends. Without pauses,
            // big sends, so the server is never what slows the client down.
            std::string strChunk = step.m_strText;
            // Appends whole copies until the chunk has at least 65536 bytes: a 1000-byte text
            // grows to 66000. The text must not be empty here, or the size would never grow.
            while (step.m_nMilliseconds == 0 && strChunk.size() < 65536)
                strChunk += step.m_strText;
            while (!m_bStop && m_client != NO_SOCKET && SendAll(m_client, strChunk)) {
                m_nRepeated += static_cast<long long>(strChunk.size());
                if (step.m_nMilliseconds > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(step.m_nMilliseconds));
            }
            break;
        }
        case CStep::ACCEPT:
            // AcceptClient has already recorded the failure.
            if (!AcceptClient()) {
                m_bFinished = true;
                return;
            }
            break;
        }
    }
    // Set before the recording loop, which runs until the destructor; set after it, WaitFinished
    // could time out on a script that succeeded.
    m_bFinished = true;
    // Keep recording what the client sends until the test ends.
    while (!m_bStop && m_client != NO_SOCKET)
        ReceiveSome(20);
}

int UnusedPort()
{
    // The port stays bound (not listening) until the test process ends: a port merely
    // closed again could be picked by a server of a test running beside this one, and a
    // connect meant to be refused would reach that server instead.
    int nPort = 0;
    BindOnLoopback(nPort); // NOTE: never closed: the end of the process releases it
    return nPort;
}

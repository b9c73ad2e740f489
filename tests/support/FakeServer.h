#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestSocket.h"

// A scripted news server on 127.0.0.1 at a port the system picks. It runs its script on a
// thread of its own: each step sends exact bytes, waits for an exact command line, pauses or
// closes, so a test controls how replies are split across receives and when they come. It
// records every byte the client sends.
class CFakeServer {
public:
    explicit CFakeServer(bool bIpv6 = false); // listens on 127.0.0.1, or on ::1
    ~CFakeServer();
    CFakeServer(const CFakeServer&) = delete;
    CFakeServer& operator=(const CFakeServer&) = delete;

    // Script steps, run in order once Start is called. The first step waits for a client.
    CFakeServer& Send(std::string strBytes);
    CFakeServer& WaitForLine(std::string strLine); // the next line received, without CR LF
    CFakeServer& Pause(int nMilliseconds);
    // Fails the script when the client sends anything (beyond lines already taken) within
    // nMilliseconds: what a client must not send before it has a reply.
    CFakeServer& ExpectSilence(int nMilliseconds);
    CFakeServer& CloseConnection();
    // Waits up to nMilliseconds for the client to close the connection (what it sends
    // meanwhile is recorded); fails the script when it does not.
    CFakeServer& WaitForClientClose(int nMilliseconds);
    CFakeServer& AcceptNext(); // waits for the client's next connection
    CFakeServer& StopListening(); // later connection attempts are refused
    // Waits for CAPABILITIES and answers it; by default as an older server does, unknown.
    CFakeServer& AnswerCapabilities(std::string strReply = "500 What?\r\n");
    // Waits for LIST NEWSGROUPS with strArgument (none when empty), as a search reads its
    // rows' descriptions, and answers 215 with the lines strEntries (each ending in CR LF).
    CFakeServer& AnswerNewsgroups(const std::string& strArgument, const std::string& strEntries = {});
    // Sends strBytes again and again, nMilliseconds apart, until the client goes or the test
    // ends: an endless listing, an endless line, a server dripping a byte at a time.
    CFakeServer& Repeat(std::string strBytes, int nMilliseconds = 0);

    void Start();
    int Port() const { return m_nPort; }

    // Waits up to nMilliseconds for the script to run to its end.
    bool WaitFinished(int nMilliseconds = 5000);
    // Waits up to nMilliseconds until the script has closed nCount connections.
    bool WaitClosed(int nCount, int nMilliseconds = 5000);
    // Everything received on every connection so far, in order.
    std::string Received() const;
    // Empty while the script went as written; otherwise what the client did instead.
    std::string Failure() const;
    int Connections() const { return m_nConnections; }

private:
    struct CStep {
        enum EKind { SEND, WAIT_LINE, PAUSE, EXPECT_SILENCE, CLOSE, WAIT_CLIENT_CLOSE, ACCEPT, STOP_LISTENING, REPEAT } m_eKind;
        std::string m_strText;
        int m_nMilliseconds = 0;
    };
    void Run();
    bool AcceptClient();
    bool ReadLine(std::string& strLine);
    bool ReceiveSome(int nMilliseconds);
    void SetFailure(const std::string& strFailure);

    std::vector<CStep> m_steps;
    TestSocket m_listen = NO_SOCKET;
    TestSocket m_client = NO_SOCKET;
    int m_nPort = 0;
    std::string m_strPending; // received but not yet taken by WaitForLine
    mutable std::mutex m_mutex;
    std::string m_strReceived;
    std::string m_strFailure;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bFinished{false};
    std::atomic<int> m_nConnections{0};
    std::atomic<int> m_nClosed{0};
    std::atomic<long long> m_nRepeated{0};
public:
    // Bytes the Repeat step got sent before the client went.
    long long Repeated() const { return m_nRepeated; }

private:
    std::thread m_thread;
};

// A port on 127.0.0.1 where nothing listens: a connect there is refused, for as long as the
// test process runs.
int UnusedPort();

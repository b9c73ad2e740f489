#include "nntp/Connection.h"

#include "nntp/NntpText.h"
#include "kit/sys/WaitHook.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace {
std::atomic<int> s_nDefaultReadTimeout{CConnection::READ_TIMEOUT};
}

void CConnection::SetDefaultReadTimeout(int nTimeout)
{
    s_nDefaultReadTimeout = nTimeout;
}

CConnection::CConnection()
    : m_buffer(std::make_unique_for_overwrite<char[]>(BUFFER_SIZE)), m_pRead(m_buffer.get()),
      m_pEnd(m_buffer.get()), m_nReadTimeout(s_nDefaultReadTimeout)
{
    m_buffer[0] = '\0';
}

void CConnection::EmptyBuffer()
{
    m_buffer[0] = '\0';
    m_pRead = m_pEnd = m_buffer.get();
}

CConnection::~CConnection() = default;

COpenResult CConnection::Open(const std::string& strServer, int nPort)
{
    COpenResult result;
    m_pSocket.reset(); // closes the old connection without sending anything
    m_pSocket = std::make_unique<CAsyncSocket>();
    m_pSocket->Create(); // a failure shows in the connect and receive calls that follow
    result.m_bConnected = m_pSocket->Connect(strServer, nPort);
    result.m_nError = CAsyncSocket::GetLastError();

    // Whatever was left of the old connection means nothing for the new one.
    EmptyBuffer();
    m_nOwed = 1; // the greeting
    m_bInReply = false;
    m_bUnsure = false;
    m_bClosed = false;
    m_nLate = 0;
    m_strPartial.clear();
    m_strQueued.clear();
    m_nQueuedStart = 0;
    m_eReadError = EReadError::None;

    if (!result.m_bConnected && result.m_nError != WSAEWOULDBLOCK)
        Close(); // nothing to wait for: the name did not resolve or the connect call failed
    return result;
}

void CConnection::Close()
{
    if (m_pSocket)
        m_pSocket->Close();
    m_bClosed = true;
}

CTlsSwitch CConnection::SwitchToTls(const std::string& strServer, const CTlsOptions& options, int nTimeout)
{
    CTlsSwitch result;
    // Bytes that came in plain text before the handshake would otherwise be read as replies
    // of the protected session: anyone on the path could forge them (STARTTLS injection).
    if (m_pRead < m_pEnd || !m_strPartial.empty()) {
        result.m_strFailure =
            "TLS: the server sent data before the TLS handshake (possible injection): connection closed";
        GiveUp(EReadError::Closed);
        return result;
    }
    EmptyBuffer();
    const CTlsResult tls = m_pSocket->StartTls(strServer, options, nTimeout);
    if (tls.Ok())
        return result;
    result.m_nError = CAsyncSocket::GetLastError();
    result.m_eTls = tls.m_eFailure;
    result.m_strFailure = "TLS: " + DescribeTlsFailure(tls);
    if (!tls.m_strDetail.empty())
        result.m_strFailure += " (" + tls.m_strDetail + ")";
    if (IsWaitStopped())
        GiveUp(EReadError::Stopped);
    else
        Close();
    return result;
}

bool CConnection::FillBuffer(int nTimeout)
{
    const auto start = Clock::now();
    auto end = start + std::chrono::milliseconds(std::max(nTimeout, 0));
    const bool bDeadlineFirst = m_deadline && *m_deadline <= end;
    if (bDeadlineFirst)
        end = *m_deadline;
    // The text of an earlier fill is gone whatever happens; only its first byte is wiped, so a
    // reader that looks at it finds the end.
    EmptyBuffer();
    for (;;) {
        if (!m_pSocket) {
            m_bClosed = true;
            m_eReadError = EReadError::Closed;
            return false;
        }
        // Checked before receiving: a server dripping a byte at a time always has data.
        if (m_deadline && Clock::now() >= *m_deadline) {
            GiveUp(EReadError::TimeUp);
            return false;
        }
        if (IsWaitStopped()) {
            GiveUp(EReadError::Stopped);
            return false;
        }
        const int nReceived = m_pSocket->Receive(m_buffer.get(), BUFFER_SIZE - 1);
        if (nReceived > 0) {
            m_pEnd = m_buffer.get() + nReceived;
            *m_pEnd = '\0';
            WaitHookTick(); // a listing that never waits still lets the windows live
            return true;
        }
        if (nReceived == 0) {
            m_bClosed = true; // the server has closed: waiting would bring nothing
            m_eReadError = EReadError::Closed;
            return false;
        }
        const int nError = CAsyncSocket::GetLastError();
        if (nError != WSAEWOULDBLOCK && nError != WSAEINTR) {
            m_bClosed = true;
            m_eReadError = EReadError::Closed;
            return false;
        }
        // Queued commands go out while we wait: their replies may be what we wait for.
        if (!PushQueued(false)) {
            m_eReadError = EReadError::Closed;
            return false;
        }
        const auto now = Clock::now();
        if (now >= end) {
            if (bDeadlineFirst)
                GiveUp(EReadError::TimeUp);
            else
                m_eReadError = EReadError::Silent;
            return false;
        }
        // Wait at most 100 ms at a time, and no longer than the time-out leaves; queued
        // commands end the wait as soon as the socket has room for them.
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
        m_pSocket->WaitReadable(static_cast<int>(std::min<long long>(remaining.count() + 1, 100)),
                                m_nQueuedStart < m_strQueued.size());
    }
}

void CConnection::GiveUp(EReadError eReason)
{
    m_pSocket.reset(); // closes without sending anything
    m_bClosed = true;
    m_eReadError = eReason;
    m_nOwed = 0;
    m_nLate = 0;
    m_bInReply = false;
    m_bUnsure = false;
    m_strPartial.clear();
    m_strPartial.shrink_to_fit();
    std::string().swap(m_strQueued);
    m_nQueuedStart = 0;
    EmptyBuffer();
}

bool CConnection::Refill()
{
    if (!FillBuffer(m_nReadTimeout))
        return false;
    m_pRead = m_buffer.get();
    return true;
}

void CConnection::NoteFailedRead()
{
    // Ran out of time while a reply was owed: how much of it is still to come is unknown.
    if (!m_bClosed && m_nOwed > 0 && m_eReadError == EReadError::Silent)
        m_bUnsure = true;
}

bool CConnection::ReadLine(std::string& strLine)
{
    strLine = std::move(m_strPartial);
    m_strPartial.clear();
    for (;;) {
        if (m_pRead >= m_pEnd && !Refill()) {
            if (m_eReadError == EReadError::Silent)
                m_strPartial = strLine; // the rest may still come
            return false;
        }
        auto* pLf = static_cast<char*>(std::memchr(m_pRead, '\n', static_cast<std::size_t>(m_pEnd - m_pRead)));
        const char* pStop = pLf != nullptr ? pLf : m_pEnd;
        const auto nTake = static_cast<std::size_t>(pStop - m_pRead);
        if (strLine.size() + nTake > m_nMaxLine + 1) { // + 1: the CR before the LF
            GiveUp(EReadError::LineTooLong);
            strLine.clear();
            return false;
        }
        strLine.append(m_pRead, nTake);
        if (pLf == nullptr) {
            m_pRead = m_pEnd;
            continue;
        }
        m_pRead = pLf + 1;
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        if (strLine.size() > m_nMaxLine) {
            GiveUp(EReadError::LineTooLong);
            strLine.clear();
            return false;
        }
        return true;
    }
}

bool CConnection::SendCommand(const std::string& strCommand)
{
    return SendCommands({strCommand});
}

bool CConnection::SendCommands(const std::vector<std::string>& commands)
{
    std::string strLines;
    std::size_t nLength = 0;
    for (const std::string& strCommand : commands)
        nLength += strCommand.size() + 2;
    strLines.reserve(nLength);
    for (const std::string& strCommand : commands) {
        if (!IsSendableText(strCommand))
            return false;
        strLines += strCommand;
        strLines += "\r\n"; // a line end is added here, and to the password's line by the login
    }
    return SendLines(strLines, static_cast<int>(commands.size()));
}

bool CConnection::SendLines(std::string_view lines, int nCommands)
{
    if (!m_pSocket) {
        m_bClosed = true; // the reason it went stays the read error
        return false;
    }
    if (!PushQueued(true)) // queued commands go first: the replies come in order
        return false;
    m_nOwed += nCommands;
    if (!SendBytes(lines)) {
        FailSend();
        return false;
    }
    return true;
}

void CConnection::FailSend()
{
    if (IsWaitStopped()) {
        GiveUp(EReadError::Stopped);
        return;
    }
    m_bClosed = true;
    m_eReadError = EReadError::Closed;
}

bool CConnection::SendBytes(std::string_view bytes)
{
    std::size_t nSent = 0;
    while (nSent < bytes.size()) {
        const int n = m_pSocket->Send(bytes.data() + nSent, static_cast<int>(bytes.size() - nSent));
        if (n != SOCKET_ERROR) {
            nSent += static_cast<std::size_t>(n);
            continue;
        }
        // A full send buffer empties as the server reads; one that stays full for a whole
        // read time-out belongs to a server that reads nothing.
        if (CAsyncSocket::GetLastError() != WSAEWOULDBLOCK || !m_pSocket->WaitWritable(m_nReadTimeout) ||
            IsWaitStopped())
            return false;
    }
    return true;
}

bool CConnection::QueueCommands(const std::vector<std::string>& commands)
{
    for (const std::string& strCommand : commands) {
        if (!IsSendableText(strCommand))
            return false;
    }
    if (!m_pSocket) {
        m_bClosed = true;
        return false;
    }
    if (m_nQueuedStart > 0) {
        m_strQueued.erase(0, m_nQueuedStart);
        m_nQueuedStart = 0;
    }
    for (const std::string& strCommand : commands) {
        m_strQueued += strCommand;
        m_strQueued += "\r\n";
    }
    m_nOwed += static_cast<int>(commands.size());
    return PushQueued(false);
}

bool CConnection::PushQueued(bool bWait)
{
    if (m_nQueuedStart == m_strQueued.size())
        return true;
    const std::string_view rest = std::string_view(m_strQueued).substr(m_nQueuedStart);
    if (bWait) {
        const bool bSent = m_pSocket && SendBytes(rest);
        m_strQueued.clear();
        m_nQueuedStart = 0;
        if (!bSent)
            FailSend();
        return bSent;
    }
    std::size_t nSent = 0;
    while (m_pSocket && nSent < rest.size()) {
        const int n = m_pSocket->Send(rest.data() + nSent, static_cast<int>(std::min<std::size_t>(rest.size() - nSent, 1 << 20)));
        if (n == SOCKET_ERROR) {
            if (CAsyncSocket::GetLastError() == WSAEWOULDBLOCK)
                break;
            m_bClosed = true;
            m_eReadError = EReadError::Closed;
            return false;
        }
        nSent += static_cast<std::size_t>(n);
    }
    m_nQueuedStart += nSent;
    if (m_nQueuedStart == m_strQueued.size()) {
        m_strQueued.clear();
        m_nQueuedStart = 0;
    }
    return true;
}

bool CConnection::SkipLateReplies()
{
    std::string strLate;
    while (m_nLate > 0) {
        if (!ReadLine(strLate))
            return false;
        --m_nLate;
        if (m_nOwed > 0)
            --m_nOwed;
    }
    return true;
}

bool CConnection::ReadStatusLine(std::string& strLine)
{
    if (!SkipLateReplies() || !ReadLine(strLine)) {
        NoteFailedRead();
        return false;
    }
    if (m_nOwed > 0)
        --m_nOwed;
    return true;
}

EReplyRead CConnection::ReadSingleLineReply(std::string& strLine)
{
    strLine.clear();
    if (!SkipLateReplies())
        return EReplyRead::Failed; // the late reply has not come either: no more are coming
    if (ReadLine(strLine)) {
        if (m_nOwed > 0)
            --m_nOwed;
        return EReplyRead::Read;
    }
    if (m_eReadError != EReadError::Silent)
        return EReplyRead::Failed;
    // A single line is all that is still owed, so its end is known: no wait for silence.
    ++m_nLate;
    return EReplyRead::Late;
}

void CConnection::StartListing()
{
    ++m_nOwed;
    m_bInReply = true;
    m_nListingBytes = 0;
}

bool CConnection::ReadListLine(std::string& strLine, bool& bEnd)
{
    bEnd = false;
    if (!ReadLine(strLine)) {
        NoteFailedRead();
        return false;
    }
    std::string_view line = strLine;
    if (!TakeListLine(line, bEnd)) {
        strLine.clear();
        return false;
    }
    if (bEnd)
        strLine.clear();
    else if (line.size() != strLine.size())
        strLine.erase(0, 1); // the dot-stuffing taken off
    return true;
}

bool CConnection::TakeWholeListLine(std::string_view& line, bool& bEnd)
{
    if (line.size() > m_nMaxLine) {
        GiveUp(EReadError::LineTooLong);
        line = {};
        return false;
    }
    if (!TakeListLine(line, bEnd)) {
        line = {};
        return false;
    }
    return true;
}

bool CConnection::ReadListLineInPieces(std::string_view& line, std::string& strScratch, bool& bEnd)
{
    if (!ReadListLine(strScratch, bEnd)) {
        line = {};
        return false;
    }
    line = strScratch;
    return true;
}

bool CConnection::TakeListLine(std::string_view& line, bool& bEnd)
{
    m_nListingBytes += line.size() + 2;
    if (m_nListingBytes > m_nMaxListing) {
        GiveUp(EReadError::ListingTooLarge);
        return false;
    }
    if (line == ".") {
        bEnd = true;
        m_bInReply = false;
        if (m_nOwed > 0)
            --m_nOwed;
        line = {};
    } else if (line.size() >= 2 && line[0] == '.' && line[1] == '.') {
        line.remove_prefix(1); // undo dot-stuffing
    }
    return true;
}

void CConnection::Drain()
{
    std::string strLine;
    if (m_bUnsure) {
        m_strPartial.clear();
        // Where a reply ends can no longer be known: wait for a time-out of silence. A server
        // that never falls silent is given up once it has sent more than a listing may hold.
        std::uint64_t nDiscarded = 0;
        while (Refill()) {
            nDiscarded += static_cast<std::uint64_t>(m_pEnd - m_buffer.get());
            if (nDiscarded > m_nMaxListing) {
                GiveUp(EReadError::ListingTooLarge);
                break;
            }
        }
        m_nOwed = 0;
        m_nLate = 0;
        m_bInReply = false;
        m_bUnsure = false;
    }
    while (m_nOwed > 0 && !m_bClosed) {
        bool bEnd = false;
        const bool bRead = m_bInReply ? ReadListLine(strLine, bEnd) : ReadStatusLine(strLine);
        if (!bRead) {
            m_nOwed = 0; // a whole read time-out of silence: nothing more is coming
            m_nLate = 0;
            m_bInReply = false;
            m_bUnsure = false;
        }
    }
    // Then whatever has already arrived, without waiting; this also notices a closed peer.
    std::uint64_t nDiscarded = 0;
    while (!m_bClosed && FillBuffer(0)) {
        nDiscarded += static_cast<std::uint64_t>(m_pEnd - m_buffer.get());
        if (nDiscarded > m_nMaxListing)
            GiveUp(EReadError::ListingTooLarge); // a server that never stops sending
    }
    EmptyBuffer();
    m_strPartial.clear();
}

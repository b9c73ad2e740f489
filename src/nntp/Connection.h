#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/sys/AsyncSocket.h"
#include "kit/sys/Types.h"

// What opening the socket brought: the connect call's result and its socket error (for a
// connect still under way, WSAEWOULDBLOCK).
struct COpenResult {
    bool m_bConnected = false;
    int m_nError = 0;
};

// Why a switch to TLS failed, in one line for the user (empty: it did not), and the socket
// error then.
struct CTlsSwitch {
    std::string m_strFailure;
    int m_nError = 0;
    ETlsFailure m_eTls = ETlsFailure::None; // what the TLS layer refused, when it did
    bool Ok() const { return m_strFailure.empty(); }
};

// Why the last read failed.
enum class EReadError {
    None,
    Silent,       // no data within the read time-out
    Closed,       // the server closed the connection or the socket failed
    LineTooLong,  // a line longer than MAX_LINE: the connection is given up
    ListingTooLarge, // a listing larger than MAX_LISTING: the connection is given up
    TimeUp,       // the deadline passed: the connection is given up
    Stopped,      // the user stopped the waits (kit/sys/WaitHook.h): the connection is given up
};

// What reading a single-line reply (GROUP) brought.
enum class EReplyRead {
    Read,   // the line is there
    Late,   // it did not come within the read time-out; it stays owed and is read and
            // thrown away before the next reply, so no later reply is taken for it
    Failed, // closed, a limit, the deadline, or an earlier late reply that never came
};

// The one connection to the news server with its receive buffer: the stream of commands and
// replies. Everything read goes through FillBuffer; lines (ReadLine) are taken from the
// buffer. What is said on it to set a session up is CSession's.
//
// The connection also counts the replies the server still owes: the greeting until it is
// read, one per command sent, and the rest of a reply cut short. Drain discards exactly those
// plus whatever has already arrived, so a new command never reads an old reply and a
// responsive server is never waited on for nothing. Where a read ran out of time inside a
// reply the count is unknown, and the next drain waits for a read time-out of silence.
class CConnection {
public:
    // One receive brings up to BUFFER_SIZE - 1 bytes; a zero byte is kept after them.
    static constexpr int BUFFER_SIZE = 64 * 1024;
    static constexpr int READ_TIMEOUT = 10000; // fixed wait for each read after the greeting
    // Far above any real server (1,000,000 groups list in 42 MB), so that a hostile or broken
    // one cannot make the program hold unbounded text.
    static constexpr std::size_t MAX_LINE = 64 * 1024;
    static constexpr std::uint64_t MAX_LISTING = 256ull * 1024 * 1024;
    using Clock = std::chrono::steady_clock;

    CConnection();
    ~CConnection();
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    // Closes any old connection (sending nothing) and connects to strServer:nPort; the
    // greeting is owed from then on. A connect call that failed at once (not one still under
    // way) closes the connection.
    COpenResult Open(const std::string& strServer, int nPort);

    // Switches the connection to TLS: nothing may have come after the last reply read, else
    // the connection is given up (those plain-text bytes could be forged into replies of the
    // protected session). A failed handshake closes the connection.
    CTlsSwitch SwitchToTls(const std::string& strServer, const CTlsOptions& options, int nTimeout);
    bool IsTls() const { return m_pSocket && m_pSocket->IsTls(); }

    // Closes the socket without a word more.
    void Close();

    // Waits up to nTimeout ms (negative: 0) for one receive, which replaces the buffer's text
    // (a zero byte follows it). True when data arrived: it ends the wait at once. False, with
    // an empty buffer, when the time ran out, or at once when the server has closed the
    // connection or the socket failed.
    bool FillBuffer(int nTimeout);

    // The next line without its CR LF (a lone LF also ends a line). Zero bytes are kept.
    // False when the data ran out first; strLine then holds the part that was read, and a
    // part cut by silence is kept so the next ReadLine goes on with it. A line longer than
    // MAX_LINE fails with LineTooLong and gives the connection up.
    bool ReadLine(std::string& strLine);

    // Sends one command line, adding CR LF. Refuses (false, nothing sent) text holding CR, LF
    // or NUL, which would end the line early and let the text inject commands. Counts the
    // command's reply as owed.
    bool SendCommand(const std::string& strCommand);

    // Sends several command lines in one write (pipelining), each as SendCommand would;
    // refuses all of them when one cannot go into a command line.
    bool SendCommands(const std::vector<std::string>& commands);

    // Sends one whole command line, CR LF included, from where it lies: the line is never
    // copied (a password's line is built in one wiped buffer and sent from there).
    bool SendLine(std::string_view line) { return SendLines(line, 1); }

    // Pipelining on a long window: command lines checked as SendCommands checks them (all
    // refused when one is bad), their replies owed at once. Their bytes go to the socket as
    // far as it takes them now, without waiting; the rest whenever the connection next waits
    // to read (so a reply is never awaited for a command still held) or before the next
    // SendCommand. Nothing waits for the socket here: while the server's replies pile up
    // unread, a waiting send could leave both sides waiting on each other.
    bool QueueCommands(const std::vector<std::string>& commands);

    // Reads the status line of an owed reply, which then counts as done unless the caller
    // calls StartListing because the status opens a multi-line reply. Late single-line
    // replies still owed are read and thrown away first.
    bool ReadStatusLine(std::string& strLine);

    // The reply of a single-line command (see EReplyRead).
    EReplyRead ReadSingleLineReply(std::string& strLine);

    // The line just read was not the reply to anything asked (a server's extra line): the
    // reply it was taken for is still owed.
    void NoteUnasked() { ++m_nOwed; }

    // The status line just read opens a listing, which is done at its "." line.
    void StartListing();

    // One line of a multi-line reply, dot-stuffing undone. bEnd is set (and the reply done)
    // at the terminating "." line. A listing past MAX_LISTING bytes fails with
    // ListingTooLarge and gives the connection up.
    bool ReadListLine(std::string& strLine, bool& bEnd);

    // The same, the line given as a view: of the receive buffer where the line lies whole in
    // it (the usual case: no copy), else of strScratch. Valid until the next read.
    bool ReadListLine(std::string_view& line, std::string& strScratch, bool& bEnd)
    {
        bEnd = false;
        if (m_strPartial.empty() && m_pRead < m_pEnd) {
            const auto* pLf = static_cast<const char*>(std::memchr(m_pRead, '\n', static_cast<std::size_t>(m_pEnd - m_pRead)));
            if (pLf != nullptr) {
                // The line lies whole in the buffer: it is read as ReadLine reads it, without a
                // copy. Inline, the usual line of a long listing is taken at once: within the
                // limits, not starting with a dot.
                std::size_t nLength = static_cast<std::size_t>(pLf - m_pRead);
                if (nLength > 0 && pLf[-1] == '\r')
                    --nLength;
                const bool bUsual = *m_pRead != '.' && nLength <= m_nMaxLine &&
                                    m_nListingBytes + nLength + 2 <= m_nMaxListing;
                line = std::string_view(m_pRead, nLength);
                m_pRead = const_cast<char*>(pLf) + 1;
                if (!bUsual)
                    return TakeWholeListLine(line, bEnd);
                m_nListingBytes += nLength + 2;
                return true;
            }
        }
        return ReadListLineInPieces(line, strScratch, bEnd);
    }

    // Discards the owed replies and whatever else has already arrived (see the class note).
    void Drain();

    // Why the last failed read failed.
    EReadError LastReadError() const { return m_eReadError; }

    // Every wait ends by this time (none: no deadline); when it has passed, reads fail with
    // TimeUp and the connection is given up. Also bounds the greeting wait of a connect.
    void SetDeadline(std::optional<Clock::time_point> deadline) { m_deadline = deadline; }

    // Closes the socket: after a broken limit or the deadline the rest of the stream means
    // nothing, and the next search connects afresh.
    void GiveUp(EReadError eReason);

    // The limits, smaller in tests so that breaking them is cheap.
    void SetLimits(std::size_t nMaxLine, std::uint64_t nMaxListing)
    {
        m_nMaxLine = nMaxLine;
        m_nMaxListing = nMaxListing;
    }
    std::uint64_t MaxListing() const { return m_nMaxListing; }

    // True when there is no socket, or the server has closed the connection or it failed.
    bool IsClosed() const { return m_bClosed; }

    // The text the last fill received, up to the zero byte kept after it.
    std::string_view Received() const
    {
        return std::string_view(m_buffer.get(), static_cast<std::size_t>(m_pEnd - m_buffer.get()));
    }

    // The read time-out of ReadLine in ms; tests shorten it to keep silence cheap.
    void SetReadTimeout(int nTimeout) { m_nReadTimeout = nTimeout; }
    int GetReadTimeout() const { return m_nReadTimeout; }

    // The read time-out that connections made from now on start with (READ_TIMEOUT unless a
    // test of a whole program, which cannot reach its connection, shortens it).
    static void SetDefaultReadTimeout(int nTimeout);

    int OwedReplies() const { return m_nOwed; }

    // False when a read ran out of time inside a reply: the owed count is unknown then.
    bool OwedRepliesKnown() const { return !m_bUnsure; }

private:
    bool SendBytes(std::string_view bytes);
    void FailSend(); // a send failed: the connection closed, or given up when the user stopped it
    // Writes nCommands whole command lines (CR LF included) after the queued ones, their
    // replies owed. The bytes are sent from where they lie: a login's line is never copied.
    bool SendLines(std::string_view lines, int nCommands);
    // Hands queued command bytes to the socket: as far as it takes them now, or with bWait
    // all of them. False when the connection failed.
    bool PushQueued(bool bWait);
    bool Refill(); // FillBuffer with the read time-out; the read position to the start
    void EmptyBuffer();
    void NoteFailedRead();
    bool SkipLateReplies();
    // A listing line's accounting: its bytes, the end line, dot-stuffing; false past the limit.
    bool TakeListLine(std::string_view& line, bool& bEnd);
    // ReadListLine's other ways: a whole line that is too long, starts with a dot or reaches
    // the listing's limit; a line that has not come whole into the buffer (read into strScratch).
    bool TakeWholeListLine(std::string_view& line, bool& bEnd);
    bool ReadListLineInPieces(std::string_view& line, std::string& strScratch, bool& bEnd);

    std::unique_ptr<CAsyncSocket> m_pSocket;
    // On the heap: the object stays small, and only the bytes a receive brings are touched.
    std::unique_ptr<char[]> m_buffer;
    char* m_pRead;           // next byte to look at
    char* m_pEnd;            // end of what the last fill received; a zero byte sits there
    int m_nReadTimeout = READ_TIMEOUT;
    int m_nOwed = 0;         // replies the server still owes
    bool m_bInReply = false; // inside a multi-line reply
    bool m_bUnsure = false;  // a read ran out of time: the owed count is unknown
    bool m_bClosed = true;
    int m_nLate = 0;            // single-line replies owed to readers that gave up on them
    std::string m_strPartial;   // a line cut by silence, continued by the next ReadLine
    std::string m_strQueued;    // queued command bytes (QueueCommands) ...
    std::size_t m_nQueuedStart = 0; // ... of which those before this the socket has taken
    EReadError m_eReadError = EReadError::None;
    std::optional<Clock::time_point> m_deadline;
    std::size_t m_nMaxLine = MAX_LINE;
    std::uint64_t m_nMaxListing = MAX_LISTING;
    std::uint64_t m_nListingBytes = 0;
};

#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "nntp/Connection.h"
#include "nntp/GroupDescriptions.h"
#include "nntp/SearchPattern.h"
#include "nntp/Session.h"

// Receives the rows of a search as they arrive.
class CResultSink {
public:
    virtual ~CResultSink() = default;
    // name is valid only during the call: a sink that keeps it copies it.
    virtual void AddResult(std::string_view name, std::int64_t nCount) = 0;
    // A row whose count the server would not give (a GROUP reply other than 211): it shows
    // 0, as such rows always have; a sink that tells them apart overrides this.
    virtual void AddUncounted(std::string_view name) { AddResult(name, 0); }
    // True when the sink can hold no more rows: the search then ends with TooManyGroups.
    virtual bool IsFull() const { return false; }
    // The estimated way is about to ask the counts of nGroups listed groups, one GROUP each:
    // the rows that follow are those counts (for a progress display).
    virtual void StartGroups(std::size_t nGroups) { static_cast<void>(nGroups); }
};

// Why a search went the way it did.
enum class ESearchWayReason {
    Setting,      // the server did not answer CAPABILITIES: the Fast setting chose
    Forced,       // the caller chose the way whatever the server said
    Capabilities, // the server's CAPABILITIES listed COUNTS among its LIST keywords, or did not
    Fallback,     // LIST COUNTS was refused (501/503): the estimated way instead
};

enum class ESearchOutcome {
    Done,            // the listing was read to its end (maybe without rows)
    Refused,         // the server answered the search command with a status other than 215
    BadText,         // the text holds CR, LF or NUL: nothing was sent
    BadPattern,      // the text cannot match any group (m_ePattern): nothing was sent
    NoConnection,    // no connection could be had before the search
    Closed,          // the server closed the connection during the search
    Silent,          // the server stopped answering during the search (see m_eStage)
    LineTooLong,     // the server sent a line longer than CConnection::MAX_LINE
    ListingTooLarge, // the listing grew past CConnection::MAX_LISTING
    TooManyGroups,   // the sink could hold no more rows
    TimeUp,          // the connection's deadline passed
    Stopped,         // the user stopped it (kit/sys/WaitHook.h); the rows so far were kept
};

// Where in the search it ended.
enum class ESearchStage {
    Command, // before the search command's status line was read
    Listing, // inside the listing
    Groups,  // the estimated way's GROUP commands
    Descriptions, // the LIST NEWSGROUPS listing of ReadDescriptions or RunInDescriptions
};

struct CSearchOutcome {
    ESearchOutcome m_eOutcome = ESearchOutcome::Done;
    ESearchStage m_eStage = ESearchStage::Command;
    std::string m_strStatus; // the status line of the search command's reply, when read
    std::size_t m_nRows = 0; // rows handed to the sink
    bool m_bFast = false;    // the way used: LIST COUNTS (true) or a listing of names and GROUP
    bool m_bNamesFromNewsgroups = false; // the names came from LIST NEWSGROUPS (LIST ACTIVE refused)
    EPatternError m_ePattern = EPatternError::None; // why the text was refused (BadPattern)
    std::size_t m_nNotCounted = 0;  // rows whose GROUP was answered with another status than 211
    std::string m_strNotCounted;    // the first such reply line
    std::string m_strClosing;       // a 400 line the server sent before it closed, if any
    ESearchWayReason m_eWhy = ESearchWayReason::Setting; // why that way
    ELoginResult m_eLogin = ELoginResult::Done; // a login the server asked for (480) and its end
    // RunInDescriptions: LIST NEWSGROUPS's reply when the server refused it (not 215); the
    // text then matched the names alone. Empty when the descriptions came.
    std::string m_strNoDescriptions;
};

// One line saying which way a search went and why, for the Answer box and --verbose.
std::string DescribeSearchWay(const CSearchOutcome& outcome);

// One line for the user on the rows the server would not count, e.g. "3 groups not counted:
// 501 Unexpected extra argument"; empty when every row was counted.
std::string DescribeNotCounted(const CSearchOutcome& outcome);

// The command that selects a group and asks its count: "group NAME", no blank before the
// line end (a server may refuse one as an extra argument).
std::string GroupCommand(std::string_view name);

// "list KEYWORD ARGUMENT", or "list KEYWORD" for an empty argument (no blank at the end).
std::string ListCommand(std::string_view keyword, std::string_view argument);

// The group search: which groups contain a text and how many articles each holds, either
// with one LIST COUNTS (fast) or with LIST ACTIVE and one GROUP per group (estimated; LIST
// NEWSGROUPS for the names where LIST ACTIVE with a pattern is refused).
class CGroupSearch {
public:
    // The search speaks over the session's connection. fnReconnect is run when the
    // connection is found closed before a search; it must
    // connect exactly as the user's "Connect" does (updating whatever shows the connection).
    // When that brings no greeting within its time-out, the search gives up at once.
    CGroupSearch(CSession& session, std::function<void()> fnReconnect);

    // bFast is the user's setting. It chooses the way for a server that did not answer
    // CAPABILITIES; one that did is searched the fast way exactly when it lists COUNTS among
    // its LIST keywords, unless ForceWay was called. A fast search refused with 501 or 503
    // goes on the estimated way. A search command answered 480 logs in and is sent again.
    CSearchOutcome Run(const std::string& strText, bool bFast, CResultSink& sink);

    // The descriptions of the groups a search for strText finds (Run's rows), after it: LIST
    // NEWSGROUPS with the wildmat Run sends, one including pattern at a time where Run asks so
    // (and the whole list then picks the names). Done with every description the server gave
    // (a group without one has none in descriptions); Refused with the reply in m_strStatus
    // when the server answered other than 215; else how the listing broke off (stage
    // Descriptions), with the descriptions read so far. A 480 logs in and asks again.
    CSearchOutcome ReadDescriptions(const std::string& strText, CGroupDescriptions& descriptions);

    // The search of Run, with strText matched anywhere in a group's name or in its
    // description, ignoring ASCII case (CWildmat). Servers match names only: this reads the
    // whole LIST NEWSGROUPS, then every group's count, LIST COUNTS with no pattern (fast) or
    // LIST ACTIVE with none and GROUP for the groups that match only (estimated), and keeps the
    // rows that match. descriptions receives those rows' descriptions. A server that refuses
    // LIST NEWSGROUPS is searched by the names alone (m_strNoDescriptions says so).
    CSearchOutcome RunInDescriptions(const std::string& strText, bool bFast, CResultSink& sink,
                                     CGroupDescriptions& descriptions);

    // bFast chooses the way whatever the server says (kestrum-find's --counts, --estimated).
    void ForceWay() { m_bForced = true; }

    // One entry of a LIST COUNTS listing: the name is its first word, the count the third
    // word after the name. False at the listing's end or when the reply broke off.
    // The name is a view of the line, valid until the next read.
    bool ReadCountsEntry(std::string_view& name, std::int64_t& nCount);

    // Sends GROUP for strName and reads the server's estimate: the second word of a 211
    // reply, else 0 (bCounted false). A reply that comes late gives 0 and is thrown away when
    // it comes. A 480 logs in once per search and asks again. False when the connection
    // closed, the server stopped answering, a limit broke, or that login failed (LoginResult).
    bool QueryGroupCount(const std::string& strName, std::int64_t& nCount, bool& bCounted);
    bool QueryGroupCount(const std::string& strName, std::int64_t& nCount)
    {
        bool bCounted = false;
        return QueryGroupCount(strName, nCount, bCounted);
    }

    // The login a 480 to GROUP asked for during the last search (Done when none failed).
    ELoginResult LoginResult() const { return m_eGroupLogin; }

    // The same for every name in turn, each count handed to fnAddRow in the names' order
    // (false from it stops; its third argument tells whether the server gave the count), with GROUP commands pipelined (RFC 3977 3.5): up to
    // PIPELINE_COMMANDS commands, and about PIPELINE_BYTES of them, await their replies at any
    // time over TLS, PIPELINE_COMMANDS_PLAIN and PIPELINE_BYTES_PLAIN over a plain socket
    // (queued, never waited on: CConnection::QueueCommands); the window is filled again in
    // one write once half of it has drained. Each
    // reply is read as QueryGroupCount reads it and belongs to the oldest command still
    // waiting, so a late reply gives 0 and is thrown away when it comes, shifting nothing.
    enum class EGroupsEnd { Done, ReplyFailed, RowsStopped };
    using CAddRow = std::function<bool(std::string_view, std::int64_t, bool)>;
    EGroupsEnd QueryGroupCountsPipelined(const std::vector<std::string>& names, const CAddRow& fnAddRow);

    // Over TLS: the replies owed (a little longer than their commands) then fit the smallest default
    // receive buffer of our platforms (64 KiB), so the server never waits on us while we
    // wait to send.
    static constexpr std::size_t PIPELINE_COMMANDS = 1024;
    static constexpr std::size_t PIPELINE_BYTES = 32 * 1024;
    // A plain socket's window keeps a long round trip busy (9,000 groups go in one window);
    // it bounds only what the program holds.
    static constexpr std::size_t PIPELINE_COMMANDS_PLAIN = 16 * 1024;
    static constexpr std::size_t PIPELINE_BYTES_PLAIN = 512 * 1024;

private:
    // Which names of a listing become rows; empty: every name.
    using CWanted = std::function<bool(std::string_view)>;
    // The start of every search: the text checked, the connection ready, the way chosen
    // (bFast). False when the outcome is final already.
    bool Begin(const std::string& strText, CSearchPattern& pattern, bool& bFast, CSearchOutcome& outcome);
    // The arguments the LIST commands of a search for pattern take in turn.
    std::vector<std::string> PatternAsks(const CSearchPattern& pattern) const;
    // The search's listings for each argument in turn (an empty one: the command without one),
    // then the estimated way's GROUPs for the names fnWanted keeps.
    CSearchOutcome RunListings(const std::vector<std::string>& asks, const CWanted& fnWanted, bool bFast,
                               CResultSink& sink, CSearchOutcome& outcome);
    // One LIST NEWSGROUPS listing to its end, each line with a description handed to fnLine
    // (name, description), which returns false once what it holds passes the listing's limit.
    // False (outcome says why) when the listing was refused or broke off.
    using CNewsgroupsLine = std::function<bool(std::string_view, std::string_view)>;
    bool ReadNewsgroups(const std::string& strCommand, const CNewsgroupsLine& fnLine, CSearchOutcome& outcome);
    bool Prepare();
    bool ReadReplyStatus(std::string& strLine, std::string_view expected);
    // The reply to one GROUP: its count, 0 for another status or a reply that came late.
    enum class EGroupReply { Counted, NotCounted, NeedsLogin, Failed };
    EGroupReply ReadGroupReply(std::int64_t& nCount);
    // Notes a reply other than 211 (or none in time) for the outcome.
    void NoteNotCounted(const std::string& strReply);
    // Why a name the server sent was never asked about.
    static constexpr const char* NOT_SENDABLE = "not asked: the name holds a line break or a zero byte";
    // Logs in once per search when GROUP is answered 480; true when it may be asked again.
    bool LogInForGroups();
    void ResetCounts();
    void Fail(CSearchOutcome& outcome, ESearchStage eStage) const;
    bool SendSearchCommand(const std::string& strCommand, CSearchOutcome& outcome);
    CSession& m_session;
    CConnection& m_connection;
    std::function<void()> m_fnReconnect;
    bool m_bListEnded = false;
    bool m_bForced = false;
    std::string m_strScratch; // a listing line that arrived in pieces
    std::string m_strReply;   // the last GROUP reply line
    std::size_t m_nNotCounted = 0;
    std::string m_strNotCounted;
    std::string m_strClosing;
    bool m_bGroupLoginTried = false;
    ELoginResult m_eGroupLogin = ELoginResult::Done;
};

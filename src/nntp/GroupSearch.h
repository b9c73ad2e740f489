#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "nntp/Connection.h"

// Receives the rows of a search as they arrive.
class CResultSink {
public:
    virtual ~CResultSink() = default;
    virtual void AddResult(const std::string& strName, std::int64_t nCount) = 0;
};

// Why a search went the way it did.
enum class ESearchWayReason {
    Setting,      // the server did not answer CAPABILITIES: the Fast setting chose
    Forced,       // the caller chose the way whatever the server said
    Capabilities, // the server's CAPABILITIES listed COUNTS among its LIST keywords, or did not
    Fallback,     // LIST COUNTS was refused (501/503): the estimated way instead
};

enum class ESearchOutcome {
    Done,         // the listing was read to its end (maybe without rows)
    Refused,      // the server answered the search command with a status other than 215
    BadText,      // the text holds CR, LF or NUL: nothing was sent
    NoConnection, // no connection could be had, or the server went silent before replying
    Cut,          // the connection closed or stalled inside the listing: rows may be missing
};

struct CSearchOutcome {
    ESearchOutcome m_eOutcome = ESearchOutcome::Done;
    std::string m_strStatus; // the status line of the search command's reply, when read
    bool m_bFast = false;    // the way used: LIST COUNTS (true) or LIST NEWSGROUPS and GROUP
    ESearchWayReason m_eWhy = ESearchWayReason::Setting; // why that way
    ELoginResult m_eLogin = ELoginResult::Done; // a login the server asked for (480) and its end
};

// One line saying which way a search went and why, for the Answer box and --verbose.
std::string DescribeSearchWay(const CSearchOutcome& outcome);

// The group search: which groups contain a text and how many articles each holds, either
// with one LIST COUNTS (fast) or with LIST NEWSGROUPS and one GROUP per group (estimated).
class CGroupSearch {
public:
    // fnReconnect is run when the connection is found closed before a search; it must
    // connect exactly as the user's "Connect" does (updating whatever shows the connection).
    // When that brings no greeting within its time-out, the search gives up at once.
    CGroupSearch(CConnection& connection, std::function<void()> fnReconnect);

    // bFast is the user's setting. It chooses the way for a server that did not answer
    // CAPABILITIES; one that did is searched the fast way exactly when it lists COUNTS among
    // its LIST keywords, unless ForceWay was called. A fast search refused with 501 or 503
    // goes on the estimated way. A search command answered 480 logs in and is sent again.
    CSearchOutcome Run(const std::string& strText, bool bFast, CResultSink& sink);

    // bFast chooses the way whatever the server says (kestrum-find's --counts, --estimated).
    void ForceWay() { m_bForced = true; }

    // One entry of a LIST COUNTS listing: the name is its first word, the count the third
    // word after the name. False at the listing's end or when the reply broke off.
    bool ReadCountsEntry(std::string& strName, std::int64_t& nCount);

    // Sends GROUP for strName and reads the server's estimate: the second word of a 211
    // reply, else 0. False when no reply line could be read.
    bool QueryGroupCount(const std::string& strName, std::int64_t& nCount);

private:
    bool Prepare();
    bool SendSearchCommand(const std::string& strCommand, CSearchOutcome& outcome);
    CConnection& m_connection;
    std::function<void()> m_fnReconnect;
    bool m_bListEnded = false;
    bool m_bForced = false;
};

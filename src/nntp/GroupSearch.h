#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nntp/Connection.h"

// Receives the rows of a search as they arrive.
class CResultSink {
public:
    virtual ~CResultSink() = default;
    virtual void AddResult(const std::string& strName, std::int64_t nCount) = 0;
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
};

// The group search: which groups contain a text and how many articles each holds, either
// with one LIST COUNTS (fast) or with LIST NEWSGROUPS and one GROUP per group (estimated).
class CGroupSearch {
public:
    // fnReconnect is run when the connection is found closed before a search; it must
    // connect exactly as the user's "Connect" does (updating whatever shows the connection).
    // When that brings no greeting within its time-out, the search gives up at once.
    CGroupSearch(CConnection& connection, std::function<void()> fnReconnect);

    CSearchOutcome Run(const std::string& strText, bool bFast, CResultSink& sink);

    // One entry of a LIST COUNTS listing: the name is its first word, the count the third
    // word after the name. False at the listing's end or when the reply broke off.
    bool ReadCountsEntry(std::string& strName, std::int64_t& nCount);

    // Sends GROUP for strName and reads the server's estimate: the second word of a 211
    // reply, else 0. False when no reply line could be read.
    bool QueryGroupCount(const std::string& strName, std::int64_t& nCount);

    // The same for every name in turn, each row handed to sink in the names' order, with
    // GROUP commands pipelined (RFC 3977 3.5): up to PIPELINE_COMMANDS commands, and about
    // PIPELINE_BYTES of them, await their replies at any time, so the replies owed always fit
    // the receive buffer and neither side waits on the other; the window is filled again in
    // one write once half of it has drained. Each reply belongs to the oldest command still
    // waiting. The bytes of each command
    // are those QueryGroupCount sends. False when a reply could not be read.
    bool QueryGroupCountsPipelined(const std::vector<std::string>& names, CResultSink& sink);

    // The replies owed (a little longer than their commands) then fit the smallest default
    // receive buffer of our platforms (64 KiB), so the server never waits on us while we
    // wait to send.
    static constexpr std::size_t PIPELINE_COMMANDS = 1024;
    static constexpr std::size_t PIPELINE_BYTES = 32 * 1024;

    // The count a GROUP reply line gives: its second word when the status is 211, else 0.
    static std::int64_t GroupReplyCount(const std::string& strLine);

private:
    bool Prepare();
    CConnection& m_connection;
    std::function<void()> m_fnReconnect;
    bool m_bListEnded = false;
};

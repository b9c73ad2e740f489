#pragma once
#include <cstddef>
#include <string>

#include "nntp/GroupSearch.h"
#include "nntp/Session.h"

// The Answer box's line after a search that ran to its end: how many groups, and which way
// they were counted (fast, estimated, or estimated because the server refused LIST COUNTS),
// and how many rows the server would not count.
// Windows-1252, as every text of the program's windows.
std::string SearchWayAnswer(const CSearchOutcome& outcome);

// The Answer box while a search runs: "12,345 groups so far" while the listing comes, and
// "GROUP 1,234 of 5,000" while the estimated way asks each listed group's count (nGroups: how
// many it asks; 0 before it starts asking).
std::string SearchProgressAnswer(std::size_t nRows, std::size_t nGroups);

// The Answer box while a connect waits for the greeting: "connecting to HOST:PORT…".
std::string ConnectingAnswer(const std::string& strServer, int nPort);

// The Answer box after the user stopped a connect.
inline constexpr const char* CONNECT_STOPPED_ANSWER = "stopped: not connected";

// Beside the filter box: how many rows it lets through of how many, "123 of 5,015".
std::string FilterCountText(std::size_t nShown, std::size_t nAll);

// The Answer box when no news server is set (the first start): no connect is tried.
inline constexpr const char* NO_SERVER_ANSWER = "No news server set: press Setup";

// "HOST:PORT", an IPv6 address in brackets, so its colons are not taken for the port's.
std::string ServerAndPort(const std::string& strServer, int nPort);

// The Answer box after a connect that brought no usable connection: why, in words, with
// what to do where the user can do something (a CA file in Setup for a certificate no CA
// here vouches for). eRead: why the greeting wait ended (the connection's LastReadError).
std::string ConnectFailureAnswer(const CConnectResult& result, const std::string& strServer, int nPort,
                                 int nTimeout, EReadError eRead);

#pragma once
#include <cstdint>
#include <string>

#include "nntp/GroupSearch.h"

// One line that says how a search ended, for the user: the desktop program's Answer box and
// kestrum-find's messages say the same. Empty for a search that ran to its end. A refusal
// gives the server's reply line itself, as received: the caller makes it safe to show.
std::string DescribeOutcome(const CSearchOutcome& outcome);

// A number with a comma between each three digits: 12,345.
std::string ThousandsText(std::uint64_t nNumber);

// "1 group", "12,345 groups".
std::string GroupsText(std::uint64_t nGroups);

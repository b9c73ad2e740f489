#pragma once
#include <string>

#include "nntp/GroupSearch.h"

// One line that says how a search ended, for the user: the desktop program's Answer box and
// kestrum-find's messages say the same. Empty for a search that ran to its end. A refusal
// gives the server's reply line itself, as received: the caller makes it safe to show.
std::string DescribeOutcome(const CSearchOutcome& outcome);

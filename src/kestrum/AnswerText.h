#pragma once
#include <string>

#include "nntp/GroupSearch.h"

// The Answer box's line after a search that ran to its end: how many groups, and which way
// they were counted (fast, estimated, or estimated because the server refused LIST COUNTS),
// and how many rows the server would not count.
// Windows-1252, as every text of the program's windows.
std::string SearchWayAnswer(const CSearchOutcome& outcome);

#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/Types.h"

// One search result, owned by one row of the result list. The name's bytes live in the
// rows' arena (CGroupRows), so a record is small and copied freely.
struct CGroupResult {
    std::string_view m_strName; // exactly as the server sent it
    std::int64_t m_nCount = 0;
};

// The sort column (0 name, 1 count) and direction flag, handed to the comparator as one
// parameter. Flag 1: names A to Z, counts highest first; 0: the reverse of each.
struct SortState {
    int m_nSortColumn = 1;
    BOOL m_bSortFlag = 1;
};

// Comparator for the list's sort: the two item data are CGroupResult addresses, the sort
// parameter a SortState address. Negative puts the first item first. Names compare byte-wise
// as unsigned chars; counts compare, never subtract, so huge counts cannot overflow.
int CompareResults(std::intptr_t lParam1, std::intptr_t lParam2, std::intptr_t lParamSort);

// A click on column nColumn: the same column turns the flag over (0 <-> 1, other values
// stay); the other column keeps it. The caller sorts afterwards.
void ApplyColumnClick(SortState& state, int nColumn);

// A count as the server wrote it: leading blanks, an optional sign, decimal digits up to the
// first other byte; no digits gives 0; values beyond 64 bits saturate.
std::int64_t ParseCount(std::string_view text);

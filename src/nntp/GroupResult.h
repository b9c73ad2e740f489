#pragma once
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "kit/sys/Types.h"

// One search result as a value: a view of its name and its count.
struct CGroupResult {
    std::string_view m_strName; // exactly as the server sent it
    std::int64_t m_nCount = 0;
};

// One search result as the rows keep it (CGroupRows): the count, then the name's length and
// bytes, side by side in the rows' arena, so a row costs its name and five bytes (usual
// counts) or thirteen (counts beyond 32 bits), and one memory access reaches both. A record's
// address is the item data of its row in the list.
class CGroupRecord {
public:
    CGroupRecord(const CGroupRecord&) = delete;
    CGroupRecord& operator=(const CGroupRecord&) = delete;

    // The bytes a record of this count and a name of nLength bytes takes (fewer than 2^32).
    static std::size_t SizeFor(std::size_t nLength, std::int64_t nCount)
    {
        return (IsShortCount(nCount) ? SHORT_COUNT_BYTES : LONG_COUNT_BYTES) + (nLength < LONG_NAME ? 1 : 5) + nLength;
    }

    // Writes a record into SizeFor(name.size(), nCount) bytes at pStorage (no alignment needed).
    static const CGroupRecord* Make(void* pStorage, std::string_view name, std::int64_t nCount);

    std::int64_t Count() const
    {
        std::uint32_t nShort;
        std::memcpy(&nShort, Bytes(), sizeof nShort);
        if (nShort != LONG_COUNT)
            return nShort;
        std::int64_t nCount;
        std::memcpy(&nCount, Bytes() + SHORT_COUNT_BYTES, sizeof nCount);
        return nCount;
    }

    std::string_view Name() const
    {
        std::uint32_t nShort;
        std::memcpy(&nShort, Bytes(), sizeof nShort);
        const unsigned char* pLength = Bytes() + (nShort != LONG_COUNT ? SHORT_COUNT_BYTES : LONG_COUNT_BYTES);
        if (*pLength != LONG_NAME)
            return {reinterpret_cast<const char*>(pLength + 1), *pLength};
        std::uint32_t nLength;
        std::memcpy(&nLength, pLength + 1, sizeof nLength);
        return {reinterpret_cast<const char*>(pLength + 5), nLength};
    }

    CGroupResult Result() const { return {Name(), Count()}; }

    // The bytes this record takes: SizeFor its name and count (the name is its last part).
    std::size_t Size() const
    {
        const std::string_view name = Name();
        return static_cast<std::size_t>(name.data() + name.size() - reinterpret_cast<const char*>(Bytes()));
    }

private:
    // A count from 0 to 2^32 - 2 takes four bytes; any other is this marker and eight bytes.
    static constexpr std::uint32_t LONG_COUNT = 0xFFFFFFFFu;
    static constexpr std::size_t SHORT_COUNT_BYTES = sizeof(std::uint32_t);
    static constexpr std::size_t LONG_COUNT_BYTES = SHORT_COUNT_BYTES + sizeof(std::int64_t);
    // A length byte of this value is followed by the length in four bytes.
    static constexpr unsigned char LONG_NAME = 0xFF;

    static bool IsShortCount(std::int64_t nCount) { return nCount >= 0 && nCount < std::int64_t{LONG_COUNT}; }

    CGroupRecord() = default;
    const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(this); }
};

inline const CGroupRecord* CGroupRecord::Make(void* pStorage, std::string_view name, std::int64_t nCount)
{
    auto* pRecord = new (pStorage) CGroupRecord;
    auto* pBytes = static_cast<unsigned char*>(pStorage);
    unsigned char* pLength;
    if (IsShortCount(nCount)) {
        const auto nShort = static_cast<std::uint32_t>(nCount);
        std::memcpy(pBytes, &nShort, sizeof nShort);
        pLength = pBytes + SHORT_COUNT_BYTES;
    } else {
        std::memcpy(pBytes, &LONG_COUNT, sizeof LONG_COUNT);
        std::memcpy(pBytes + SHORT_COUNT_BYTES, &nCount, sizeof nCount);
        pLength = pBytes + LONG_COUNT_BYTES;
    }
    char* pName;
    if (name.size() < LONG_NAME) {
        *pLength = static_cast<unsigned char>(name.size());
        pName = reinterpret_cast<char*>(pLength + 1);
    } else {
        *pLength = LONG_NAME;
        const auto nLength = static_cast<std::uint32_t>(name.size());
        std::memcpy(pLength + 1, &nLength, sizeof nLength);
        pName = reinterpret_cast<char*>(pLength + 5);
    }
    if (!name.empty())
        std::memcpy(pName, name.data(), name.size());
    return pRecord;
}

// The sort column (0 name, 1 count) and direction flag, handed to the comparator as one
// parameter. Flag 1: names A to Z, counts highest first; 0: the reverse of each.
struct SortState {
    int m_nSortColumn = 1;
    BOOL m_bSortFlag = 1;
};

// Comparator for the list's sort: the two item data are CGroupRecord addresses, the sort
// parameter a SortState address. Negative puts the first item first. Names compare byte-wise
// as unsigned chars; counts compare, never subtract, so huge counts cannot overflow.
int CompareResults(std::intptr_t lParam1, std::intptr_t lParam2, std::intptr_t lParamSort);

// A click on column nColumn: the same column turns the flag over (0 <-> 1, other values
// stay); the other column keeps it. The caller sorts afterwards.
void ApplyColumnClick(SortState& state, int nColumn);

// A count as the server wrote it: leading blanks, an optional sign, decimal digits up to the
// first other byte; no digits gives 0; values beyond 64 bits saturate.
std::int64_t ParseCount(std::string_view text);

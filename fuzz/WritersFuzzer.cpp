// The output writers on rows whose names are the fuzzer's bytes: terminal escaping, the table,
// JSON, CSV and TSV. Checked: the terminal's text holds no control (no ESC, no C1) and is
// UTF-8; a JSON string is UTF-8 without raw control bytes and decodes back to the name's
// bytes; a CSV field unquotes back to the name; TSV has one line per row; the rows' sorted
// order is the one CompareResults gives, and the record path writes what the plain path
// writes for the same rows in the same order.
// Input: one byte (bit 0: sort by name; bit 1: reverse; bits 2 and 3: TSV, CSV, JSON or the
// table; bit 4: the rows whose count byte is 0 were not counted), then rows separated by LF (a
// name never holds one: it came from a line), each a byte choosing its count, then the name.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "kestrum/ResultWriter.h"
#include "kestrum/TerminalText.h"
#include "kit/sys/ServerText.h"
#include "nntp/GroupResult.h"
#include "nntp/GroupRows.h"

namespace {

std::int64_t CountFrom(std::uint8_t nByte)
{
    // The ends of each record layout and of 64 bits, else the byte itself.
    static constexpr std::int64_t EDGES[] = {
        0, 4294967294, 4294967295, std::numeric_limits<std::int64_t>::max(),
        std::numeric_limits<std::int64_t>::min(), -1, 4294967296, 1000000,
    };
    return (nByte & 0x80) ? EDGES[nByte & 7] : nByte;
}

void Check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

// A raw control byte (C0 or DEL); with bC1, also a C1 control as UTF-8 (U+0080 to U+009F),
// which a terminal may act on.
bool HasControl(std::string_view text, bool bLineEndsAllowed, bool bC1)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && !(bLineEndsAllowed && c == '\n')) || c == 0x7F)
            return true;
        if (bC1 && c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            return true;
    }
    return false;
}

// The bytes a JSON string literal of JsonString stands for: \u00XX is the byte XX.
std::string JsonBytes(std::string_view literal)
{
    Check(literal.size() >= 2 && literal.front() == '"' && literal.back() == '"');
    literal = literal.substr(1, literal.size() - 2);
    std::string strBytes;
    for (std::size_t i = 0; i < literal.size(); ++i) {
        const auto c = static_cast<unsigned char>(literal[i]);
        Check(c >= 0x20 && c != '"');
        if (c != '\\') {
            strBytes += static_cast<char>(c);
            continue;
        }
        Check(i + 1 < literal.size());
        const char e = literal[++i];
        if (e == '"' || e == '\\') {
            strBytes += e;
            continue;
        }
        Check(e == 'u' && i + 4 < literal.size() && literal.substr(i + 1, 2) == "00");
        unsigned nByte = 0;
        const char* pHex = literal.data() + i + 3;
        const auto [pEnd, error] = std::from_chars(pHex, pHex + 2, nByte, 16);
        Check(error == std::errc() && pEnd == pHex + 2);
        strBytes += static_cast<char>(nByte);
        i += 4;
    }
    return strBytes;
}

std::string CsvBytes(std::string_view field)
{
    if (field.empty() || field.front() != '"')
        return std::string(field);
    Check(field.size() >= 2 && field.back() == '"');
    std::string strBytes;
    for (std::size_t i = 1; i + 1 < field.size(); ++i) {
        if (field[i] == '"') {
            Check(field[i + 1] == '"' && i + 2 < field.size());
            ++i;
        }
        strBytes += field[i];
    }
    return strBytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize < 1)
        return 0;
    SortState state;
    state.m_nSortColumn = (pData[0] & 1) ? 0 : 1;
    state.m_bSortFlag = (pData[0] & 2) ? 0 : 1;
    // One format per input: each writer takes a block of 256 KiB, which the sanitizers' heap
    // maps and unmaps every time.
    static constexpr EOutputFormat FORMATS[] = {EOutputFormat::Tsv, EOutputFormat::Csv, EOutputFormat::Json,
                                                EOutputFormat::Table};
    const EOutputFormat eFormat = FORMATS[(pData[0] >> 2) & 3];

    const std::string_view input(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    CGroupRows rows;
    CNameSet notCounted; // with bit 4: the rows whose count byte is 0
    for (std::size_t nStart = 0; nStart < input.size();) {
        const std::size_t nEnd = std::min(input.find('\n', nStart), input.size());
        const std::string_view row = input.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (row.empty())
            continue;
        rows.Add(row.substr(1), CountFrom(static_cast<std::uint8_t>(row[0])));
        if ((pData[0] & 16) && row[0] == 0)
            notCounted.emplace(row.substr(1));
    }
    const auto Written = [&](const auto& rowsToWrite, EOutputFormat eWritten) {
        std::ostringstream out;
        WriteResults(out, rowsToWrite, eWritten, &notCounted);
        return out.str();
    };

    std::vector<CGroupResult> arrived;
    rows.ForEachRecord([&](const CGroupRecord* pRecord) { arrived.push_back(pRecord->Result()); });
    for (const CGroupResult& result : arrived) {
        const std::string strShown = EscapeForTerminal(result.m_strName);
        Check(IsValidUtf8(strShown) && !HasControl(strShown, false, true));
        const std::string strJson = JsonString(result.m_strName);
        Check(IsValidUtf8(strJson) && JsonBytes(strJson) == result.m_strName);
        Check(CsvBytes(CsvField(result.m_strName)) == result.m_strName);
    }
    // The records as they arrived, written by both paths.
    Check(Written(rows, eFormat) == Written(arrived, eFormat));

    // Sorted: the order of a stable sort by CompareResults, written alike by both paths.
    std::vector<const CGroupRecord*> expected;
    rows.ForEachRecord([&](const CGroupRecord* pRecord) { expected.push_back(pRecord); });
    std::stable_sort(expected.begin(), expected.end(), [&](const CGroupRecord* pA, const CGroupRecord* pB) {
        return CompareResults(reinterpret_cast<std::intptr_t>(pA), reinterpret_cast<std::intptr_t>(pB),
                              reinterpret_cast<std::intptr_t>(&state)) < 0;
    });
    rows.Sort(state);
    const auto sorted = rows.Sorted();
    Check(std::equal(sorted.begin(), sorted.end(), expected.begin(), expected.end()));
    std::vector<CGroupResult> inOrder;
    for (const CGroupRecord* pRecord : sorted)
        inOrder.push_back(pRecord->Result());

    const std::string strOut = Written(rows, eFormat);
    Check(strOut == Written(inOrder, eFormat));
    switch (eFormat) {
    case EOutputFormat::Tsv: // one line per row: no name holds a line end
        Check(static_cast<std::size_t>(std::count(strOut.begin(), strOut.end(), '\n')) == inOrder.size());
        break;
    case EOutputFormat::Json:
        Check(IsValidUtf8(strOut) && !HasControl(strOut, true, false));
        break;
    case EOutputFormat::Table:
        Check(IsValidUtf8(strOut) && !HasControl(strOut, true, true));
        break;
    case EOutputFormat::Csv:
        break; // the bytes as the server sent them; each field is checked above
    }
    return 0;
}

/*
 * Prints a finished list of group counts to a stream as tab-separated lines, CSV, JSON or an
 * aligned table. WriteResults picks the format, and names pass through CsvField, JsonString or
 * EscapeForTerminal on their way out; the tab-separated form alone writes them unchanged. Rows
 * keep the order they are given in, and nothing is remembered between calls.
 */
#include "cli/ResultWriter.h"

#include <algorithm>
#include <cstdio>

#include "cli/TerminalText.h"
#include "cli/Utf8.h"

namespace {

// Names longer than this are not padded to: one very long name would otherwise widen every
// other row of the table to its width.
constexpr std::size_t MAX_NAME_WIDTH = 64;

std::size_t DisplayWidth(const std::string& strText)
{
    // Counts characters, not bytes, so UTF-8 names line up on a terminal.
    return static_cast<std::size_t>(std::count_if(strText.begin(), strText.end(), [](char c) {
        // Bytes of the form 10xxxxxx continue a character and are not counted: C3 A9 is two bytes
        // but has width 1.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

std::string JsonString(const std::string& strText)
{
    std::string strOut = "\"";
    for (std::size_t i = 0; i < strText.size();) {
        const unsigned char c = static_cast<unsigned char>(strText[i]);
        const std::size_t nLength = Utf8SequenceLength(strText, i);
        // A valid multi-byte sequence is copied whole. Lengths 1 (ASCII) and 0 (invalid) both fall
        // through and use up one byte, so the loop moves on even over broken input.
        if (nLength > 1) {
            strOut.append(strText, i, nLength);
            i += nLength;
            continue;
        }
        ++i;
        if (c == '"' || c == '\\') {
            strOut += '\\';
            strOut += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x80 && c != 0x7F) {
            strOut += static_cast<char>(c);
        } else {
            // Control characters, and bytes that are no UTF-8, as the code point of that byte.
            char szEscape[8];
            std::snprintf(szEscape, sizeof szEscape, "\\u%04x", c);
            strOut += szEscape;
        }
    }
    strOut += '"';
    return strOut;
}

std::string CsvField(const std::string& strText)
{
    if (strText.find_first_of(",\"\r\n") == std::string::npos)
        return strText;
    std::string strOut = "\"";
    for (const char c : strText) {
        // A quote inside a quoted field is doubled: a"b comes out as "a""b".
        if (c == '"')
            strOut += '"';
        strOut += c;
    }
    strOut += '"';
    return strOut;
}

void WriteResults(std::ostream& out, const std::vector<CGroupResult>& results, EOutputFormat eFormat)
{
    switch (eFormat) {
    case EOutputFormat::Tsv:
        for (const CGroupResult& result : results)
            out << result.m_strName << '\t' << result.m_nCount << '\n';
        break;
    case EOutputFormat::Csv:
        out << "group,count\r\n";
        for (const CGroupResult& result : results)
            out << CsvField(result.m_strName) << ',' << result.m_nCount << "\r\n";
        break;
    case EOutputFormat::Json:
        out << '[';
        for (std::size_t i = 0; i < results.size(); ++i) {
            // The separator goes before a row, not after it, so no comma trails the last one; an
            // empty list gives [] on one line.
            out << (i == 0 ? "\n  " : ",\n  ") << "{\"group\": " << JsonString(results[i].m_strName)
                << ", \"count\": " << results[i].m_nCount << '}';
        }
        out << (results.empty() ? "]\n" : "\n]\n");
        break;
    case EOutputFormat::Table: {
        if (results.empty()) {
            out << "No groups found.\n";
            break;
        }
        // The table is for reading on a terminal: names are shown escaped (see TerminalText.h).
        std::size_t nNameWidth = 5; // "Group"
        std::size_t nCountWidth = 5; // "Count"
        for (const CGroupResult& result : results) {
            // Measured on the escaped name, because that is the text writeRow prints; the raw name
            // may be shorter.
            nNameWidth = std::max(nNameWidth, std::min(DisplayWidth(EscapeForTerminal(result.m_strName)), MAX_NAME_WIDTH));
            // No count is wider than this column, so the unsigned subtraction in writeRow cannot
            // wrap around.
            nCountWidth = std::max(nCountWidth, std::to_string(result.m_nCount).size());
        }
        const auto writeRow = [&](const std::string& strName, const std::string& strCount) {
            const std::size_t nWidth = DisplayWidth(strName);
            // With a name column of 5, a name of 3 characters gets 4 spaces. One past the 64 cap
            // still gets 2, and pushes only its own count to the right.
            out << strName << std::string(nWidth < nNameWidth ? nNameWidth - nWidth + 2 : 2, ' ')
                << std::string(nCountWidth - strCount.size(), ' ') << strCount << '\n';
        };
        writeRow("Group", "Count");
        for (const CGroupResult& result : results)
            writeRow(EscapeForTerminal(result.m_strName), std::to_string(result.m_nCount));
        out << results.size() << (results.size() == 1 ? " group\n" : " groups\n");
        break;
    }
    }
}

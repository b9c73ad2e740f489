/*
 * Reads and changes single values in an INI-style text file while keeping the text of the other
 * lines. Each get or write call reads the file anew into a list of lines and looks up section and
 * key as indexes into it. A get takes the value out of the line found; a write edits the list and
 * puts all of it back through a temporary file. No file contents are cached between calls, so a
 * get sees what the last successful write left.
 */
#include "kit/Profile.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

namespace {

// Text and line end are held apart so that writing both back in order gives the same bytes, even
// in a file that mixes line ends.
struct CProfileLine {
    std::string m_strText; // without its line end
    std::string m_strEol;  // "\r\n", "\n" or "" for a last line without one
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& str)
{
    std::size_t nBegin = 0, nEnd = str.size();
    while (nBegin < nEnd && IsBlank(str[nBegin]))
        ++nBegin;
    while (nEnd > nBegin && IsBlank(str[nEnd - 1]))
        --nEnd;
    return str.substr(nBegin, nEnd - nBegin);
}

// Folds only A to Z, whatever the locale; bytes outside ASCII must match exactly.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char ca = a[i], cb = b[i];
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<char>(cb - 'A' + 'a');
        if (ca != cb)
            return false;
    }
    return true;
}

std::vector<CProfileLine> ReadLines(const std::string& strFile)
{
    std::vector<CProfileLine> lines;
    std::ifstream file(strFile, std::ios::binary);
    if (!file)
        return lines; // a missing or unreadable file reads as empty
    std::ostringstream content;
    content << file.rdbuf();
    const std::string strAll = content.str();
    std::size_t nPos = 0;
    while (nPos < strAll.size()) {
        const std::size_t nLf = strAll.find('\n', nPos);
        CProfileLine line;
        if (nLf == std::string::npos) {
            line.m_strText = strAll.substr(nPos);
            nPos = strAll.size();
        } else {
            std::size_t nTextEnd = nLf;
            line.m_strEol = "\n";
            // The position check keeps the look back inside this line: an LF at position 0 has no
            // byte before it.
            if (nTextEnd > nPos && strAll[nTextEnd - 1] == '\r') {
                --nTextEnd;
                line.m_strEol = "\r\n";
            }
            line.m_strText = strAll.substr(nPos, nTextEnd - nPos);
            nPos = nLf + 1;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The name of a section header line, or nothing when the line is no header.
std::optional<std::string> SectionName(const std::string& strLine)
{
    const std::string strTrimmed = Trim(strLine);
    if (strTrimmed.empty() || strTrimmed[0] != '[')
        return std::nullopt;
    // Text after the bracket is ignored and a missing bracket is tolerated: "[ Main ] x" and
    // "[Main" both give "Main".
    const std::size_t nClose = strTrimmed.find(']');
    return Trim(strTrimmed.substr(1, nClose == std::string::npos ? std::string::npos : nClose - 1));
}

// The key of a key line (the text before '=', or the whole line without one).
std::string KeyName(const std::string& strLine)
{
    return Trim(strLine.substr(0, strLine.find('=')));
}

struct CKeyPlace {
    std::size_t m_nSection = SIZE_MAX; // header line of the section, SIZE_MAX when absent
    std::size_t m_nKey = SIZE_MAX;     // the key's line, SIZE_MAX when absent
    std::size_t m_nLastEntry = SIZE_MAX; // last non-blank line of the section
};

// Finds the first section of that name and the first matching key in it, both without regard to
// case. The scan goes on past the key to the section's end, because the last entry is needed as
// the place for a new key.
CKeyPlace FindKey(const std::vector<CProfileLine>& lines, const std::string& strSection,
                  const std::string& strKey)
{
    CKeyPlace place;
    bool bInSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = SectionName(lines[i].m_strText)) {
            if (place.m_nSection != SIZE_MAX && bInSection)
                break; // the first section of that name is the one used
            bInSection = EqualNoCase(*name, strSection);
            if (bInSection) {
                // The header counts as the last entry at first, so a key added to an empty section
                // lands right below it.
                place.m_nSection = i;
                place.m_nLastEntry = i;
            }
            continue;
        }
        if (!bInSection || Trim(lines[i].m_strText).empty())
            continue;
        place.m_nLastEntry = i;
        if (place.m_nKey == SIZE_MAX && EqualNoCase(KeyName(lines[i].m_strText), strKey))
            place.m_nKey = i;
    }
    return place;
}

// Strips one pair of matching quotes. A lone quote character or an unmatched pair stays as it is.
std::string Unquote(const std::string& strValue)
{
    if (strValue.size() >= 2 && (strValue.front() == '"' || strValue.front() == '\'') &&
        strValue.back() == strValue.front())
        return strValue.substr(1, strValue.size() - 2);
    return strValue;
}

// Writes a temporary file beside the target and renames it over the target, so a failed write
// leaves the old contents in place. The same directory keeps the rename within one file system.
bool WriteAtomically(const std::string& strFile, const std::vector<CProfileLine>& lines)
{
    namespace fs = std::filesystem;
    std::random_device random;
    const fs::path target(strFile);
    fs::path temp = target;
    temp += ".new" + std::to_string(random() % 1000000);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        for (const CProfileLine& line : lines)
            out << line.m_strText << line.m_strEol;
        // Flushing brings buffered write errors, such as a full disk, to light before the target
        // is replaced.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            fs::remove(temp, ignored);
            return false;
        }
    }
    std::error_code error;
    // The rename puts a new file in the old one's place, so the existing permissions are copied to
    // it first.
    const fs::file_status status = fs::status(target, error);
    if (!error && fs::exists(status))
        fs::permissions(temp, status.permissions(), error);
    fs::rename(temp, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }
    return true;
}

} // namespace

// The default is returned only when the key is absent. A key with nothing after '=', or with no
// '=' at all, gives an empty string.
std::string ProfileGetString(const std::string& strSection, const std::string& strKey,
                             const std::string& strDefault, const std::string& strFile)
{
    const std::vector<CProfileLine> lines = ReadLines(strFile);
    const CKeyPlace place = FindKey(lines, strSection, strKey);
    if (place.m_nKey == SIZE_MAX)
        return strDefault;
    const std::string& strLine = lines[place.m_nKey].m_strText;
    const std::size_t nEquals = strLine.find('=');
    if (nEquals == std::string::npos)
        return {};
    // Trimming comes before unquoting, so blanks inside the quotes survive: = " a " gives a value
    // with both its blanks.
    return Unquote(Trim(strLine.substr(nEquals + 1)));
}

// An absent or empty value gives the default, but text that doesn't start with a number gives 0.
// Parsing stops at the first character that is no digit of the base, so "12abc" gives 12.
int ProfileGetInt(const std::string& strSection, const std::string& strKey, int nDefault,
                  const std::string& strFile)
{
    const std::string strValue = ProfileGetString(strSection, strKey, {}, strFile);
    if (strValue.empty())
        return nDefault;

    // Blanks can still lead here when the value was quoted.
    std::size_t i = 0;
    while (i < strValue.size() && IsBlank(strValue[i]))
        ++i;
    bool bNegative = false;
    if (i < strValue.size() && (strValue[i] == '+' || strValue[i] == '-'))
        bNegative = strValue[i++] == '-';
    unsigned nBase = 10;
    // A leading zero alone doesn't change the base: "010" is 10, while "0x10" is 16 and "0b10" is
    // 2.
    if (i + 1 < strValue.size() && strValue[i] == '0') {
        const char cPrefix = strValue[i + 1];
        if (cPrefix == 'x' || cPrefix == 'X')
            nBase = 16;
        else if (cPrefix == 'o' || cPrefix == 'O')
            nBase = 8;
        else if (cPrefix == 'b' || cPrefix == 'B')
            nBase = 2;
        if (nBase != 10)
            i += 2;
    }
    std::uint32_t nValue = 0; // wraps at 32 bits, as the platform's conversion does
    for (; i < strValue.size(); ++i) {
        const char c = strValue[i];
        unsigned nDigit;
        if (c >= '0' && c <= '9')
            nDigit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            nDigit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            nDigit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        if (nDigit >= nBase)
            break;
        nValue = nValue * nBase + nDigit;
    }
    // Negating as unsigned avoids signed overflow: "-5" becomes 4294967291, which the cast turns
    // into -5.
    if (bNegative)
        nValue = 0u - nValue;
    return static_cast<int>(nValue);
}

bool ProfileWriteString(const std::string& strSection, const std::string& strKey,
                        const std::string& strValue, const std::string& strFile)
{
    // A line break in the value would split the entry and could start another key or section.
    if (strValue.find_first_of("\r\n") != std::string::npos)
        return false;
    std::vector<CProfileLine> lines = ReadLines(strFile);
    // New lines take the line end of the file's first line, or LF when there is none to copy.
    const std::string strEol = lines.empty() || lines.front().m_strEol.empty()
                                   ? std::string("\n")
                                   : lines.front().m_strEol;
    const CKeyPlace place = FindKey(lines, strSection, strKey);
    if (place.m_nKey != SIZE_MAX) {
        // Keep the key's spelling as the file has it.
        CProfileLine& line = lines[place.m_nKey];
        line.m_strText = KeyName(line.m_strText) + "=" + strValue;
        if (line.m_strEol.empty())
            line.m_strEol = strEol;
    } else {
        // Without this, the added text would run on from an unterminated last line.
        if (!lines.empty() && lines.back().m_strEol.empty())
            lines.back().m_strEol = strEol;
        const CProfileLine entry{strKey + "=" + strValue, strEol};
        if (place.m_nSection != SIZE_MAX) {
            // Inserting after the last non-blank line keeps the blank lines before the next
            // header. With "[A]", "x=1", "", "[B]" the last entry is 1, so the new key goes in at
            // index 2.
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.m_nLastEntry + 1), entry);
        } else {
            // Sets a new section off with one blank line, unless the file is empty or already ends
            // in a blank one.
            if (!lines.empty() && !Trim(lines.back().m_strText).empty())
                lines.push_back({"", strEol});
            lines.push_back({"[" + strSection + "]", strEol});
            lines.push_back(entry);
        }
    }
    return WriteAtomically(strFile, lines);
}

// Uses the overload that doesn't throw: a path that can't be checked counts as not existing.
bool ProfileExists(const std::string& strFile)
{
    std::error_code ignored;
    return std::filesystem::exists(strFile, ignored);
}

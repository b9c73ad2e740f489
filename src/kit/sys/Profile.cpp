#include "kit/sys/Profile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "kit/sys/ProfileFile.h"

namespace {

// A UTF-8 byte-order mark some editors put at the start: not part of the first line, and kept
// when the file is written again.
constexpr std::string_view BOM = "\xEF\xBB\xBF";

// One line of the file's text, as offsets: its text [m_nBegin, m_nTextEnd), then its line end
// ("\r\n", "\n", or nothing for a last line without one) up to m_nEnd. Lines are looked at
// in place, so a profile of many megabytes is read without copying it line by line.
struct CLine {
    std::size_t m_nBegin = 0;
    std::size_t m_nTextEnd = 0;
    std::size_t m_nEnd = 0;
};

// Where the text starts: past a byte-order mark.
std::size_t TextStart(std::string_view content)
{
    return content.substr(0, BOM.size()) == BOM ? BOM.size() : 0;
}

// The line that starts at nPos.
CLine LineAt(std::string_view content, std::size_t nPos)
{
    CLine line;
    line.m_nBegin = nPos;
    const std::size_t nLf = content.find('\n', nPos);
    if (nLf == std::string_view::npos) {
        line.m_nTextEnd = line.m_nEnd = content.size();
        return line;
    }
    line.m_nEnd = nLf + 1;
    line.m_nTextEnd = nLf > nPos && content[nLf - 1] == '\r' ? nLf - 1 : nLf;
    return line;
}

std::string_view TextOf(std::string_view content, const CLine& line)
{
    return content.substr(line.m_nBegin, line.m_nTextEnd - line.m_nBegin);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view str)
{
    while (!str.empty() && IsBlank(str.front()))
        str.remove_prefix(1);
    while (!str.empty() && IsBlank(str.back()))
        str.remove_suffix(1);
    return str;
}

bool EqualNoCase(std::string_view a, std::string_view b)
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

// The name of a section header line, or nothing when the line is no header.
std::optional<std::string_view> SectionName(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] != '[')
        return std::nullopt;
    const std::size_t nClose = trimmed.find(']');
    return Trim(trimmed.substr(1, nClose == std::string_view::npos ? std::string_view::npos : nClose - 1));
}

// The key of a key line (the text before '=', or the whole line without one).
std::string_view KeyName(std::string_view line)
{
    return Trim(line.substr(0, line.find('=')));
}

struct CKeyPlace {
    bool m_bSection = false;   // the section is there
    std::optional<CLine> m_key; // the key's line
    CLine m_lastEntry;         // last non-blank line of the section (its header when none)
};

CKeyPlace FindKey(std::string_view content, std::string_view section, std::string_view key)
{
    CKeyPlace place;
    bool bInSection = false;
    for (std::size_t nPos = TextStart(content); nPos < content.size();) {
        const CLine line = LineAt(content, nPos);
        nPos = line.m_nEnd;
        const std::string_view text = TextOf(content, line);
        if (const auto name = SectionName(text)) {
            if (place.m_bSection && bInSection)
                break; // the first section of that name is the one used
            bInSection = EqualNoCase(*name, section);
            if (bInSection) {
                place.m_bSection = true;
                place.m_lastEntry = line;
            }
            continue;
        }
        if (!bInSection || Trim(text).empty())
            continue;
        place.m_lastEntry = line;
        if (!place.m_key && EqualNoCase(KeyName(text), key))
            place.m_key = line;
    }
    return place;
}

std::string_view Unquote(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The line end new lines get: the first line's, else LF.
std::string LineEnd(std::string_view content)
{
    const CLine first = LineAt(content, TextStart(content));
    return first.m_nEnd > first.m_nTextEnd ? std::string(content.substr(first.m_nTextEnd, first.m_nEnd - first.m_nTextEnd))
                                           : std::string("\n");
}

// Sets one key in the file's text, as ProfileWriteString describes.
void SetKey(std::string& strContent, const std::string& strSection, const std::string& strKey,
            const std::string& strValue, const std::string& strEol)
{
    CKeyPlace place = FindKey(strContent, strSection, strKey);
    if (place.m_key) {
        // Keep the key's spelling as the file has it, and the line's own end.
        const CLine line = *place.m_key;
        const std::string_view eol = std::string_view(strContent).substr(line.m_nTextEnd, line.m_nEnd - line.m_nTextEnd);
        const std::string strLine = std::string(KeyName(TextOf(strContent, line))) + "=" + strValue +
                                    (eol.empty() ? strEol : std::string(eol));
        strContent.replace(line.m_nBegin, line.m_nEnd - line.m_nBegin, strLine);
        return;
    }
    const std::size_t nStart = TextStart(strContent);
    // A last line without a line end gets one before anything follows it.
    if (strContent.size() > nStart && strContent.back() != '\n') {
        strContent += strEol;
        place = FindKey(strContent, strSection, strKey);
    }
    const std::string strEntry = strKey + "=" + strValue + strEol;
    if (place.m_bSection) {
        strContent.insert(place.m_lastEntry.m_nEnd, strEntry);
        return;
    }
    if (strContent.size() > nStart) {
        // The last line: from after the line end before the final one.
        const std::size_t nPrevLf = strContent.size() >= 2 ? strContent.rfind('\n', strContent.size() - 2) : std::string::npos;
        const std::size_t nLast = nPrevLf == std::string::npos || nPrevLf < nStart ? nStart : nPrevLf + 1;
        if (!Trim(TextOf(strContent, LineAt(strContent, nLast))).empty())
            strContent += strEol;
    }
    strContent += "[" + strSection + "]" + strEol + strEntry;
}

} // namespace

std::string ProfileGetString(const std::string& strSection, const std::string& strKey,
                             const std::string& strDefault, const std::string& strFile)
{
    std::string strContent;
    if (!ReadProfileFile(strFile, strContent))
        return strDefault; // a missing or unreadable file reads as empty
    const CKeyPlace place = FindKey(strContent, strSection, strKey);
    if (!place.m_key)
        return strDefault;
    const std::string_view line = TextOf(strContent, *place.m_key);
    const std::size_t nEquals = line.find('=');
    if (nEquals == std::string_view::npos)
        return {};
    return std::string(Unquote(Trim(line.substr(nEquals + 1))));
}

int ProfileGetInt(const std::string& strSection, const std::string& strKey, int nDefault,
                  const std::string& strFile)
{
    const std::string strValue = ProfileGetString(strSection, strKey, {}, strFile);
    if (strValue.empty())
        return nDefault;

    std::size_t i = 0;
    while (i < strValue.size() && IsBlank(strValue[i]))
        ++i;
    bool bNegative = false;
    if (i < strValue.size() && (strValue[i] == '+' || strValue[i] == '-'))
        bNegative = strValue[i++] == '-';
    unsigned nBase = 10;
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
    if (bNegative)
        nValue = 0u - nValue;
    return static_cast<int>(nValue);
}

bool ProfileWriteString(const std::string& strSection, const std::string& strKey,
                        const std::string& strValue, const std::string& strFile)
{
    return ProfileWriteSection(strSection, {{strKey, strValue}}, strFile);
}

bool ProfileWriteSection(const std::string& strSection, const std::vector<CProfileEntry>& entries,
                         const std::string& strFile)
{
    for (const CProfileEntry& entry : entries) {
        if (entry.second.find_first_of("\r\n") != std::string::npos)
            return false;
    }
    std::string strContent;
    ReadProfileFile(strFile, strContent); // a missing file is created
    const std::string strEol = LineEnd(strContent);
    for (const auto& [strKey, strValue] : entries)
        SetKey(strContent, strSection, strKey, strValue, strEol);
    return ReplaceProfileFile(strFile, strContent);
}

bool ProfileExists(const std::string& strFile)
{
    std::error_code ignored;
    return std::filesystem::exists(strFile, ignored);
}

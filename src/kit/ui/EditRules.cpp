/*
 * Stateless filters for edit box text, one cutting a whole text, the other judging one character.
 */
#include "kit/ui/EditRules.h"

#include "kit/ui/WinDefs.h"

std::string FirstLine(std::string_view strText)
{
    // The length 3 keeps the NUL in the set; without a match, npos makes substr take everything.
    const std::size_t nEnd = strText.find_first_of(std::string_view("\r\n\0", 3));
    return std::string(strText.substr(0, nEnd));
}

bool AcceptsTypedChar(std::uint32_t dwStyle, char ch)
{
    if (dwStyle & ES_READONLY)
        return false;
    if (dwStyle & ES_NUMBER)
        return ch >= '0' && ch <= '9';
    if (!(dwStyle & ES_MULTILINE) && (ch == '\r' || ch == '\n' || ch == '\0'))
        return false;
    return true;
}

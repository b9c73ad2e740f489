/*
 * Copies text for display on a terminal, taking one whole UTF-8 sequence or one single byte per
 * pass and escaping what the terminal might act on.
 */
#include "kestrum/TerminalText.h"

#include <cstdio>

#include "kit/sys/ServerText.h"

namespace {

void AppendEscaped(std::string& strOut, unsigned char c)
{
    char szEscape[8];
    std::snprintf(szEscape, sizeof szEscape, "\\x%02x", c);
    strOut += szEscape;
}

} // namespace

std::string EscapeForTerminal(std::string_view text)
{
    std::string strOut;
    strOut.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t nLength = Utf8SequenceLength(text, i);
        // NOTE: U+0080 to U+009F are the C1 controls; a terminal may act on them as on ESC [.
        const bool bC1 = nLength == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (nLength > 1 && !bC1) {
            strOut.append(text, i, nLength);
            i += nLength;
            continue;
        }
        // Both bytes are escaped, so C2 9B is shown as \xc2\x9b.
        if (bC1) {
            AppendEscaped(strOut, c);
            AppendEscaped(strOut, static_cast<unsigned char>(text[i + 1]));
            i += 2;
            continue;
        }
        // Only one byte is consumed here, so decoding starts afresh right after a malformed one.
        ++i;
        // Doubling keeps a literal \x1b in the text distinct from an escaped 0x1B byte.
        if (c == '\\')
            strOut += "\\\\";
        else if (c < 0x20 || c >= 0x7F)
            AppendEscaped(strOut, c);
        else
            strOut += static_cast<char>(c);
    }
    return strOut;
}

/*
 * Builds a row's link, its clipboard line and the message texts as plain strings, keeping no state
 * between calls. A link is joined from scheme, host, port and group, and bytes that may not stand
 * there are percent-encoded straight from the server's bytes. Clipboard text is converted to UTF-8
 * first and its separators flattened after that, so a row stays on one line.
 */
#include "kestrum/RowCommands.h"

#include "kit/sys/ServerText.h"

namespace {

// RFC 5538's group-char: what a link's group may hold as it is.
bool IsGroupChar(unsigned char by)
{
    return (by >= 'A' && by <= 'Z') || (by >= 'a' && by <= 'z') || (by >= '0' && by <= '9') || by == '+' ||
           by == '-' || by == '.' || by == '_';
}

void AppendEscaped(std::string& strOut, unsigned char by)
{
    // Two uppercase digits, high half first: 0xE9 becomes %E9. The unsigned type keeps both
    // indexes within 0 to 15.
    static const char HEX[] = "0123456789ABCDEF";
    strOut += '%';
    strOut += HEX[by >> 4];
    strOut += HEX[by & 0xF];
}

// The host part: a name as it is, but for bytes no host name may hold; an IPv6 address (it
// holds colons) in brackets, its zone's '%' escaped (RFC 6874).
std::string HostPart(const std::string& strServer)
{
    // An address already in brackets is not wrapped again. front() is reached only once a colon
    // was found, so the name is not empty there. fe80::1%eth0 becomes [fe80::1%25eth0].
    const bool bIpv6 = strServer.find(':') != std::string::npos && strServer.front() != '[';
    std::string strHost = bIpv6 ? "[" : "";
    for (const char ch : strServer) {
        const auto by = static_cast<unsigned char>(ch);
        const bool bPlain = (by >= 'A' && by <= 'Z') || (by >= 'a' && by <= 'z') || (by >= '0' && by <= '9') ||
                            ch == '-' || ch == '.' || ch == '_' || ch == '~' || ch == ':' || ch == '[' || ch == ']';
        if (bPlain)
            strHost += ch;
        else
            AppendEscaped(strHost, by);
    }
    if (bIpv6)
        strHost += ']';
    return strHost;
}

void AppendShown(std::string& strOut, std::string_view text, bool bFlatten)
{
    const std::string strText = ShownUtf8(text);
    // Replacing single bytes cannot damage a multi-byte character: its UTF-8 bytes are all 0x80 or
    // above.
    for (const char ch : strText)
        strOut += bFlatten && (ch == '\t' || ch == '\r' || ch == '\n') ? ' ' : ch;
}

} // namespace

std::string NewsUrl(const CNewsServer& server, std::string_view group)
{
    const bool bTls = server.m_eSecurity != ESecurity::None;
    std::string strUrl = bTls ? "snews://" : "news://";
    if (!server.m_strServer.empty())
        strUrl += HostPart(server.m_strServer);
    // The port left out depends on the scheme: 563 is dropped with TLS but written as :563 without
    // it.
    if (server.m_nPort != (bTls ? 563 : 119))
        strUrl += ":" + std::to_string(server.m_nPort);
    strUrl += '/';
    for (const char ch : group) {
        const auto by = static_cast<unsigned char>(ch);
        if (IsGroupChar(by))
            strUrl += ch;
        else
            AppendEscaped(strUrl, by);
    }
    return strUrl;
}

std::string ShownUtf8(std::string_view serverText)
{
    return ServerTextEncoding(serverText) == ETextEncoding::Utf8 ? std::string(serverText)
                                                                  : Utf8FromCp1252(serverText);
}

std::string RowLine(std::string_view name, std::string_view count, std::string_view description, bool bDescribed)
{
    std::string strLine;
    AppendShown(strLine, name, true);
    strLine += '\t';
    strLine += count;
    // An empty description still gets its TAB, so described rows keep three columns.
    if (bDescribed) {
        strLine += '\t';
        AppendShown(strLine, description, true);
    }
    strLine += '\n';
    return strLine;
}

std::string NoNewsreaderText(const std::string& strUrl)
{
    const std::string strScheme = strUrl.substr(0, strUrl.find(':'));
    return "No program is set up to open " + strScheme + ": links (a newsreader). The group's link, to copy:\r\n\r\n" +
           strUrl;
}

std::string NewsreaderFailedText(const std::string& strUrl)
{
    return "The newsreader could not be started. The group's link, to copy:\r\n\r\n" + strUrl;
}

std::string SaveFailedText(const std::string& strPath)
{
    return "The file could not be written:\r\n\r\n" + strPath;
}

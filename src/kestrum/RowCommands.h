#pragma once
#include <string>
#include <string_view>

#include "nntp/Session.h"

// What the result list's commands make of its rows: a group's link for the newsreader, the
// rows' text for the clipboard, and the texts of the context menu and its messages.

// The news server the rows came from, as a link names it.
struct CNewsServer {
    std::string m_strServer;
    int m_nPort = 119;
    ESecurity m_eSecurity = ESecurity::None;
};

// The group's link (RFC 5538): news://SERVER:PORT/GROUP, or with TLS (either way of it)
// snews://SERVER:PORT/GROUP; ":PORT" left out at the scheme's own port (119, 563). An IPv6
// address goes in brackets. The group's bytes other than letters, digits and "+-._" are
// percent-encoded, so the link is plain ASCII whatever the server's encoding.
std::string NewsUrl(const CNewsServer& server, std::string_view group);

// A text from the server as the list shows it, in UTF-8: well-formed UTF-8 as it is, anything
// else read as Windows-1252 (kit/sys/ServerText.h).
std::string ShownUtf8(std::string_view serverText);

// One row as a line of the clipboard: NAME TAB COUNT, and TAB DESCRIPTION when bDescribed
// (its TABs, CRs and LFs as spaces), then LF; the texts as ShownUtf8 gives them.
std::string RowLine(std::string_view name, std::string_view count, std::string_view description, bool bDescribed);

// The menu's entries (Windows-1252: 0x85 is the ellipsis).
inline constexpr const char* MENU_OPEN = "&Open in newsreader";
inline constexpr const char* MENU_COPY = "&Copy";
inline constexpr const char* MENU_COPY_LINK = "Copy &link";
inline constexpr const char* MENU_SELECT_ALL = "Select &all";
inline constexpr const char* MENU_SAVE_AS = "&Save as\x85";

// The message when nothing opens the link's scheme: says so and gives the link to copy.
std::string NoNewsreaderText(const std::string& strUrl);

// The message when the newsreader could not be started.
std::string NewsreaderFailedText(const std::string& strUrl);

// The file dialog of "Save as": its title, its filter (CBackend::ChooseFile), the name it
// suggests, and the message when the file cannot be written.
inline constexpr const char* SAVE_TITLE = "Save the groups as CSV";
inline constexpr const char* SAVE_FILTER = "CSV files (*.csv)|*.csv|All files (*.*)|*.*|";
inline constexpr const char* SAVE_SUGGESTED = "groups.csv";
std::string SaveFailedText(const std::string& strPath);

#include "kestrum/Resources.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "kestrum/Resource.h"

namespace {

// Styles every control has: a visible child of its dialog.
constexpr std::uint32_t CHILD = WS_CHILD | WS_VISIBLE;
constexpr std::uint32_t READONLY_BOX = CHILD | ES_READONLY | ES_AUTOHSCROLL | WS_BORDER;
constexpr std::uint32_t DIALOG_FRAME = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr int DEFAULT_CHARSET = 1;

using B = CControlTemplate;
constexpr EControlClass BUTTON = EControlClass::Button;
constexpr EControlClass EDIT = EControlClass::Edit;
constexpr EControlClass STATIC = EControlClass::Static;
constexpr EControlClass LISTVIEW = EControlClass::ListView;

// Template 100: the About box.
constexpr CControlTemplate s_aboutControls[] = {
    B{STATIC, IDC_STATIC, "", 19, 17, 18, 20, CHILD | SS_ICON, IDR_MAINFRAME},
    B{STATIC, IDC_STATIC, "Kestrum, Version 1.0", 48, 21, 119, 8, CHILD | SS_LEFT | SS_NOPREFIX | WS_GROUP},
    B{BUTTON, IDOK, "OK", 178, 7, 32, 14, CHILD | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
};

// Template 102: the main dialog. Template order is tab order: only the search box, the list
// of results, the check box below the search box, "&About", "&Setup", "&Connect" and the
// filter box are tab stops; there is no default button and no IDOK control. The check box
// came later: the list moved down to make room for it, keeping its bottom edge. The list
// follows the search box so that Tab goes from the search straight to its results. Each edit
// box and the list come right after the static text that labels them (the group box between
// "Answer:" and its box is passed over): that is where screen readers look for a control's
// name. The filter's row came last, below the list. The window can be resized
// (WS_THICKFRAME); this size is its smallest.
constexpr CControlTemplate s_mainControls[] = {
    B{BUTTON, IDCANCEL, "Cl&ose", 282, 15, 43, 14, CHILD | BS_PUSHBUTTON},
    B{STATIC, IDC_STATIC, "Error:", 117, 25, 18, 8, CHILD | SS_LEFT},
    B{EDIT, IDC_ERROR, "", 148, 22, 40, 14, READONLY_BOX},
    B{STATIC, IDC_STATIC, "Status:", 35, 25, 23, 8, CHILD | SS_LEFT},
    B{EDIT, IDC_STATUS, "", 68, 22, 40, 14, READONLY_BOX},
    B{STATIC, IDC_STATIC, "Answer:", 35, 44, 26, 8, CHILD | SS_LEFT},
    B{BUTTON, IDC_STATIC, "Connect", 20, 9, 252, 52, CHILD | BS_GROUPBOX},
    B{EDIT, IDC_ANSWER, "", 68, 41, 194, 14, READONLY_BOX},
    B{STATIC, IDC_STATIC, "Enter Group(s):", 23, 70, 48, 8, CHILD | SS_LEFT},
    B{EDIT, IDC_GROUPS, "", 82, 68, 145, 14, CHILD | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    B{BUTTON, IDC_FIND, "&Find", 233, 68, 30, 14, CHILD | BS_PUSHBUTTON},
    // The list's name for screen readers: an invisible label right before it (else the
    // search box's label would be found for it too).
    B{STATIC, IDC_STATIC, "Groups found:", 21, 86, 56, 8, WS_CHILD | SS_LEFT},
    B{LISTVIEW, IDC_LIST, "", 21, 97, 304, 128, CHILD | LVS_REPORT | WS_BORDER | WS_TABSTOP},
    B{BUTTON, IDC_IN_DESCRIPTIONS, "Search in &descriptions too", 82, 84, 145, 10,
      CHILD | BS_AUTOCHECKBOX | WS_TABSTOP},
    B{BUTTON, IDC_ABOUT, "&About", 282, 33, 43, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    B{BUTTON, IDC_SETUP, "&Setup", 282, 51, 43, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    B{BUTTON, IDC_CONNECT, "&Connect", 282, 69, 43, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    B{STATIC, IDC_FILTER_LABEL, "Fi&lter:", 21, 232, 24, 8, CHILD | SS_LEFT},
    B{EDIT, IDC_FILTER, "", 48, 229, 177, 14, CHILD | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    B{STATIC, IDC_FILTER_COUNT, "", 230, 232, 95, 8, CHILD | SS_RIGHT | SS_NOPREFIX},
};

// Template 129: the Setup dialog. The time-out box comes before the port box in tab order
// although the port box sits above it. OK and Cancel stay first in tab order but sit at the
// bottom right, below everything else, where dialogs put them.
constexpr CControlTemplate s_setupControls[] = {
    B{BUTTON, IDOK, "OK", 95, 186, 50, 14, CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP},
    B{BUTTON, IDCANCEL, "Cancel", 149, 186, 50, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    B{STATIC, IDC_STATIC, "Newsserver:", 18, 23, 40, 8, CHILD | SS_LEFT},
    B{EDIT, IDC_SERVER, "", 73, 19, 107, 14, CHILD | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    B{STATIC, IDC_STATIC, "Timeout in Milliseconds:", 19, 53, 76, 8, CHILD | SS_LEFT},
    B{EDIT, IDC_TIMEOUT, "", 140, 50, 40, 14, CHILD | ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    B{STATIC, IDC_STATIC, "Port:", 20, 38, 16, 8, CHILD | SS_LEFT},
    B{EDIT, IDC_PORT, "", 140, 34, 40, 14, CHILD | ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    B{BUTTON, IDC_FAST, "Server knows \"list counts\" command (much faster)", 19, 70, 175, 10,
      CHILD | BS_AUTOCHECKBOX | WS_TABSTOP},
    B{STATIC, IDC_STATIC, "Note: if unchecked, results will be estimated", 31, 82, 139, 8, CHILD | SS_LEFT},
    // Added later, below the older controls, in a frame of their own: the connection's
    // protection (one radio group, a single tab stop), the login name, plain-text logins,
    // the CA file.
    B{BUTTON, IDC_STATIC, "Connection", 7, 100, 192, 80, CHILD | BS_GROUPBOX},
    B{STATIC, IDC_STATIC, "Security:", 14, 114, 40, 8, CHILD | SS_LEFT},
    B{BUTTON, IDC_SECURITY_NONE, "&None", 73, 113, 36, 10, CHILD | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    B{BUTTON, IDC_SECURITY_TLS, "&TLS", 111, 113, 28, 10, CHILD | BS_AUTORADIOBUTTON},
    B{BUTTON, IDC_SECURITY_STARTTLS, "&STARTTLS", 141, 113, 52, 10, CHILD | BS_AUTORADIOBUTTON},
    B{STATIC, IDC_STATIC, "&User:", 14, 131, 40, 8, CHILD | SS_LEFT | WS_GROUP},
    B{EDIT, IDC_USER, "", 73, 128, 107, 14, CHILD | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    B{BUTTON, IDC_PLAIN_LOGIN, "&Allow login without TLS", 14, 145, 175, 10,
      CHILD | BS_AUTOCHECKBOX | WS_TABSTOP},
    // A private CA's certificate (PEM) to trust; the room to the box's right is for a
    // "B&rowse..." button (148, 159, 44 x 14).
    B{STATIC, IDC_STATIC, "CA &file:", 14, 162, 40, 8, CHILD | SS_LEFT | WS_GROUP},
    B{EDIT, IDC_CAFILE, "", 73, 159, 71, 14, CHILD | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    B{BUTTON, IDC_CAFILE_BROWSE, "B&rowse...", 148, 159, 44, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
};

// Template 130: the password dialog, asked when the server wants a login. The password box
// shows dots; the focus starts in it.
constexpr CControlTemplate s_passwordControls[] = {
    B{STATIC, IDC_STATIC, "Server:", 7, 9, 40, 8, CHILD | SS_LEFT},
    B{STATIC, IDC_PASSWORD_SERVER, "", 50, 9, 143, 8, CHILD | SS_LEFT | SS_NOPREFIX},
    B{STATIC, IDC_STATIC, "User:", 7, 21, 40, 8, CHILD | SS_LEFT},
    B{STATIC, IDC_PASSWORD_USER, "", 50, 21, 143, 8, CHILD | SS_LEFT | SS_NOPREFIX},
    B{STATIC, IDC_STATIC, "&Password:", 7, 38, 40, 8, CHILD | SS_LEFT},
    B{EDIT, IDC_PASSWORD, "", 50, 35, 143, 14,
      CHILD | ES_LEFT | ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    B{BUTTON, IDC_KEEP_PASSWORD, "&Remember in the password store", 50, 54, 143, 10,
      CHILD | BS_AUTOCHECKBOX | WS_TABSTOP},
    B{BUTTON, IDOK, "OK", 89, 74, 50, 14, CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP},
    B{BUTTON, IDCANCEL, "Cancel", 143, 74, 50, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
};

constexpr CDialogTemplate s_templates[] = {
    {IDD_ABOUTBOX, "About Kestrum", 0, 0, 217, 90, DIALOG_FRAME, 0, "MS Sans Serif", 8, 0, false,
     DEFAULT_CHARSET, s_aboutControls},
    {IDD_KESTRUM_DIALOG, "Kestrum", 0, 0, 339, 262, DIALOG_FRAME | WS_THICKFRAME | WS_VISIBLE, WS_EX_APPWINDOW,
     "MS Sans Serif", 8, 0, false, DEFAULT_CHARSET, s_mainControls},
    {IDD_SETUP, "Setup", 0, 0, 206, 207, DIALOG_FRAME, 0, "MS Sans Serif", 8, 0, false,
     DEFAULT_CHARSET, s_setupControls},
    {IDD_PASSWORD, "Login", 0, 0, 200, 95, DIALOG_FRAME, 0, "MS Sans Serif", 8, 0, false,
     DEFAULT_CHARSET, s_passwordControls},
};

// Texts are Windows-1252: "\xFC" is the u with diaeresis.
constexpr CStringResource s_strings[] = {
    {IDS_ABOUTBOX, "Inf&o \xFC" "ber Kestrum..."},
    {IDS_SOCKETS_INIT_FAILED, "Fehler beim Initialisieren der Windows-Sockets."},
};

// Icon 128: a folded newspaper with a bird's wing across it, 32 x 32.
constexpr std::string_view s_iconArt[32] = {
    "................................",
    "................................",
    "...########################.....",
    "...#wwwwwwwwwwwwwwwwwwwwwww#k...",
    "...#wKKKKKKKKKKKKKKKKKKKKKw#k...",
    "...#wKKKKKKKKKKKKKKKKKKKKKw#k...",
    "...#wwwwwwwwwwwwwwwwwwwwwww#k...",
    "...#wgggggggww.ggggggggggww#k...",
    "...#wwwwwwwwwwwwwwwwwwwwwww#k...",
    "...#wggggggwwwwggggggggggww#k...",
    "...#wwwwwwwwwwwwwwwwwwwwwww#k...",
    "...#wgggggbbbbbbbggggggggww#k...",
    "...#wwwwbbbbbbbbbbbwwwwwwww#k...",
    "...#wggbbbbbbbbbbbbbbgggggw#k...",
    "...#wwbbbbbbbbbbbbbbbbbwwww#k...",
    "...#wwwwwwwwbbbbbbbbbbbbbww#k...",
    "...#wgggggggggggbbbbbbbbbbw#k...",
    "...#wwwwwwwwwwwwwwwbbbbbbbw#k...",
    "...#wggggggggggggggggbbbbbw#k...",
    "...#wwwwwwwwwwwwwwwwwwwbbbw#k...",
    "...#wgggggggggwwwgggggggggw#k...",
    "...#wwwwwwwwwwwwwwwwwwwwwww#k...",
    "...#wggggggwwwwggggggggggww#k...",
    "...#wwwwwwwwwwwwwwwwwwwwwww#k...",
    "...#wgggggggggggggwwggggggw#k...",
    "...#wwwwwwwwwwwwwwwwwwwwwww#k...",
    "...#wggggggggggwwwwgggggggw#k...",
    "...#wwwwwwwwwwwwwwwwwwwwwww#k...",
    "...########################k....",
    "....kkkkkkkkkkkkkkkkkkkkkkkk....",
    "................................",
    "................................",
};

constexpr std::uint32_t IconColour(char ch)
{
    switch (ch) {
    case '#': return 0xFF202020; // outline
    case 'w': return 0xFFFFFFFF; // paper
    case 'K': return 0xFF000000; // masthead
    case 'g': return 0xFF909090; // lines of print
    case 'b': return 0xFF1F5FBF; // the wing
    case 'k': return 0x80000000; // shadow
    default: return 0x00000000;  // transparent
    }
}

// The same icon drawn for 16 x 16, not reduced from the one above: the paper, the masthead,
// two lines of print and the wing as an arch, each on whole pixels, so it stays sharp.
constexpr std::string_view s_smallIconArt[16] = {
    ".#############..",
    ".#wwwwwwwwwww#k.",
    ".#wKKKKKKKKKw#k.",
    ".#wKKKKKKKKKw#k.",
    ".#wwwwwwwwwww#k.",
    ".#wgggggggggw#k.",
    ".#wwwbbbbwwww#k.",
    ".#wwbbbbbbbww#k.",
    ".#wbbbbbbbbbw#k.",
    ".#wwwwwwbbbbw#k.",
    ".#wgggwwwwbbw#k.",
    ".#wwwwwwwwwww#k.",
    ".#wgggggggggw#k.",
    ".#wwwwwwwwwww#k.",
    ".#############k.",
    "..kkkkkkkkkkkkk.",
};

template <int nSize>
constexpr std::array<std::uint32_t, nSize * nSize> DrawIcon(const std::string_view (&art)[nSize])
{
    std::array<std::uint32_t, nSize * nSize> pixels{};
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x)
            pixels[y * nSize + x] = IconColour(art[y][x]);
    return pixels;
}

constexpr std::array<std::uint32_t, 32 * 32> s_iconPixels = DrawIcon(s_iconArt);
constexpr std::array<std::uint32_t, 16 * 16> s_smallIconPixels = DrawIcon(s_smallIconArt);

// Each image of an icon is an entry with its number, largest first: FindIcon gives the 32 x 32
// one, which the windows show; the .ico file holds them all (win32/MakeIcoFile.cpp).
constexpr CIcon s_icons[] = {
    {IDR_MAINFRAME, 32, 32, s_iconPixels},
    {IDR_MAINFRAME, 16, 16, s_smallIconPixels},
};

constexpr CResourceTable s_resources = {s_templates, s_strings, s_icons};

} // namespace

const CResourceTable& KestrumResources()
{
    return s_resources;
}

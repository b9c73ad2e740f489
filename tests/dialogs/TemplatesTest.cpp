// Every dialog template, control by control, against the program's written design.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "kestrum/Resource.h"
#include "kestrum/Resources.h"

namespace {

// The tests compare style words whole, so a row must name each bit its control has, and nothing
// more. A control that starts hidden, such as "Groups found:", takes WS_CHILD alone instead of
// this.
constexpr std::uint32_t CHILD = WS_CHILD | WS_VISIBLE;
// Leaves out WS_TABSTOP on purpose: the Error, Status and Answer boxes only show results, so Tab
// passes them by.
constexpr std::uint32_t READONLY = CHILD | ES_READONLY | ES_AUTOHSCROLL | WS_BORDER;

// One expected control. The row holds no position of its own: the control test derives it by
// counting the rows since the template number last changed, so a dialog's rows must stand together
// and in the template's order.
struct CControlRow {
    int m_nTemplate;
    const char* m_pszClass;
    int m_nID;
    // The text as the template stores it, with its & marks, so a moved mnemonic fails the
    // comparison too.
    std::string m_strText;
    int m_x, m_y, m_cx, m_cy;
    std::uint32_t m_dwStyle;
};

// In template order, which is also tab order.
const CControlRow s_controls[] = {
    {IDD_KESTRUM_DIALOG, "BUTTON", 2, "Cl&ose", 282, 15, 43, 14, CHILD | BS_PUSHBUTTON},
    {IDD_KESTRUM_DIALOG, "STATIC", -1, "Error:", 117, 25, 18, 8, CHILD | SS_LEFT},
    {IDD_KESTRUM_DIALOG, "EDIT", 1000, "", 148, 22, 40, 14, READONLY},
    {IDD_KESTRUM_DIALOG, "STATIC", -1, "Status:", 35, 25, 23, 8, CHILD | SS_LEFT},
    {IDD_KESTRUM_DIALOG, "EDIT", 1001, "", 68, 22, 40, 14, READONLY},
    {IDD_KESTRUM_DIALOG, "STATIC", -1, "Answer:", 35, 44, 26, 8, CHILD | SS_LEFT},
    {IDD_KESTRUM_DIALOG, "BUTTON", -1, "Connect", 20, 9, 252, 52, CHILD | BS_GROUPBOX},
    {IDD_KESTRUM_DIALOG, "EDIT", 1003, "", 68, 41, 194, 14, READONLY},
    {IDD_KESTRUM_DIALOG, "STATIC", -1, "Enter Group(s):", 23, 70, 48, 8, CHILD | SS_LEFT},
    {IDD_KESTRUM_DIALOG, "EDIT", 1004, "", 82, 68, 145, 14, CHILD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {IDD_KESTRUM_DIALOG, "BUTTON", 1005, "&Find", 233, 68, 30, 14, CHILD | BS_PUSHBUTTON},
    // The results are the tab stop after the search box, named by an invisible label.
    {IDD_KESTRUM_DIALOG, "STATIC", -1, "Groups found:", 21, 86, 56, 8, WS_CHILD | SS_LEFT},
    {IDD_KESTRUM_DIALOG, "SysListView32", 1006, "", 21, 97, 304, 128, CHILD | LVS_REPORT | WS_BORDER | WS_TABSTOP},
    // Added below the search box, in tab order after it; the list moved down for it, keeping
    // its bottom edge.
    {IDD_KESTRUM_DIALOG, "BUTTON", 1021, "Search in &descriptions too", 82, 84, 145, 10,
     CHILD | BS_AUTOCHECKBOX | WS_TABSTOP},
    {IDD_KESTRUM_DIALOG, "BUTTON", 1007, "&About", 282, 33, 43, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDD_KESTRUM_DIALOG, "BUTTON", 1008, "&Setup", 282, 51, 43, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDD_KESTRUM_DIALOG, "BUTTON", 1009, "&Connect", 282, 69, 43, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    // Added below the list, last in tab order: the filter, and how many rows it shows.
    {IDD_KESTRUM_DIALOG, "STATIC", 1026, "Fi&lter:", 21, 232, 24, 8, CHILD | SS_LEFT},
    {IDD_KESTRUM_DIALOG, "EDIT", 1024, "", 48, 229, 177, 14, CHILD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {IDD_KESTRUM_DIALOG, "STATIC", 1025, "", 230, 232, 95, 8, CHILD | SS_RIGHT | SS_NOPREFIX},

    // First in tab order still, but at the bottom right, below the Connection frame.
    {IDD_SETUP, "BUTTON", 1, "OK", 95, 186, 50, 14, CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDD_SETUP, "BUTTON", 2, "Cancel", 149, 186, 50, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},
    {IDD_SETUP, "STATIC", -1, "Newsserver:", 18, 23, 40, 8, CHILD | SS_LEFT},
    {IDD_SETUP, "EDIT", 1008, "", 73, 19, 107, 14, CHILD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {IDD_SETUP, "STATIC", -1, "Timeout in Milliseconds:", 19, 53, 76, 8, CHILD | SS_LEFT},
    {IDD_SETUP, "EDIT", 1009, "", 140, 50, 40, 14, CHILD | ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {IDD_SETUP, "STATIC", -1, "Port:", 20, 38, 16, 8, CHILD | SS_LEFT},
    {IDD_SETUP, "EDIT", 1010, "", 140, 34, 40, 14, CHILD | ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {IDD_SETUP, "BUTTON", 1011, "Server knows \"list counts\" command (much faster)", 19, 70, 175, 10,
     CHILD | BS_AUTOCHECKBOX | WS_TABSTOP},
    {IDD_SETUP, "STATIC", -1, "Note: if unchecked, results will be estimated", 31, 82, 139, 8, CHILD | SS_LEFT},
    // Added below the older controls: the security as one radio group, the user, plain-text
    // logins, the CA file (with room at its right for a button).
    {IDD_SETUP, "BUTTON", -1, "Connection", 7, 100, 192, 80, CHILD | BS_GROUPBOX},
    {IDD_SETUP, "STATIC", -1, "Security:", 14, 114, 40, 8, CHILD | SS_LEFT},
    {IDD_SETUP, "BUTTON", 1012, "&None", 73, 113, 36, 10, CHILD | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {IDD_SETUP, "BUTTON", 1013, "&TLS", 111, 113, 28, 10, CHILD | BS_AUTORADIOBUTTON},
    {IDD_SETUP, "BUTTON", 1014, "&STARTTLS", 141, 113, 52, 10, CHILD | BS_AUTORADIOBUTTON},
    {IDD_SETUP, "STATIC", -1, "&User:", 14, 131, 40, 8, CHILD | SS_LEFT | WS_GROUP},
    {IDD_SETUP, "EDIT", 1015, "", 73, 128, 107, 14, CHILD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {IDD_SETUP, "BUTTON", 1016, "&Allow login without TLS", 14, 145, 175, 10, CHILD | BS_AUTOCHECKBOX | WS_TABSTOP},
    {IDD_SETUP, "STATIC", -1, "CA &file:", 14, 162, 40, 8, CHILD | SS_LEFT | WS_GROUP},
    {IDD_SETUP, "EDIT", 1022, "", 73, 159, 71, 14, CHILD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},

    {IDD_PASSWORD, "STATIC", -1, "Server:", 7, 9, 40, 8, CHILD | SS_LEFT},
    {IDD_PASSWORD, "STATIC", 1017, "", 50, 9, 143, 8, CHILD | SS_LEFT | SS_NOPREFIX},
    {IDD_PASSWORD, "STATIC", -1, "User:", 7, 21, 40, 8, CHILD | SS_LEFT},
    {IDD_PASSWORD, "STATIC", 1018, "", 50, 21, 143, 8, CHILD | SS_LEFT | SS_NOPREFIX},
    {IDD_PASSWORD, "STATIC", -1, "&Password:", 7, 38, 40, 8, CHILD | SS_LEFT},
    {IDD_PASSWORD, "EDIT", 1019, "", 50, 35, 143, 14, CHILD | ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {IDD_PASSWORD, "BUTTON", 1020, "&Remember in the password store", 50, 54, 143, 10,
     CHILD | BS_AUTOCHECKBOX | WS_TABSTOP},
    {IDD_PASSWORD, "BUTTON", 1, "OK", 89, 74, 50, 14, CHILD | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {IDD_PASSWORD, "BUTTON", 2, "Cancel", 143, 74, 50, 14, CHILD | BS_PUSHBUTTON | WS_TABSTOP},

    {IDD_ABOUTBOX, "STATIC", -1, "", 19, 17, 18, 20, CHILD | SS_ICON},
    {IDD_ABOUTBOX, "STATIC", -1, "Kestrum, Version 1.0", 48, 21, 119, 8, CHILD | SS_LEFT | SS_NOPREFIX | WS_GROUP},
    {IDD_ABOUTBOX, "BUTTON", 1, "OK", 178, 7, 32, 14, CHILD | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
};

// One expected dialog. Rows are looked up by m_nID, so unlike the control rows they may stand in
// any order.
struct CDialogRow {
    int m_nID;
    std::string m_strCaption;
    int m_cx, m_cy;
    std::uint32_t m_dwStyle;
    std::uint32_t m_dwExStyle;
    // Counted in the template itself. The control test is led by its own rows and would not notice
    // a control appended after the last of them; this number does change.
    std::size_t m_nControls;
};

// The bits all four dialogs share. DS_SETFONT belongs with the font name and size checked below:
// in a Win32 template it says that a font is given. Only the main dialog adds to this, with a
// sizing frame and WS_VISIBLE.
constexpr std::uint32_t FRAME = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

const CDialogRow s_dialogs[] = {
    {IDD_ABOUTBOX, "About Kestrum", 217, 90, FRAME, 0, 3},
    {IDD_KESTRUM_DIALOG, "Kestrum", 339, 262, FRAME | WS_THICKFRAME | WS_VISIBLE, WS_EX_APPWINDOW, 20},
    {IDD_SETUP, "Setup", 206, 207, FRAME, 0, 21},
    {IDD_PASSWORD, "Login", 200, 95, FRAME, 0, 9},
};

TEST(Templates, EveryDialogHasItsFrameFontAndPlace)
{
    const CResourceTable& resources = KestrumResources();
    // Equal sizes, together with each row's number being found below, leave no room for a template
    // that has no row. A new dialog therefore fails here until it gets one.
    ASSERT_EQ(resources.m_templates.size(), std::size(s_dialogs));
    for (const CDialogRow& row : s_dialogs) {
        SCOPED_TRACE(row.m_nID);
        const CDialogTemplate* pTemplate = resources.FindTemplate(row.m_nID);
        ASSERT_NE(pTemplate, nullptr);
        EXPECT_EQ(pTemplate->m_strCaption, row.m_strCaption);
        EXPECT_EQ(pTemplate->m_x, 0); // the kit centres every dialog
        EXPECT_EQ(pTemplate->m_y, 0);
        EXPECT_EQ(pTemplate->m_cx, row.m_cx);
        EXPECT_EQ(pTemplate->m_cy, row.m_cy);
        EXPECT_EQ(pTemplate->m_dwStyle, row.m_dwStyle);
        EXPECT_EQ(pTemplate->m_dwExStyle, row.m_dwExStyle);
        EXPECT_EQ(pTemplate->m_strFont, "MS Sans Serif");
        EXPECT_EQ(pTemplate->m_nPointSize, 8);
        EXPECT_EQ(pTemplate->m_controls.size(), row.m_nControls);
    }
    // No null check is needed: the main dialog has a row in s_dialogs, and the loop's ASSERT_NE
    // would have ended the test had it been absent. Weight, italic and character set are checked
    // for this dialog only.
    const CDialogTemplate* pMain = resources.FindTemplate(IDD_KESTRUM_DIALOG);
    EXPECT_EQ(pMain->m_nWeight, 0);
    EXPECT_FALSE(pMain->m_bItalic);
    EXPECT_EQ(pMain->m_nCharSet, 1);
}

TEST(Templates, EveryControlHasItsNumberKindTextPlaceAndStyle)
{
    const CResourceTable& resources = KestrumResources();
    int nTemplate = 0;
    std::size_t nIndex = 0;
    for (const CControlRow& row : s_controls) {
        // A new template number starts the count again. The main dialog's 20 rows meet
        // m_controls[0] to [19]; then Setup's first row sets nIndex back to 0, so its "OK" meets
        // m_controls[0]. Rows of one dialog split in two would be compared with its first controls
        // a second time.
        if (row.m_nTemplate != nTemplate) {
            nTemplate = row.m_nTemplate;
            nIndex = 0;
        }
        // Counts from 1 for the reader, while nIndex is still the index of the control about to be
        // read.
        SCOPED_TRACE("template " + std::to_string(nTemplate) + ", control " + std::to_string(nIndex + 1));
        const CDialogTemplate* pTemplate = resources.FindTemplate(nTemplate);
        ASSERT_NE(pTemplate, nullptr);
        // Ends the test when the template has fewer controls than the table has rows for it; going
        // on would read past the end of m_controls.
        ASSERT_LT(nIndex, pTemplate->m_controls.size());
        // The step to the next control is taken here, before the comparisons, which are EXPECTs:
        // one wrong field is reported and the following rows still meet their own controls.
        const CControlTemplate& control = pTemplate->m_controls[nIndex++];
        // Both sides are C strings, so EXPECT_EQ would compare their addresses and not their
        // characters.
        EXPECT_STREQ(ControlClassName(control.m_eClass), row.m_pszClass);
        EXPECT_EQ(control.m_nID, row.m_nID);
        EXPECT_EQ(control.m_strText, row.m_strText);
        EXPECT_EQ(control.m_x, row.m_x);
        EXPECT_EQ(control.m_y, row.m_y);
        EXPECT_EQ(control.m_cx, row.m_cx);
        EXPECT_EQ(control.m_cy, row.m_cy);
        EXPECT_EQ(control.m_dwStyle, row.m_dwStyle);
        // A control that IsStaticIcon accepts must name the program's icon; for the others the
        // field has to stay 0.
        EXPECT_EQ(control.m_nIcon, IsStaticIcon(control) ? IDR_MAINFRAME : 0);
    }
}

// Setup grew downwards: every added control lies below the eight older ones besides OK and
// Cancel, inside the dialog; OK and Cancel, side by side, lie below all of them, at the right.
TEST(Templates, SetupAddsItsControlsBelowTheOldOnesAndEndsWithOkAndCancel)
{
    const CDialogTemplate* pSetup = KestrumResources().FindTemplate(IDD_SETUP);
    ASSERT_NE(pSetup, nullptr);
    // These two positions are what lets the loops below start at index 2 and treat the rest as the
    // dialog's contents.
    ASSERT_EQ(pSetup->m_controls[0].m_nID, IDOK);
    ASSERT_EQ(pSetup->m_controls[1].m_nID, IDCANCEL);
    const CControlTemplate& ok = pSetup->m_controls[0];
    const CControlTemplate& cancel = pSetup->m_controls[1];
    int nOldBottom = 0;
    // Indexes 2 to 9 are the eight older controls, from the "Newsserver:" label to the note on
    // estimated results. The note reaches lowest, 82 + 8, so nOldBottom becomes 90 and the
    // Connection frame at 100 passes.
    for (std::size_t i = 2; i < 10; ++i)
        nOldBottom = std::max(nOldBottom, pSetup->m_controls[i].m_y + pSetup->m_controls[i].m_cy);
    for (std::size_t i = 2; i < pSetup->m_controls.size(); ++i) {
        const CControlTemplate& control = pSetup->m_controls[i];
        SCOPED_TRACE(std::string(control.m_strText));
        if (i >= 10) {
            EXPECT_GE(control.m_y, nOldBottom);
        }
        // Strictly above the buttons: the Connection frame ends at 100 + 80 = 180, and OK begins
        // at 186.
        EXPECT_LT(control.m_y + control.m_cy, ok.m_y);
        // Touching is allowed here, since the frame and Cancel share a right edge: 7 + 192 and 149
        // + 50 are both 199.
        EXPECT_LE(control.m_x + control.m_cx, cancel.m_x + cancel.m_cx);
    }
    EXPECT_EQ(ok.m_y, cancel.m_y);
    // A gap must remain between the two: OK ends at 95 + 50 = 145 and Cancel starts at 149.
    EXPECT_LT(ok.m_x + ok.m_cx, cancel.m_x);
    EXPECT_LE(cancel.m_y + cancel.m_cy, pSetup->m_cy);
    EXPECT_LE(cancel.m_x + cancel.m_cx, pSetup->m_cx);
}

// Alt+letter reaches one control of a dialog: no two controls mark the same letter.
TEST(Templates, NoTwoControlsOfADialogShareAMnemonic)
{
    for (const CDialogTemplate& dialog : KestrumResources().m_templates) {
        // Begins empty for each dialog, as letters need to differ only within one: the main
        // dialog's "&About" and Setup's "&Allow login without TLS" may both use theirs.
        std::string strSeen;
        for (const CControlTemplate& control : dialog.m_controls) {
            const char chLetter = MnemonicOf(control.m_strText);
            // A letter of 0 means the text marks none. SS_NOPREFIX makes a static show & as it is,
            // so nothing in it is a mnemonic. The class has to be tested with it, because the low
            // style bits mean something else in each class: in an edit box the same bit is
            // ES_AUTOHSCROLL.
            if (chLetter == 0 || (control.m_eClass == EControlClass::Static && (control.m_dwStyle & SS_NOPREFIX) != 0))
                continue;
            EXPECT_EQ(strSeen.find(chLetter), std::string::npos)
                << "dialog " << dialog.m_nID << ": '" << control.m_strText << "'";
            // Added only after the search above, or each letter would find itself.
            strSeen += chLetter;
        }
    }
}

TEST(Templates, StringsAndIcon)
{
    const CResourceTable& resources = KestrumResources();
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "be" of "ber" would become part of the number. The string holds the single byte 0xFC
    // here, not a UTF-8 pair.
    EXPECT_EQ(resources.LoadString(IDS_ABOUTBOX), "Inf&o \xFC" "ber Kestrum...");
    EXPECT_EQ(resources.LoadString(IDS_SOCKETS_INIT_FAILED),
              "Fehler beim Initialisieren der Windows-Sockets.");
    EXPECT_EQ(resources.LoadString(0xE000), ""); // no application-name string: the exe names it

    const CIcon* pIcon = resources.FindIcon(IDR_MAINFRAME);
    ASSERT_NE(pIcon, nullptr);
    // One 32-bit value per pixel, with no padding at the ends of rows.
    ASSERT_EQ(pIcon->m_pixels.size(), static_cast<std::size_t>(pIcon->m_cx * pIcon->m_cy));
    int nOpaque = 0;
    // The top byte is the pixel's opacity, and each comparison that holds adds 1. For a 32 x 32
    // image more than 1024 / 3 = 341 pixels must be fully opaque, so an icon that decoded to
    // nothing fails.
    for (std::uint32_t nPixel : pIcon->m_pixels)
        nOpaque += (nPixel >> 24) == 0xFF;
    EXPECT_GT(nOpaque, pIcon->m_cx * pIcon->m_cy / 3); // something is drawn
}

// The icon has a 32 x 32 image, the one FindIcon gives, and a 16 x 16 one drawn for its size:
// only colours of the big one's palette (a reduction blends them into greys and pale blues)
// and not every second pixel of the big one either.
TEST(Templates, SmallIconIsItsOwnArt)
{
    const CResourceTable& resources = KestrumResources();
    const CIcon* pBig = nullptr;
    const CIcon* pSmall = nullptr;
    for (const CIcon& icon : resources.m_icons) {
        if (icon.m_nID != IDR_MAINFRAME)
            continue;
        // The pixel loops below index without further checks and rely on this size: their highest
        // indexes are 15 * 16 + 15 = 255 in the small image and 30 * 32 + 30 = 990 in the big one.
        ASSERT_EQ(icon.m_pixels.size(), static_cast<std::size_t>(icon.m_cx * icon.m_cy));
        if (icon.m_cx == 32 && icon.m_cy == 32)
            pBig = &icon;
        else if (icon.m_cx == 16 && icon.m_cy == 16)
            pSmall = &icon;
        else
            ADD_FAILURE() << "icon " << icon.m_nID << " has an image of " << icon.m_cx << " x " << icon.m_cy;
    }
    ASSERT_NE(pBig, nullptr);
    ASSERT_NE(pSmall, nullptr);
    // Compares addresses: FindIcon has to return the table's own 32 x 32 entry, not merely an
    // equal image.
    EXPECT_EQ(resources.FindIcon(IDR_MAINFRAME), pBig);

    // Whole pixel values, opacity included, so a half-transparent edge left by smooth scaling
    // counts as a foreign colour too.
    const std::set<std::uint32_t> palette(pBig->m_pixels.begin(), pBig->m_pixels.end());
    int nEveryOther = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const std::uint32_t nPixel = pSmall->m_pixels[static_cast<std::size_t>(y * 16 + x)];
            EXPECT_TRUE(palette.count(nPixel) == 1) << "pixel " << x << "," << y << ": " << std::hex << nPixel;
            // Compares with the pixel that plain halving would have kept: small (3, 5) against big
            // (6, 10), which is index 10 * 32 + 6 = 326.
            nEveryOther += nPixel == pBig->m_pixels[static_cast<std::size_t>(2 * y * 32 + 2 * x)];
        }
    }
    // Some agreement is natural, as both images show the same motif and background. The limit
    // works out to 2304 / 10 = 230 of the 256 pixels, so 229 equal ones still pass.
    EXPECT_LT(nEveryOther, 16 * 16 * 9 / 10);
    int nOpaque = 0;
    for (std::uint32_t nPixel : pSmall->m_pixels)
        nOpaque += (nPixel >> 24) == 0xFF;
    EXPECT_GT(nOpaque, 16 * 16 / 2);
}

} // namespace

// Every edit box is named by the static text before it, where screen readers look for it
// (the Win32 platform's accessibility, and the Qt back end's labels, follow the same rule).
TEST(Templates, EveryEditBoxHasTheLabelBeforeIt)
{
    struct CNamed {
        // Needed besides the control's number, since numbers repeat between dialogs: 1008 is
        // "&About" in the main dialog and the server box in Setup.
        int m_nTemplate;
        int m_nID;
        // The name as it is read out, without & marks: "Fi&lter:" in the template is "Filter:"
        // here.
        const char* m_pszLabel;
    };
    const CNamed named[] = {
        {IDD_KESTRUM_DIALOG, IDC_ERROR, "Error:"},
        {IDD_KESTRUM_DIALOG, IDC_STATUS, "Status:"},
        {IDD_KESTRUM_DIALOG, IDC_ANSWER, "Answer:"}, // past the "Connect" group box
        {IDD_KESTRUM_DIALOG, IDC_GROUPS, "Enter Group(s):"},
        {IDD_KESTRUM_DIALOG, IDC_FILTER, "Filter:"},
        {IDD_SETUP, IDC_SERVER, "Newsserver:"},
        {IDD_SETUP, IDC_TIMEOUT, "Timeout in Milliseconds:"},
        {IDD_SETUP, IDC_PORT, "Port:"},
        {IDD_SETUP, IDC_USER, "User:"},
        {IDD_SETUP, IDC_CAFILE, "CA file:"},
        {IDD_PASSWORD, IDC_PASSWORD, "Password:"},
        {IDD_KESTRUM_DIALOG, IDC_LIST, "Groups found:"}, // the list too
    };
    std::size_t nEdits = 0;
    for (const CDialogTemplate& dialog : KestrumResources().m_templates)
        for (const CControlTemplate& control : dialog.m_controls)
            nEdits += IsEdit(control);
    // The 1 stands for the list's row, the only one that is not an edit box: 11 edit boxes and the
    // list make 12 rows. A twelfth edit box would give 13 and fail until it is named above.
    EXPECT_EQ(nEdits + 1, std::size(named)) << "an edit box without a row here";
    for (const CNamed& row : named) {
        SCOPED_TRACE(row.m_pszLabel);
        const auto& controls = KestrumResources().FindTemplate(row.m_nTemplate)->m_controls;
        int nIndex = 0;
        // Finds the control's position, because LabelOf works on template order and not on control
        // numbers. A number that is not found leaves nIndex at the size, which the assertion after
        // the loop catches before it is used.
        while (nIndex < static_cast<int>(controls.size()) && controls[nIndex].m_nID != row.m_nID)
            ++nIndex;
        ASSERT_LT(nIndex, static_cast<int>(controls.size()));
        const int nLabel = LabelOf(controls, nIndex);
        // LabelOf gives -1 when it finds no label, which must not become a subscript. For the
        // Answer box at index 7 it passes the "Connect" frame at 6 and gives 5.
        ASSERT_GE(nLabel, 0);
        EXPECT_EQ(TextWithoutMarks(controls[nLabel].m_strText), row.m_pszLabel);
    }
}

// The rule itself: the search passes over other controls, and ends at a tab stop that begins a
// group; marks are dropped from the name.
TEST(Templates, LabelSearchStopsAtAGroupsTabStop)
{
    // A tab stop without WS_GROUP. The search ends only where both bits are set, so ordinary edit
    // boxes like these do not end it.
    constexpr std::uint32_t EDIT_BOX = CHILD | WS_BORDER | WS_TABSTOP;
    const CControlTemplate controls[] = {
        {EControlClass::Static, IDC_STATIC, "&Name:", 0, 0, 10, 8, CHILD | SS_LEFT},
        {EControlClass::Button, IDC_STATIC, "Frame", 0, 0, 10, 8, CHILD | BS_GROUPBOX},
        {EControlClass::Edit, 10, "", 0, 0, 10, 8, EDIT_BOX},
        {EControlClass::Button, 11, "OK", 0, 0, 10, 8, CHILD | BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP},
        {EControlClass::Edit, 12, "", 0, 0, 10, 8, EDIT_BOX},
    };
    // From the box at 2 the search goes back over the frame at 1, which is no tab stop, and
    // reaches "&Name:" at 0.
    EXPECT_EQ(LabelOf(controls, 2), 0);
    // The button at 3 has both WS_GROUP and WS_TABSTOP, so the search ends there and never gets to
    // "&Name:", which names another box.
    EXPECT_EQ(LabelOf(controls, 4), -1);
    // The search begins before the control asked about: a static does not name itself, and the
    // first control has nothing ahead of it.
    EXPECT_EQ(LabelOf(controls, 0), -1);
    EXPECT_EQ(TextWithoutMarks("&Name:"), "Name:");
    // A doubled && is a literal ampersand and leaves one behind, while a single & disappears.
    EXPECT_EQ(TextWithoutMarks("R&&D &Team"), "R&D Team");
}

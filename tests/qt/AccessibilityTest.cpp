// What a screen reader and a keyboard user get from the real widgets: the accessibility tree
// as Qt hands it to AT-SPI (names, roles, relations, states, events), the focus marks, and
// read-only boxes in light and dark palettes.
#include "QtTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include "kestrum/Resources.h"

namespace {

class CAccessibilityTest : public CQtDialogTest {
protected:
    std::unique_ptr<CBackendDialog> Create(int nTemplate)
    {
        const CResourceTable& resources = KestrumResources();
        return m_backend.CreateDialogWindow(*resources.FindTemplate(nTemplate), resources, nullptr,
                                            m_events);
    }

    static QAccessibleInterface* Accessible(QWidget* pWidget)
    {
        return QAccessible::queryAccessibleInterface(pWidget);
    }

    CNoDialogEvents m_events;
};

struct CNamedBox {
    int m_nTemplate;
    int m_nID;
    const char* m_pszName;
};

const CNamedBox NAMED_BOXES[] = {
    {IDD_KESTRUM_DIALOG, IDC_ERROR, "Error:"},
    {IDD_KESTRUM_DIALOG, IDC_STATUS, "Status:"},
    {IDD_KESTRUM_DIALOG, IDC_ANSWER, "Answer:"},
    {IDD_KESTRUM_DIALOG, IDC_GROUPS, "Enter Group(s):"},
    {IDD_SETUP, IDC_SERVER, "Newsserver:"},
    {IDD_SETUP, IDC_TIMEOUT, "Timeout in Milliseconds:"},
    {IDD_SETUP, IDC_PORT, "Port:"},
    {IDD_SETUP, IDC_USER, "User:"},
    {IDD_PASSWORD, IDC_PASSWORD, "Password:"},
};

// Each box reads out as its label, and is labelled by that label's widget (AT-SPI's
// labelled-by relation), the label labelling it in turn.
TEST_F(CAccessibilityTest, EveryEditBoxIsNamedAndLabelledByItsLabel)
{
    for (const CNamedBox& box : NAMED_BOXES) {
        SCOPED_TRACE(box.m_pszName);
        auto pWindow = Create(box.m_nTemplate);
        auto& dialog = static_cast<CQtDialog&>(*pWindow);
        QAccessibleInterface* pBox = Accessible(dialog.GetControl(box.m_nID));
        ASSERT_NE(pBox, nullptr);
        EXPECT_EQ(pBox->role(), QAccessible::EditableText);
        EXPECT_EQ(pBox->text(QAccessible::Name).toStdString(), box.m_pszName);

        const auto labels = pBox->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1);
        QAccessibleInterface* pLabel = labels.front().first;
        EXPECT_EQ(pLabel->role(), QAccessible::StaticText);
        EXPECT_EQ(pLabel->text(QAccessible::Name).toStdString(), box.m_pszName);
        const auto labelled = pLabel->relations(QAccessible::Labelled);
        ASSERT_EQ(labelled.size(), 1);
        EXPECT_EQ(labelled.front().first->object(), dialog.GetControl(box.m_nID));
    }
}

// The security choices are radio buttons of one exclusive group, one tab stop, whose arrow
// keys move the check and the focus along the group and round.
TEST_F(CAccessibilityTest, SecurityChoicesAreOneGroupOfRadioButtons)
{
    CRecordingDlg dlg(IDD_SETUP);
    Run(dlg, [&](CQtDialog& dialog) {
        const int buttons[] = {IDC_SECURITY_NONE, IDC_SECURITY_TLS, IDC_SECURITY_STARTTLS};
        const QButtonGroup* pGroup = static_cast<QAbstractButton*>(dialog.GetControl(buttons[0]))->group();
        ASSERT_NE(pGroup, nullptr);
        for (const int nID : buttons) {
            EXPECT_EQ(Accessible(dialog.GetControl(nID))->role(), QAccessible::RadioButton) << nID;
            EXPECT_EQ(static_cast<QAbstractButton*>(dialog.GetControl(nID))->group(), pGroup) << nID;
        }
        EXPECT_EQ(pGroup->buttons().size(), 3);
        // The check boxes stay check boxes.
        EXPECT_EQ(Accessible(dialog.GetControl(IDC_FAST))->role(), QAccessible::CheckBox);
        EXPECT_EQ(Accessible(dialog.GetControl(IDC_PLAIN_LOGIN))->role(), QAccessible::CheckBox);

        const auto Checked = [&] {
            std::vector<int> checked;
            for (const int nID : buttons)
                if (Accessible(dialog.GetControl(nID))->state().checked)
                    checked.push_back(nID);
            return checked;
        };
        dialog.SetCheck(IDC_SECURITY_NONE, 1);
        dialog.SetFocus(IDC_SECURITY_NONE);
        const struct {
            Qt::Key m_eKey;
            int m_nNow;
        } steps[] = {{Qt::Key_Right, IDC_SECURITY_TLS}, {Qt::Key_Down, IDC_SECURITY_STARTTLS},
                     {Qt::Key_Right, IDC_SECURITY_NONE}, {Qt::Key_Up, IDC_SECURITY_STARTTLS},
                     {Qt::Key_Left, IDC_SECURITY_TLS}};
        for (const auto& step : steps) {
            PressKey(dialog, step.m_eKey);
            EXPECT_EQ(Checked(), std::vector<int>{step.m_nNow});
            EXPECT_EQ(FocusedID(dialog), step.m_nNow);
            EXPECT_TRUE(Accessible(dialog.GetControl(step.m_nNow))->state().focused);
        }
        // Tab leaves the group for the next tab stop.
        PressKey(dialog, Qt::Key_Tab);
        EXPECT_EQ(FocusedID(dialog), IDC_USER);
    });
}

// From the search box Tab reaches the list of results, which takes the focus as a table named
// by its label (an invisible one, so Qt reports no labelled-by relation for it).
TEST_F(CAccessibilityTest, TabGoesFromTheSearchBoxToTheResults)
{
    CRecordingDlg dlg(IDD_KESTRUM_DIALOG);
    Run(dlg, [&](CQtDialog& dialog) {
        dialog.SetFocus(IDC_GROUPS);
        PressKey(dialog, Qt::Key_Tab);
        EXPECT_EQ(FocusedID(dialog), IDC_LIST);
        QAccessibleInterface* pList = Accessible(dialog.GetControl(IDC_LIST));
        EXPECT_EQ(pList->role(), QAccessible::Table);
        EXPECT_EQ(pList->text(QAccessible::Name), QStringLiteral("Groups found:"));
        EXPECT_TRUE(pList->state().focused);
        PressKey(dialog, Qt::Key_Tab);
        EXPECT_EQ(FocusedID(dialog), IDC_IN_DESCRIPTIONS);
        PressKey(dialog, Qt::Key_Tab, Qt::ShiftModifier);
        PressKey(dialog, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(FocusedID(dialog), IDC_GROUPS);
    });
}

// What the accessibility update handler hears: the texts each box says it now shows.
std::vector<std::pair<QObject*, QString>> s_textUpdates;

void RecordUpdate(QAccessibleEvent* pEvent)
{
    // A box that was empty reports an insertion, one that held a text an update.
    if (pEvent->type() == QAccessible::TextUpdated)
        s_textUpdates.emplace_back(pEvent->object(),
                                   static_cast<QAccessibleTextUpdateEvent*>(pEvent)->textInserted());
    else if (pEvent->type() == QAccessible::TextInserted)
        s_textUpdates.emplace_back(pEvent->object(),
                                   static_cast<QAccessibleTextInsertEvent*>(pEvent)->textInserted());
}

// A new text the program writes to the Answer box reaches screen readers as the box's text
// update (AT-SPI: object:text-changed), which they read out; the same text again is no news.
// The box keeps its name. Qt hands events on only while a screen reader's bridge is active,
// which the offscreen platform never has: this runs on xcb inside an AT-SPI session with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 (scripts/atspi-check.sh).
TEST_F(CAccessibilityTest, TheAnswerBoxAnnouncesItsNewText)
{
    if (!QAccessible::isActive())
        GTEST_SKIP() << "no active accessibility bridge on this platform";
    auto pWindow = Create(IDD_KESTRUM_DIALOG);
    auto& dialog = static_cast<CQtDialog&>(*pWindow);
    s_textUpdates.clear();
    QAccessible::installUpdateHandler(RecordUpdate);
    dialog.SetControlText(IDC_ANSWER, "200 news.example.org ready");
    dialog.SetControlText(IDC_ANSWER, "200 news.example.org ready");
    dialog.SetControlText(IDC_STATUS, "0");
    dialog.SetControlText(IDC_STATUS, "0");
    dialog.SetControlText(IDC_ANSWER, "3 groups, fast count (LIST COUNTS)");
    QAccessible::installUpdateHandler(nullptr);

    QWidget* pAnswer = dialog.GetControl(IDC_ANSWER);
    const std::vector<std::pair<QObject*, QString>> expected = {
        {pAnswer, QStringLiteral("200 news.example.org ready")},
        {dialog.GetControl(IDC_STATUS), QStringLiteral("0")},
        {pAnswer, QStringLiteral("3 groups, fast count (LIST COUNTS)")}};
    EXPECT_EQ(s_textUpdates, expected);
    QAccessibleInterface* pBox = Accessible(pAnswer);
    EXPECT_EQ(pBox->text(QAccessible::Name), QStringLiteral("Answer:"));
    EXPECT_EQ(pBox->text(QAccessible::Value), QStringLiteral("3 groups, fast count (LIST COUNTS)"));
    EXPECT_TRUE(pBox->state().readOnly);
}

// Every kind of focusable control shows a mark while it has the focus once the keyboard is
// in use; before that, as on the platform, the focus is not marked.
TEST_F(CAccessibilityTest, FocusedControlsShowAMarkOnceTheKeyboardIsUsed)
{
    CRecordingDlg dlg(IDD_SETUP);
    Run(dlg, [&](CQtDialog& dialog) {
        const int controls[] = {IDOK, IDCANCEL, IDC_FAST, IDC_SECURITY_NONE, IDC_PLAIN_LOGIN};
        const auto Picture = [&](int nID, int nFocus) {
            dialog.SetFocus(nFocus);
            QApplication::processEvents();
            return dialog.GetControl(nID)->grab().toImage();
        };
        std::vector<QImage> before;
        for (const int nID : controls)
            before.push_back(Picture(nID, nID));
        PressKey(dialog, Qt::Key_Tab); // the keyboard is used
        for (std::size_t i = 0; i < std::size(controls); ++i) {
            SCOPED_TRACE(controls[i]);
            const QImage focused = Picture(controls[i], controls[i]);
            const QImage unfocused = Picture(controls[i], IDC_SERVER);
            EXPECT_NE(focused, unfocused) << "no focus mark";
            EXPECT_EQ(before[i], unfocused) << "a focus mark before the keyboard was used";
        }
    });
}

// A dialog opened from the keyboard marks its focus at once: "OK" of the About box opened
// with Alt+A after a Tab, not when opened before any key.
TEST_F(CAccessibilityTest, ADialogOpenedFromTheKeyboardMarksItsFocusAtOnce)
{
    std::vector<QImage> pictures; // of the About box's "OK", focused: before a key, after
    CRecordingDlg dlg(IDD_KESTRUM_DIALOG);
    dlg.m_fnCommand = [&](CRecordingDlg&, int nID) {
        if (nID != IDC_ABOUT)
            return;
        CRecordingDlg about(IDD_ABOUTBOX);
        about.m_fnInit = [&](CRecordingDlg& self) {
            RunWhen(m_backend, [&self] { return ShownDialog(self) != nullptr; }, [&] {
                CQtDialog& dialog = *ShownDialog(self);
                dialog.SetFocus(IDOK);
                QApplication::processEvents();
                pictures.push_back(dialog.GetControl(IDOK)->grab().toImage());
                self.EndDialog(IDOK);
            });
        };
        about.DoModal();
    };
    Run(dlg, [&](CQtDialog& dialog) {
        QTest::mouseClick(dialog.GetControl(IDC_ABOUT), Qt::LeftButton);
        PressKey(dialog, Qt::Key_Tab);
        dialog.SetFocus(IDC_GROUPS);
        PressKey(dialog, Qt::Key_A, Qt::AltModifier);
    });
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_NE(pictures[0], pictures[1]) << "no focus mark in the dialog opened from the keyboard";
}

// The largest difference in brightness between colour and the pixels of the outer two
// pixels of image: what sets a box apart from the window around it.
int EdgeContrast(const QImage& image, QColor colour)
{
    int nMost = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool bEdge = x < 2 || y < 2 || x >= image.width() - 2 || y >= image.height() - 2;
            if (bEdge)
                nMost = std::max(nMost, std::abs(qGray(image.pixel(x, y)) - qGray(colour.rgb())));
        }
    return nMost;
}

QPalette DarkPalette()
{
    QPalette palette(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    return palette;
}

// A read-only box takes the window's face, as on the platform, and keeps a frame that stands
// out from it, in a light and a dark palette, and when the desktop's palette changes.
TEST_F(CAccessibilityTest, ReadOnlyBoxesStandOutInLightAndDarkPalettes)
{
    const QPalette desktop = QApplication::palette();
    const struct {
        const char* m_pszName;
        QPalette m_palette;
        bool m_bAfterCreation;
    } cases[] = {{"light", QPalette(QColor(0xEF, 0xEF, 0xEF), QColor(0xEF, 0xEF, 0xEF)), false},
                 {"dark", DarkPalette(), false},
                 {"dark after creation", DarkPalette(), true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pszName);
        if (!test.m_bAfterCreation)
            QApplication::setPalette(test.m_palette);
        CRecordingDlg dlg(IDD_KESTRUM_DIALOG);
        Run(dlg, [&](CQtDialog& dialog) {
            if (test.m_bAfterCreation)
                QApplication::setPalette(test.m_palette);
            QApplication::processEvents();
            dialog.SetControlText(IDC_ANSWER, "200 ready");
            QWidget* pBox = dialog.GetControl(IDC_ANSWER);
            const QColor window = dialog.GetWindow()->palette().color(QPalette::Window);
            EXPECT_EQ(window, test.m_palette.color(QPalette::Window));
            EXPECT_EQ(pBox->palette().color(QPalette::Base), window);
            EXPECT_GE(EdgeContrast(pBox->grab().toImage(), window), 24) << "no frame to be seen";
            // The search box keeps the palette's own background for typing.
            EXPECT_EQ(dialog.GetControl(IDC_GROUPS)->palette().color(QPalette::Base),
                      test.m_palette.color(QPalette::Base));
        });
        QApplication::setPalette(desktop);
    }
}

} // namespace

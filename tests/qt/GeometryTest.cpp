// Controls at their places: dialog units of the program's templates in pixels, with the base
// units of the dialog font as the platform measures them.
#include "QtTestSupport.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "kestrum/Resources.h"
#include "kit/ui/qt/DialogUnits.h"

namespace {

struct CPlace {
    int m_nTemplate;
    int m_nControl; // index in the template
    QRect m_expected;
};

// DejaVu Sans 8 pt as the desktop's font has base units of 7 x 13 pixels.
// Place and size round each on its own, halves away from zero.
const CPlace PLACES[] = {
    {IDD_KESTRUM_DIALOG, 0, QRect(494, 24, 75, 23)},   // "Cl&ose" 282,15 43x14: 493.5 -> 494
    {IDD_KESTRUM_DIALOG, 7, QRect(119, 67, 340, 23)},  // the Answer box 68,41 194x14
    {IDD_KESTRUM_DIALOG, 6, QRect(35, 15, 441, 85)},   // the group box 20,9 252x52
    {IDD_KESTRUM_DIALOG, 13, QRect(144, 137, 254, 16)}, // the check box 82,84 145x10
    {IDD_KESTRUM_DIALOG, 12, QRect(37, 158, 532, 208)}, // the list 21,97 304x128
    {IDD_SETUP, 4, QRect(33, 86, 133, 13)},            // "Timeout in Milliseconds:" 19,53 76x8
    {IDD_SETUP, 8, QRect(33, 114, 306, 16)},           // the check box 19,70 175x10
    {IDD_ABOUTBOX, 0, QRect(33, 28, 32, 32)},          // the icon 19,17, at the icon's size
    {IDD_ABOUTBOX, 2, QRect(312, 11, 56, 23)},         // "OK" 178,7 32x14: 311.5 -> 312
};

struct CClient {
    int m_nTemplate;
    QSize m_expected;
};

const CClient CLIENTS[] = {
    {IDD_KESTRUM_DIALOG, QSize(593, 426)}, // 339 x 262
    {IDD_SETUP, QSize(361, 336)},          // 206 x 207
    {IDD_PASSWORD, QSize(350, 154)},       // 200 x 95
    {IDD_ABOUTBOX, QSize(380, 146)},       // 217 x 90
};

class CGeometryTest : public CQtDialogTest {
protected:
    std::unique_ptr<CBackendDialog> Create(int nTemplate)
    {
        const CResourceTable& resources = KestrumResources();
        return m_backend.CreateDialogWindow(*resources.FindTemplate(nTemplate), resources, nullptr,
                                            m_events);
    }

    void SetUp() override
    {
        // The desktop's font is the dialogs' font, at its own size.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        auto pWindow = Create(IDD_SETUP);
        const auto& dialog = static_cast<CQtDialog&>(*pWindow);
        const QString strFamily = QFontInfo(dialog.GetWindow()->font()).family();
        if (strFamily != QStringLiteral("DejaVu Sans"))
            GTEST_SKIP() << "the pixel values are DejaVu Sans's; this desktop's font is "
                         << strFamily.toStdString();
        ASSERT_EQ(dialog.GetBaseUnits(), QSize(7, 13));
    }

    void TearDown() override { QApplication::setFont(m_desktopFont); }

    CNoDialogEvents m_events;

private:
    const QFont m_desktopFont = QApplication::font();
};

TEST_F(CGeometryTest, ControlsSitWhereTheTemplatePutsThem)
{
    for (const CPlace& place : PLACES) {
        auto pWindow = Create(place.m_nTemplate);
        const auto& dialog = static_cast<CQtDialog&>(*pWindow);
        EXPECT_EQ(dialog.GetControlAt(static_cast<std::size_t>(place.m_nControl))->geometry(),
                  place.m_expected)
            << "template " << place.m_nTemplate << ", control " << place.m_nControl;
    }
}

TEST_F(CGeometryTest, ClientAreaIsTheTemplateSize)
{
    for (const CClient& client : CLIENTS) {
        auto pWindow = Create(client.m_nTemplate);
        EXPECT_EQ(static_cast<CQtDialog&>(*pWindow).GetWindow()->size(), client.m_expected)
            << "template " << client.m_nTemplate;
        EXPECT_EQ(pWindow->GetClientSize(), (CSize{client.m_expected.width(), client.m_expected.height()}));
    }
}

// Each text fits its control in the dialog font, at the sizes desktops use: labels, check
// boxes, radio buttons and push buttons show their whole text.
TEST_F(CGeometryTest, TextsFitTheirControls)
{
    for (const int nPoints : {8, 9, 10, 11, 12, 14, 16})
    for (const int nTemplate : {IDD_KESTRUM_DIALOG, IDD_SETUP, IDD_PASSWORD, IDD_ABOUTBOX}) {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), nPoints));
        auto pWindow = Create(nTemplate);
        const auto& dialog = static_cast<CQtDialog&>(*pWindow);
        const auto& controls = KestrumResources().FindTemplate(nTemplate)->m_controls;
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const QWidget& widget = *dialog.GetControlAt(i);
            int nNeeded = 0;
            if (IsStaticText(controls[i]) || IsCheckable(controls[i]))
                nNeeded = widget.sizeHint().width();
            else if (const auto* pButton = qobject_cast<const QPushButton*>(&widget))
                nNeeded = widget.fontMetrics().horizontalAdvance(pButton->text().remove(u'&')) + 6;
            EXPECT_LE(nNeeded, widget.width()) << nPoints << " pt, template " << nTemplate << ", control " << i
                                               << ": " << controls[i].m_strText;
        }
    }
}

// A user's larger desktop font makes every dialog larger, measured from that font as the
// platform measures its dialog font, and shows every text at that size.
TEST_F(CGeometryTest, ALargerDesktopFontGivesLargerDialogs)
{
    struct CAtSize {
        QSize m_client;
        QSize m_baseUnits;
        QFont m_labelFont, m_boxFont;
    };
    const auto At = [this](int nPoints) {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), nPoints));
        auto pWindow = Create(IDD_KESTRUM_DIALOG);
        const auto& dialog = static_cast<CQtDialog&>(*pWindow);
        return CAtSize{dialog.GetWindow()->size(), dialog.GetBaseUnits(),
                       dialog.GetControlAt(1)->font(), dialog.GetControl(IDC_GROUPS)->font()};
    };
    const CAtSize small = At(8);
    const CAtSize large = At(16);
    EXPECT_EQ(small.m_labelFont.pointSize(), 8);
    EXPECT_EQ(large.m_labelFont.pointSize(), 16); // "Error:"
    EXPECT_EQ(large.m_boxFont.pointSize(), 16);   // the search box
    EXPECT_GT(large.m_baseUnits.width(), small.m_baseUnits.width() * 3 / 2);
    EXPECT_GT(large.m_baseUnits.height(), small.m_baseUnits.height() * 3 / 2);
    EXPECT_GT(large.m_client.width(), small.m_client.width() * 3 / 2);
    EXPECT_GT(large.m_client.height(), small.m_client.height() * 3 / 2);
    // Laid out from its own base units, as at 8 points.
    EXPECT_EQ(large.m_client, MapDialogRect(0, 0, 339, 262, large.m_baseUnits).size());
}

} // namespace

#include "kit/ui/qt/DialogUnits.h"

#include <QFontMetrics>
#include <QGuiApplication>

namespace {

// a * b / c rounded to the nearest integer, halves away from zero (the platform's MulDiv).
int MulDiv(int a, int b, int c)
{
    const long long n = static_cast<long long>(a) * b;
    const long long nHalf = c / 2;
    return static_cast<int>(n >= 0 ? (n + nHalf) / c : (n - nHalf) / c);
}

} // namespace

QFont DialogFont(const CDialogTemplate& dialogTemplate)
{
    // The desktop's own font at the desktop's size, whatever face the template names (there
    // is no "MS Sans Serif" here): a user who chose a larger font gets larger dialogs, their
    // dialog units measured from it. The platform's usual 8 points stand for the desktop's
    // size; a template asking for another size gets the desktop's scaled alike.
    QFont font = QGuiApplication::font();
    const int nPoints = dialogTemplate.m_nPointSize > 0 ? dialogTemplate.m_nPointSize : 8;
    if (nPoints != 8) {
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * nPoints / 8);
        else if (font.pixelSize() > 0)
            font.setPixelSize(MulDiv(font.pixelSize(), nPoints, 8));
    }
    if (dialogTemplate.m_nWeight >= 700)
        font.setBold(true);
    if (dialogTemplate.m_bItalic)
        font.setItalic(true);
    return font;
}

QSize BaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int nWidth = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // NOTE: the platform rounds half the average to the nearest pixel. Its dialog font is the
    // one the templates were drawn in; the desktop's is not, and at some sizes (DejaVu Sans 9
    // to 11 points) rounding down lets a long text outgrow its control. Rounding up keeps
    // every text whole and gives the same units where the templates' texts fit either way.
    return QSize((nWidth + 51) / 52, metrics.height());
}

QRect MapDialogRect(int x, int y, int cx, int cy, const QSize& baseUnits)
{
    // The dialog manager converts place and size each on its own, not the edges.
    return QRect(MulDiv(x, baseUnits.width(), 4), MulDiv(y, baseUnits.height(), 8),
                 MulDiv(cx, baseUnits.width(), 4), MulDiv(cy, baseUnits.height(), 8));
}

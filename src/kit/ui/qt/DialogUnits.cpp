#include "kit/ui/qt/DialogUnits.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

#include "kit/ui/qt/Cp1252.h"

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
    const int nPoints = dialogTemplate.m_nPointSize > 0 ? dialogTemplate.m_nPointSize : 8;
    const QString strFace = FromCp1252(dialogTemplate.m_strFont);
    QFont font;
    // NOTE: fontconfig answers every family with some font, so ask the database whether the
    // face itself exists rather than trusting QFontInfo.
    if (!strFace.isEmpty() && QFontDatabase::hasFamily(strFace))
        font = QFont(strFace);
    else
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(nPoints);
    if (dialogTemplate.m_nWeight >= 700)
        font.setBold(true);
    font.setItalic(dialogTemplate.m_bItalic);
    return font;
}

QSize BaseUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    const int nWidth = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((nWidth / 26 + 1) / 2, metrics.height());
}

QRect MapDialogRect(int x, int y, int cx, int cy, const QSize& baseUnits)
{
    // The dialog manager converts place and size each on its own, not the edges.
    return QRect(MulDiv(x, baseUnits.width(), 4), MulDiv(y, baseUnits.height(), 8),
                 MulDiv(cx, baseUnits.width(), 4), MulDiv(cy, baseUnits.height(), 8));
}

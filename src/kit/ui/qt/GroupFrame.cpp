/*
 * Paints a titled frame from back to front: the light line, the shadow line over it, a patch of
 * window colour that interrupts the top edge, and the title on that patch. Setting a title only
 * stores it and schedules a repaint.
 */
#include "kit/ui/qt/GroupFrame.h"

#include <QPainter>
#include <QStyle>

CGroupFrame::CGroupFrame(QWidget* pParent) : QWidget(pParent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents); // clicks go to what lies inside or behind
}

void CGroupFrame::SetTitle(const QString& strTitle)
{
    m_strTitle = strTitle;
    update();
}

void CGroupFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int nTop = metrics.height() / 2 - 1;
    // The two pixels taken off leave room for the outline's extra pixel and for the light line's
    // shift: at a width of 100 the shadow line ends at x = 98 and the light line at 99.
    const QRect frame(0, nTop, width() - 2, height() - nTop - 2);
    // Etched: a shadow line with a light line one pixel to its lower right.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.translated(1, 1));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame);

    if (m_strTitle.isEmpty())
        return;
    const int nFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    QRect text = metrics.boundingRect(QRect(8, 0, width() - 16, metrics.height()), nFlags, m_strTitle);
    painter.fillRect(text.adjusted(-1, 0, 1, 0), palette().window());
    style()->drawItemText(&painter, text, nFlags, palette(), isEnabled(), m_strTitle,
                          QPalette::WindowText);
}

/*
 * Makes a line edit read-only and, after the style has painted it, draws a one-pixel frame over
 * its edge in a colour worked out from the current palette at each paint.
 */
#include "kit/ui/qt/ReadOnlyEdit.h"

#include <QPainter>

CReadOnlyEdit::CReadOnlyEdit(QWidget* pParent) : QLineEdit(pParent)
{
    setReadOnly(true);
}

void CReadOnlyEdit::paintEvent(QPaintEvent* pEvent)
{
    QLineEdit::paintEvent(pEvent);
    if (!hasFrame())
        return;
    const QColor window = palette().color(QPalette::Window);
    const QColor text = palette().color(QPalette::WindowText);
    constexpr int TEXT_SHARE = 40; // percent of the text's colour in the frame's
    // Each channel moves 40% of the way from window to text: 255 towards 0 gives 153, and 30
    // towards 230 gives 110.
    const auto Blend = [](int nWindow, int nText) { return nWindow + (nText - nWindow) * TEXT_SHARE / 100; };
    QPainter painter(this);
    painter.setPen(QColor(Blend(window.red(), text.red()), Blend(window.green(), text.green()),
                          Blend(window.blue(), text.blue())));
    painter.setBrush(Qt::NoBrush);
    // drawRect's outline reaches one pixel past the rectangle's width and height, so without the
    // -1 the right and bottom edges would be clipped.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

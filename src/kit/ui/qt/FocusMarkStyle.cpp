/*
 * Lets the base style paint each control, then adds a dotted rectangle to a push button, provided
 * that it has the focus and the keyboard is in use.
 */
#include "kit/ui/qt/FocusMarkStyle.h"

#include <QPainter>
#include <QPen>
#include <QStyleOption>

void CFocusMarkStyle::drawControl(ControlElement eElement, const QStyleOption* pOption, QPainter* pPainter,
                                  const QWidget* pWidget) const
{
    QProxyStyle::drawControl(eElement, pOption, pPainter, pWidget);
    const QStyle::State focused = State_HasFocus | State_KeyboardFocusChange;
    if (eElement != CE_PushButton || (pOption->state & focused) != focused)
        return;
    // A dotted line just inside the button's face, in the text's colour.
    const QRect face = subElementRect(SE_PushButtonContents, pOption, pWidget).adjusted(1, 1, -1, -1);
    pPainter->save();
    QPen pen(pOption->palette.color(QPalette::ButtonText));
    pen.setStyle(Qt::DotLine);
    pen.setWidth(1);
    pPainter->setPen(pen);
    pPainter->setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so both shrink
    // by one to keep it within face.
    pPainter->drawRect(face.adjusted(0, 0, -1, -1));
    pPainter->restore();
}

#pragma once
#include <QFont>
#include <QRect>
#include <QSize>

#include "kit/ui/DialogTemplate.h"

// Dialog units to pixels, as the platform's dialog manager converts them: one horizontal unit
// is a quarter of the dialog font's average character width, one vertical unit an eighth of
// its height.

// The dialog's font: the desktop's own (the application font), at the desktop's size for the
// template's 8 points, bold or italic as the template asks.
QFont DialogFont(const CDialogTemplate& dialogTemplate);

// The base units of a font: half the average width of "A".."Z" "a".."z", rounded up to a
// whole pixel, and the font's line height.
QSize BaseUnits(const QFont& font);

// A place and size in dialog units in pixels, each rounded to the nearest pixel.
QRect MapDialogRect(int x, int y, int cx, int cy, const QSize& baseUnits);

#pragma once
#include <QImage>

#include "kit/ui/DialogTemplate.h"

// The program's icon as an image, pixel for pixel.
QImage ImageOfIcon(const CIcon& icon);

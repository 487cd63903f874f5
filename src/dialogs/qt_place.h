// Placing a control by its left, top, width and height in twips.
#pragma once

#include <QWidget>

#include "dialogs/qt_formkit.h"

inline void PlaceTwips(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
}

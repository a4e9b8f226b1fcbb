#include "output/TextStyle.h"

std::optional<TextStyleFormat> textStyleFormat(int style)
{
    const QColor red(255, 0, 0);
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    switch (style) {
    case 1: return TextStyleFormat{red, white, false};   // cancel and failure lines
    case 2: return TextStyleFormat{black, white, true};  // start and success lines
    case 3: return TextStyleFormat{red, white, true};    // canceled / unsuccessful
    case 4: return TextStyleFormat{QColor(0, 0, 255), white, false}; // socket start-up line
    case 5: return TextStyleFormat{black, QColor(160, 160, 160), true}; // table headers
    case 9: return TextStyleFormat{white, red, false};   // failed-echo rows
    default: return std::nullopt;
    }
}

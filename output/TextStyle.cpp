/*
 * Gives each coloured style its foreground, background and weight; white is set explicitly, so
 * styled text does not take the view's own background.
 */
#include "output/TextStyle.h"

std::optional<TextStyleFormat> textStyleFormat(TextStyle style)
{
    const QColor red(255, 0, 0);
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    switch (style) {
    case TextStyle::Failure: return TextStyleFormat{red, white, false};
    case TextStyle::Heading: return TextStyleFormat{black, white, true};
    case TextStyle::Canceled: return TextStyleFormat{red, white, true};
    case TextStyle::Notice: return TextStyleFormat{QColor(0, 0, 255), white, false};
    case TextStyle::TableHeader: return TextStyleFormat{black, QColor(160, 160, 160), true};
    case TextStyle::FailedEcho: return TextStyleFormat{white, red, false};
    case TextStyle::Plain: break;
    }
    // A cast value such as 7 matches no case and also ends here.
    return std::nullopt;
}

#pragma once

#include <QColor>

#include <optional>

// The character formats the result writer can apply before inserting a
// fragment. Style 0 applies none: the fragment's own control words decide.
struct TextStyleFormat {
    QColor foreground;
    QColor background;
    bool bold = false;
};

// Styles 1-5 and 9; std::nullopt for style 0 and for unknown values.
std::optional<TextStyleFormat> textStyleFormat(int style);

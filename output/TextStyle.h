#pragma once

#include <QColor>

#include <optional>

// The looks the result writer can give a fragment. The numbers are the
// styles' numbers in the program's output rules; 6-8 are not styles.
enum class TextStyle {
    Plain = 0,       // no format: the fragment's own control words decide
    Failure = 1,     // red: cancel and failure lines
    Heading = 2,     // bold black: start and success lines
    Canceled = 3,    // bold red: canceled, unsuccessful
    Notice = 4,      // blue: the socket layer's start-up line
    TableHeader = 5, // bold black on grey: table headers
    FailedEcho = 9,  // white on red: failed-echo rows
};

// The character format a style applies before the fragment is inserted.
struct TextStyleFormat {
    QColor foreground;
    QColor background;
    bool bold = false;

    bool operator==(const TextStyleFormat &) const = default;
};

// std::nullopt for Plain and for values that are no style.
std::optional<TextStyleFormat> textStyleFormat(TextStyle style);

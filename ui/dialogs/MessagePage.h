#pragma once

#include "res/MessageKind.h"

#include <QString>

class HtmlPage;

// The elements the message and the confirmation page share.
namespace MessagePage {

// The message span spn_Message gets `text` as text, never as markup: "&",
// "<" and ">" become entities. Its line breaks break the lines.
void setMessage(HtmlPage &page, const QString &text);

// The image img_StatusImage shows the kind's status image; for a kind
// other than information, warning or error it is taken out of the page.
// Returns whether the kind has an image.
bool setStatusImage(HtmlPage &page, MessageKind kind);

} // namespace MessagePage

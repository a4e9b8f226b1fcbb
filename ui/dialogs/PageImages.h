#pragma once

#include "res/MessageKind.h"

#include <QString>

// Addresses of the dialogs' images, which the build draws and compiles in
// under qrc:/dialogs/images/ (see DrawDialogImages.cpp).
namespace PageImages {

// The 32 x 32 status image of a message kind: information, warning or
// error; empty for any other kind, which shows no image.
QString statusImageUrl(MessageKind kind);

// The same images as resource paths (":/..."), for widgets; empty for an
// unknown kind.
QString statusImagePath(MessageKind kind);

// Button faces: normal, and with the pointer over the button.
QString facePath();
QString hoverFacePath();

// The body's background gradient, a strip one pixel high.
QString bodyGradientPath();

} // namespace PageImages

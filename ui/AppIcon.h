#pragma once

#include <QIcon>

// The program's icon, drawn at start in every size the desktop asks for: a
// blue disc with the rings of an echo spreading from a point.
class AppIcon {
public:
    static QIcon icon();
};

#pragma once

#include <QIcon>
#include <QImage>

#include <array>

// The program's icon, drawn in every size the desktop asks for: a blue disc
// with the rings of an echo spreading from a point. The window draws it at
// start; the build draws the same images into the hicolor icon theme.
class AppIcon {
public:
    // The sizes of the hicolor theme's fixed-size folders that desktops use.
    static constexpr std::array<int, 7> Sizes{16, 24, 32, 48, 64, 128, 256};

    static QIcon icon();
    static QImage image(int size);
};

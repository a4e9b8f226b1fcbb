#pragma once

#include <QColor>
#include <QString>

class QMainWindow;

// The visual looks 210 to 218 of the View menu, on Qt's styles and palettes:
// 210 the plain Windows style, 212 the desktop's own style, the others
// Fusion with a colour scheme each (215 to 218 are one look with four
// schemes). The looks from 213 on also switch smart docking on (animated
// docking with drop previews). UI thread only.
class VisualLooks {
public:
    static constexpr int DefaultLook = 214;

    explicit VisualLooks(QMainWindow &frame);

    // Applies look `id` to the whole application; ids outside 210..218 take
    // the scheme look with its current scheme. Returns the id.
    int apply(int id);

    // m_nAppLook: the id last applied.
    int current() const { return m_nAppLook; }

    static bool smartDocking(int id);

private:
    struct Look {
        QString style;    // a QStyleFactory key; empty: the desktop's own
        QColor window;    // the bars' colour; invalid: the style's palette
        bool dark = false;
    };
    Look lookFor(int id) const;

    QMainWindow &m_frame;
    QString m_nativeStyle;
    int m_nAppLook = DefaultLook;
    int m_scheme = 215; // the scheme of the 215..218 look last chosen
};

/*
 * Switches the whole application between visual looks. apply() has lookFor() translate an id into
 * a style, a bar colour and a dark flag, then sets style, palette and dock animation in that order
 * and remembers the id. The last colour scheme chosen is kept separately, because an id without an
 * entry of its own falls back to it.
 */
#include "ui/VisualLooks.h"

#include "ui/CommandIds.h"

#include <QApplication>
#include <QMainWindow>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

QPalette schemePalette(const QColor &window, bool dark)
{
    // Qt derives the remaining shades from this one colour, used for both buttons and window; the
    // roles set below replace the derived ones where text must stay readable.
    QPalette palette(window, window);
    if (dark) {
        palette.setColor(QPalette::WindowText, Qt::white);
        palette.setColor(QPalette::ButtonText, Qt::white);
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Base, QColor(58, 58, 58));
        palette.setColor(QPalette::AlternateBase, QColor(70, 70, 70));
        palette.setColor(QPalette::ToolTipBase, QColor(40, 40, 40));
        palette.setColor(QPalette::ToolTipText, Qt::white);
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(140, 140, 140));
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(140, 140, 140));
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(140, 140, 140));
    } else {
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::ButtonText, Qt::black);
        // Setting a role sets it for every state; disabled texts stay grey.
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    }
    palette.setColor(QPalette::Highlight, QColor(51, 153, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

} // namespace

// The style name is read here, before a look has replaced the style, so that apply() can return to
// it later.
VisualLooks::VisualLooks(QMainWindow &frame)
    : m_frame(frame), m_nativeStyle(QApplication::style()->name())
{
}

// The test lists the exceptions, so an id outside the known looks also gets smart docking.
bool VisualLooks::smartDocking(int id)
{
    return id != CommandId::AppLookWindows2000 && id != CommandId::AppLookOfficeXp
        && id != CommandId::AppLookWindowsXp;
}

VisualLooks::Look VisualLooks::lookFor(int id) const
{
    using namespace CommandId;
    const QString fusion = QStringLiteral("Fusion");
    switch (id) {
    case AppLookWindows2000: return {QStringLiteral("Windows"), {}};
    case AppLookOfficeXp: return {fusion, QColor(246, 246, 246)};
    case AppLookWindowsXp: return {QString(), {}};
    case AppLookOffice2003: return {fusion, QColor(196, 218, 250)};
    case AppLookVisualStudio2005: return {fusion, QColor(238, 237, 229)};
    case AppLookOffice2007Blue: return {fusion, QColor(191, 219, 255)};
    case AppLookOffice2007Black: return {fusion, QColor(83, 83, 83), true};
    case AppLookOffice2007Silver: return {fusion, QColor(208, 212, 221)};
    case AppLookOffice2007Aqua: return {fusion, QColor(200, 218, 236)};
    // This recursion goes one level deep at most: m_scheme starts as a scheme look, and apply()
    // stores only ids from that range, which have their own cases above.
    default: return lookFor(m_scheme);
    }
}

int VisualLooks::apply(int id)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Look look = lookFor(id);
    // After the silver scheme and then AppLookOffice2003, m_scheme still holds silver, so an
    // unknown id brings silver back.
    if (id >= CommandId::AppLookOffice2007Blue && id <= CommandId::AppLookOffice2007Aqua)
        m_scheme = id;

    const QString styleName = look.style.isEmpty() ? m_nativeStyle : look.style;
    // An unchanged style is not created again. If the factory does not know the name, the current
    // style stays and only the palette changes.
    if (QApplication::style()->name().compare(styleName, Qt::CaseInsensitive) != 0) {
        if (QStyle *style = QStyleFactory::create(styleName))
            QApplication::setStyle(style);
    }
    // This follows setStyle because standardPalette() must come from the new style.
    QApplication::setPalette(look.window.isValid() ? schemePalette(look.window, look.dark)
                                                   : QApplication::style()->standardPalette());

    // Starting from the current options keeps the frame's other docking flags.
    QMainWindow::DockOptions options = m_frame.dockOptions();
    options.setFlag(QMainWindow::AnimatedDocks, smartDocking(id));
    m_frame.setDockOptions(options);

    // The id is stored as given, even when lookFor() used the scheme fallback for it.
    m_nAppLook = id;
    m_frame.update();
    QApplication::restoreOverrideCursor();
    return id;
}

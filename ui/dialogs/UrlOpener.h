#pragma once

#include <QDesktopServices>
#include <QUrl>

#include <functional>

// Hands a web or mail address to the desktop's default program. The main
// frame and the Results pane take one, so tests can record the calls
// instead of starting a browser.
using UrlOpener = std::function<bool(const QUrl &)>;

inline UrlOpener desktopUrlOpener()
{
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

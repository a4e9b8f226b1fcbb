/*
 * Shows the built-in HTML manual in a text browser that fills a window of its own; the constructor
 * sets up the look once, and showContents() can be called again at any time.
 */
#include "ui/HelpWindow.h"

#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(loadString(StringId::HelpWindowTitle));
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // The manual links only to its own pages.
    m_browser->setOpenExternalLinks(false);
    // The pages' colours are made for paper white, whatever the look.
    QPalette page = m_browser->palette();
    page.setColor(QPalette::Base, Qt::white);
    page.setColor(QPalette::Text, Qt::black);
    page.setColor(QPalette::Link, QColor(0, 0, 238));
    m_browser->setPalette(page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(640, 560);
}

void HelpWindow::showContents()
{
    // Setting the source on every call brings a window left on another page back to the contents.
    m_browser->setSource(QUrl(QString::fromLatin1(ContentsPage)));
    show();
    // A window that is already open may lie behind others, where show() alone changes nothing.
    raise();
    activateWindow();
}

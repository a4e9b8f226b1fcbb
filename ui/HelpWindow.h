#pragma once

#include <QWidget>

class QTextBrowser;

// The program's manual: the HTML pages compiled in under qrc:/help/, shown
// in a window of their own with a contents page to start from. Owned by the
// main frame; UI thread only.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *ContentsPage = "qrc:/help/index.html";

    explicit HelpWindow(QWidget *parent);

    // Shows the window (raised) on the contents page.
    void showContents();
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
};

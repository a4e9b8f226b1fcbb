#pragma once

#include <QWidget>

class QTextBrowser;

// The program's manual: the HTML pages compiled in under qrc:/help/, shown
// in a window of their own with a contents page to start from. A top-level
// window without a parent, so that no modal box of the main window blocks
// it; owned by the main frame all the same. UI thread only.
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

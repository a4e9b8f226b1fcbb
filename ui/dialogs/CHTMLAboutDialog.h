#pragma once

#include "ui/dialogs/CHTMLDialog.h"
#include "ui/dialogs/UrlOpener.h"

#include <functional>

// What the About box's buttons do besides closing it. Fire and forget:
// a failure to open is not reported.
struct AboutActions {
    // Mail (the maker's mailto: address, string 5700) and web page (string
    // 101).
    UrlOpener openUrl = desktopUrlOpener();
    // Help: the program's manual; the main frame shows its help window.
    std::function<void()> showHelp;
};

// The About box (CommandId::AppAbout): the page about.html with the product
// picture, name and version, author, company and release date on blue,
// the buttons ButtonEMail, ButtonWebPage, ButtonHelp and ButtonOK, and the
// sections of release notes, terms and credits. Sizable, with the
// template's size. Built, shown and destroyed by the command.
class CHTMLAboutDialog : public CHTMLDialog {
    Q_OBJECT
public:
    static constexpr QSize TemplateUnits{513, 273};

    explicit CHTMLAboutDialog(AboutActions actions, QWidget *parent = nullptr);

protected:
    void preparePage() override;

private:
    QImage productPicture() const;

    AboutActions m_actions;
};

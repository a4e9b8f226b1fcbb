/*
 * Sets up the About box: the constructor places four buttons and wires them to the actions it was
 * given, and preparePage later supplies the picture, loads the page and sets the size. The base
 * class calls preparePage just before the first show, so the window icon is read then and not at
 * construction.
 */
#include "ui/dialogs/CHTMLAboutDialog.h"

#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/dialogs/HtmlPage.h"
#include "ui/dialogs/PageBrowser.h"
#include "ui/dialogs/PageButton.h"

#include <QPainter>

CHTMLAboutDialog::CHTMLAboutDialog(AboutActions actions, QWidget *parent)
    : CHTMLDialog(TemplateUnits, parent), m_actions(std::move(actions))
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(loadString(StringId::AboutCaption));

    PageButton *mail = addPageButton(QStringLiteral("ButtonEMail"), StringId::PageButtonEmail);
    PageButton *web = addPageButton(QStringLiteral("ButtonWebPage"), StringId::PageButtonWebPage);
    PageButton *help = addPageButton(QStringLiteral("ButtonHelp"), StringId::PageButtonHelp);
    PageButton *ok = addPageButton(QStringLiteral("ButtonOK"), StringId::PageButtonOk);
    ok->setDefault(true);
    ok->setFocus();
    setTabOrder(mail, web);
    setTabOrder(web, help);
    setTabOrder(help, ok);

    connect(mail, &QPushButton::clicked, this, [this] {
        // An empty function is allowed in the actions; the click then does nothing and the box
        // stays open.
        if (m_actions.openUrl)
            m_actions.openUrl(QUrl(loadString(StringId::MakerEmailAddress)));
    });
    connect(web, &QPushButton::clicked, this, [this] {
        if (m_actions.openUrl)
            m_actions.openUrl(QUrl(loadString(StringId::MakerWebAddress)));
    });
    connect(help, &QPushButton::clicked, this, [this] {
        if (m_actions.showHelp)
            m_actions.showHelp();
    });
    connect(ok, &QPushButton::clicked, this, [this] { done(ResultOK); });
}

// Without a window icon the picture stays fully transparent but keeps its size. The icon sits
// centred across the width: 2 + 96 + 2 = 100.
QImage CHTMLAboutDialog::productPicture() const
{
    // The program's icon, large, on the header's blue.
    QImage picture(100, 121, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const QPixmap icon = windowIcon().pixmap(QSize(96, 96));
    if (!icon.isNull()) {
        QPainter painter(&picture);
        // The target rectangle scales the pixmap, since an icon may return one smaller than the 96
        // by 96 asked for.
        painter.drawPixmap(QRect(2, 12, 96, 96), icon);
    }
    return picture;
}

void CHTMLAboutDialog::preparePage()
{
    browser()->setImage(QStringLiteral("page:product-picture"), productPicture());
    showPage(HtmlPage::fromResource(QStringLiteral(":/dialogs/about.html")));
    // A plain resize, unlike the fixed sizes of fitToContent() and keepTemplateSize(), leaves the
    // user free to size the box.
    resize(templateSize());
}

/*
 * Builds the message box: one default OK button, and a page filled with the message and status
 * image, then fitted to its content.
 */
#include "ui/dialogs/CHTMLMessageBox.h"

#include "res/StringIds.h"
#include "ui/dialogs/HtmlPage.h"
#include "ui/dialogs/MessagePage.h"
#include "ui/dialogs/PageButton.h"

CHTMLMessageBox::CHTMLMessageBox(const QString &caption, const QString &text, MessageKind kind, QWidget *parent)
    : CHTMLDialog(TemplateUnits, parent), m_text(text), m_kind(kind)
{
    setWindowTitle(caption);
    PageButton *ok = addPageButton(QStringLiteral("ButtonOK"), StringId::PageButtonOk);
    ok->setDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, [this] { done(ResultOK); });
}

void CHTMLMessageBox::preparePage()
{
    HtmlPage page = HtmlPage::fromResource(QStringLiteral(":/dialogs/message.html"));
    MessagePage::setMessage(page, m_text);
    // The result is not needed here, since the box fits its content with or without an image.
    MessagePage::setStatusImage(page, m_kind);
    showPage(page);
    fitToContent();
}

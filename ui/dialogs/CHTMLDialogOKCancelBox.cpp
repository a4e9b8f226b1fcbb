/*
 * Builds the confirmation box: OK and Cancel end it with the base class's result codes, and
 * preparePage() fills the page from the stored message, kind and hint flag.
 */
#include "ui/dialogs/CHTMLDialogOKCancelBox.h"

#include "res/StringIds.h"
#include "ui/dialogs/HtmlPage.h"
#include "ui/dialogs/MessagePage.h"
#include "ui/dialogs/PageButton.h"

CHTMLDialogOKCancelBox::CHTMLDialogOKCancelBox(const QString &caption, const QString &text, MessageKind kind,
                                               bool showNag, QWidget *parent)
    : CHTMLDialog(TemplateUnits, parent), m_text(text), m_kind(kind), m_showNag(showNag)
{
    setWindowTitle(caption);
    PageButton *ok = addPageButton(QStringLiteral("ButtonOK"), StringId::PageButtonOk);
    PageButton *cancel = addPageButton(QStringLiteral("ButtonCancel"), StringId::PageButtonCancel);
    ok->setDefault(true);
    ok->setFocus();
    setTabOrder(ok, cancel);
    connect(ok, &QPushButton::clicked, this, [this] { done(ResultOK); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
}

void CHTMLDialogOKCancelBox::preparePage()
{
    HtmlPage page = HtmlPage::fromResource(QStringLiteral(":/dialogs/confirm.html"));
    MessagePage::setMessage(page, m_text);
    // This has to come before showPage(), because HtmlPage::html() leaves out elements whose style
    // is display:none.
    if (m_showNag)
        page.setStyleDisplay(QStringLiteral("tr_NagMessage"), QStringLiteral("inline"));
    const bool hasImage = MessagePage::setStatusImage(page, m_kind);
    showPage(page);
    // The kind's image decides the sizing: content size with one, the plain template size without.
    if (hasImage)
        fitToContent();
    else
        keepTemplateSize();
}

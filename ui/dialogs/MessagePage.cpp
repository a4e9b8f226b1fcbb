#include "ui/dialogs/MessagePage.h"

#include "ui/dialogs/HtmlPage.h"
#include "ui/dialogs/PageImages.h"

namespace MessagePage {

void setMessage(HtmlPage &page, const QString &text)
{
    page.setInnerHtml(QStringLiteral("spn_Message"), text.toHtmlEscaped());
}

bool setStatusImage(HtmlPage &page, MessageKind kind)
{
    const QString image = PageImages::statusImageUrl(kind);
    // An empty source would make the rich text engine draw its "missing
    // image" symbol.
    if (image.isEmpty()) {
        page.removeElement(QStringLiteral("img_StatusImage"));
        return false;
    }
    page.setAttribute(QStringLiteral("img_StatusImage"), QStringLiteral("src"), image);
    return true;
}

} // namespace MessagePage

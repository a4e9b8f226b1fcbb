#include "ui/dialogs/MessagePage.h"

#include "ui/dialogs/HtmlPage.h"
#include "ui/dialogs/PageImages.h"

namespace MessagePage {

void setMessage(HtmlPage &page, const QString &text)
{
    // The program's texts break their lines where a reader should see a
    // break (the string table's convention, as in the plain message box
    // and the tool tips); HTML would make a blank of it.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    page.setInnerHtml(QStringLiteral("spn_Message"), html);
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

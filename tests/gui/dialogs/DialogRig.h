#pragma once

#include "tests/support/QtPrinters.h"
#include "ui/dialogs/CHTMLDialog.h"
#include "ui/dialogs/PageBrowser.h"
#include "ui/dialogs/PageButton.h"

#include <QApplication>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

// Helpers to look at a shown dialog's page.
namespace DialogRig {

// Shows `dialog` (not modal: the test drives it) and lets it lay out.
inline void show(CHTMLDialog &dialog)
{
    dialog.show();
    QApplication::processEvents();
}

// The src of every image on the page, in order.
inline QStringList imageNames(const QTextDocument *document)
{
    QStringList names;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                names.append(it.fragment().charFormat().toImageFormat().name());
        }
    }
    return names;
}

inline QStringList statusImages(const QTextDocument *document)
{
    QStringList names;
    for (const QString &name : imageNames(document)) {
        if (!name.startsWith(QLatin1String("button:")))
            names.append(name);
    }
    return names;
}

// Whether any text on the page containing `text` is drawn bold.
inline bool isBold(const QTextDocument *document, const QString &text)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().contains(text) && it.fragment().charFormat().fontWeight() > QFont::Normal)
                return true;
        }
    }
    return false;
}

inline QString pageText(const CHTMLDialog &dialog)
{
    return dialog.browser()->toPlainText();
}

} // namespace DialogRig

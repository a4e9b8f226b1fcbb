#include "ui/dialogs/CHTMLDialog.h"

#include "res/StringTable.h"
#include "ui/dialogs/HtmlPage.h"
#include "ui/dialogs/PageBrowser.h"
#include "ui/dialogs/PageButton.h"

#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtMath>

CHTMLDialog::CHTMLDialog(QSize templateUnits, QWidget *parent)
    : QDialog(parent), m_browser(new PageBrowser(this)), m_templateUnits(templateUnits)
{
    // Modal to the main window, not to every window of the program.
    if (parent)
        setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
}

PageButton *CHTMLDialog::pageButton(const QString &elementId) const
{
    return findChild<PageButton *>(elementId);
}

PageButton *CHTMLDialog::addPageButton(const QString &elementId, int captionStringId)
{
    auto *button = new PageButton(elementId, loadString(captionStringId));
    m_browser->attachWidget(button->placeholder(), button);
    return button;
}

void CHTMLDialog::showPage(const HtmlPage &page)
{
    m_browser->setPage(page.html());
}

void CHTMLDialog::preparePageOnce()
{
    if (m_prepared)
        return;
    // Set before the call, so that a nested call from within preparePage() does not build the page
    // a second time.
    m_prepared = true;
    // Polishing applies the style's final fonts, which the size calculations in preparePage()
    // measure.
    ensurePolished();
    m_browser->ensurePolished();
    preparePage();
}

void CHTMLDialog::setVisible(bool visible)
{
    // Before QDialog centres the dialog on its parent, so it centres the
    // fitted size.
    if (visible)
        preparePageOnce();
    QDialog::setVisible(visible);
}

void CHTMLDialog::reject()
{
    // QDialog::reject() would end with 0; this gives Esc and the close box the result 2.
    done(ResultCancel);
}

QSize CHTMLDialog::dialogUnitsToPixels(QSize units, const QFont &font)
{
    const QFontMetrics metrics(font);
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const double averageWidth = double(metrics.horizontalAdvance(alphabet)) / alphabet.size();
    // With an average letter width of 7 and a height of 16, 290 by 97 units become 508 by 194
    // pixels: 290 * 7 / 4 = 507.5, rounded up, and 97 * 16 / 8 = 194.
    return QSize(qRound(units.width() * averageWidth / 4), qRound(units.height() * metrics.height() / 8.0));
}

QSize CHTMLDialog::templateSize() const
{
    return dialogUnitsToPixels(m_templateUnits, font());
}

void CHTMLDialog::fitToContent()
{
    QTextDocument *document = m_browser->document();
    const int frame = 2 * m_browser->frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_browser);
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const int maxWidth = screen.width() * 3 / 4;
    const int maxHeight = screen.height() * 3 / 4;

    int width = templateSize().width();
    document->setTextWidth(width - frame);
    const int contentWidth = qCeil(document->size().width()) + frame;
    width = qMin(maxWidth, qMax(width, contentWidth));
    document->setTextWidth(width - frame);
    int height = qCeil(document->size().height()) + frame;
    // Content that cannot be made as narrow as the screen allows (a table
    // of fixed widths) scrolls sideways; its scroll bar takes height.
    if (contentWidth > width)
        height += scrollBar;

    // The vertical scroll bar is there from the start or never. One shown
    // as needed comes while the page is laid out in the browser's first,
    // small size and takes its width from the page; wrapped that much
    // narrower, the page no longer fits the height measured here, so the
    // scroll bar stays and the end of the page (the buttons) is cut off.
    const bool scrolls = height > maxHeight;
    m_browser->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A page that scrolls keeps its buttons in view below it, so the box
    // can be answered without scrolling to its end.
    m_browser->setWidgetsPinned(scrolls);
    if (scrolls) {
        // Too long for the screen: it scrolls.
        height = maxHeight;
        width = qMin(maxWidth, width + scrollBar);
    }
    setFixedSize(width, height);
}

void CHTMLDialog::keepTemplateSize()
{
    setFixedSize(templateSize());
}

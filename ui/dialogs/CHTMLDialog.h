#pragma once

#include <QDialog>
#include <QSize>

class HtmlPage;
class PageBrowser;
class PageButton;

// Base of the program's HTML dialogs: a modal dialog showing one page of
// the resources in a PageBrowser, with the page's buttons as real widgets
// on the page. Esc and the close box end it with 2 (Cancel), the same as
// a Cancel button. The page is built from the dialog's data once, just
// before the dialog first shows, so it can be sized to the page before it
// is placed. UI thread only.
class CHTMLDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int ResultOK = 1;
    static constexpr int ResultCancel = 2;

    PageBrowser *browser() const { return m_browser; }
    // The button of the page element `elementId`, or null.
    PageButton *pageButton(const QString &elementId) const;

    // Builds the page now if that has not happened yet (showing does it).
    void preparePageOnce();

    void reject() override;
    void setVisible(bool visible) override;

    // Dialog units, as dialog templates give sizes: a quarter of the
    // average character width and an eighth of the character height of
    // `font`.
    static QSize dialogUnitsToPixels(QSize units, const QFont &font);

protected:
    CHTMLDialog(QSize templateUnits, QWidget *parent);

    // Fills the page with the dialog's data and shows it (showPage), then
    // sizes the dialog.
    virtual void preparePage() = 0;

    // A button on the page's placeholder "button:<elementId>".
    PageButton *addPageButton(const QString &elementId, int captionStringId);
    void showPage(const HtmlPage &page);
    // The template's size in pixels.
    QSize templateSize() const;
    // Fixed size: as wide as the template or the page's content, whichever
    // is wider, and as high as the content (within the screen). A page
    // higher than that scrolls, its buttons held in view below it.
    void fitToContent();
    void keepTemplateSize();

private:
    PageBrowser *m_browser;
    QSize m_templateUnits;
    bool m_prepared = false;
};

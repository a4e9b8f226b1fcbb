#pragma once

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QTextBrowser>

// The HTML view of the dialogs: shows one page given as source and does
// nothing a browser would do besides. No navigation (links, dropped files,
// history keys), no context menu, no text selection; F5 and Ctrl+N are
// swallowed. Widgets can be attached to image placeholders of the page
// (<img src="button:ButtonOK" width="100" height="23">), so real buttons
// sit where the page lays them out and move with it. Images made at run
// time are handed in by name. UI thread only.
class PageBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit PageBrowser(QWidget *parent = nullptr);

    void setPage(const QString &html);

    // Keeps `widget` (made a child of the viewport) on the placeholder image
    // named `name`, with the placeholder's title as its tool tip; hidden
    // while the page has no such placeholder.
    void attachWidget(const QString &name, QWidget *widget);
    // While pinned, the attached widgets stay in view in a strip below the
    // page instead of moving with it, each at its placeholder's left edge:
    // for a page that scrolls, whose buttons would otherwise be scrolled
    // away. The strip is as high as the tallest placeholder with a margin
    // above and below.
    void setWidgetsPinned(bool pinned);
    // An image the page refers to by `name` (its src).
    void setImage(const QString &name, const QImage &image);

    // The placeholder image's rectangle in viewport coordinates; null when
    // the page has none of that name.
    QRect placeholderRect(const QString &name) const;
    QString placeholderToolTip(const QString &name) const;

    // F5 (refresh) and Ctrl+N (new window).
    static bool isSwallowedKey(const QKeyEvent *event);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;
    QVariant loadResource(int type, const QUrl &name) override;

private:
    struct Placeholder {
        int position = -1;
        QSize size;
        QString toolTip;
    };

    // Above and below the pinned widgets; the pages' cells pad their
    // content so much.
    static constexpr int PinnedStripMargin = 8;

    Placeholder findPlaceholder(const QString &name) const;
    void placeWidgets();
    void schedulePlacement();
    void stretchBackground();

    QHash<QString, QPointer<QWidget>> m_attached;
    QHash<QString, QImage> m_images;
    // The body's background image as the page gave it; stretched to the
    // view's width, so a horizontal gradient spans the page.
    QImage m_backgroundStrip;
    bool m_placementPending = false;
    bool m_widgetsPinned = false;
};

/*
 * Renders one HTML page in a text browser and keeps real widgets lying over the image placeholders
 * in its text. setPage() loads the source, keeps the page's background image and places the
 * widgets; resizing, scrolling and changes of the document's size place them again. Each placement
 * looks a widget's placeholder up by name in the laid-out document and turns its text position
 * into a rectangle, so no positions are stored between calls. The input handlers shut out
 * navigation, drops, context menus and the two swallowed keys.
 */
#include "ui/dialogs/PageBrowser.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>

PageBrowser::PageBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Dialog mode: the page is read, not selected or followed.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setUndoRedoEnabled(false);
    // The pages bring their own padding. A margin would also show the
    // tiled background's far end (white) left of the gradient's start.
    document()->setDocumentMargin(0);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    // Text that reflows moves the placeholders even when the view keeps its size, so placement
    // follows the layout too.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &PageBrowser::schedulePlacement);
}

void PageBrowser::setPage(const QString &html)
{
    setHtml(html);
    const QBrush background = document()->rootFrame()->frameFormat().background();
    // Taken before stretchBackground() puts a scaled copy in the frame format, so that later
    // resizes scale the page's own image and not an already stretched one. A page without a
    // background image clears the strip of the page before.
    m_backgroundStrip = background.style() == Qt::TexturePattern ? background.textureImage() : QImage();
    stretchBackground();
    // The new page may give a placeholder another title or lack it, in which case the tool tip
    // becomes empty.
    for (auto it = m_attached.cbegin(); it != m_attached.cend(); ++it) {
        if (it.value())
            it.value()->setToolTip(placeholderToolTip(it.key()));
    }
    placeWidgets();
}

void PageBrowser::attachWidget(const QString &name, QWidget *widget)
{
    // setParent() hides the widget; placeWidgets() shows it again if the page has its placeholder.
    widget->setParent(viewport());
    m_attached.insert(name, widget);
    widget->setToolTip(placeholderToolTip(name));
    placeWidgets();
}

void PageBrowser::setWidgetsPinned(bool pinned)
{
    m_widgetsPinned = pinned;
    int strip = 0;
    if (pinned) {
        for (auto it = m_attached.cbegin(); it != m_attached.cend(); ++it)
            strip = qMax(strip, placeholderRect(it.key()).height());
        // With a tallest placeholder of 23 pixels the strip is 23 + 2 * 8 = 39 pixels high.
        strip += 2 * PinnedStripMargin;
    }
    // The viewport clips its children: pinned widgets sit on the browser,
    // in the margin kept free below the viewport.
    setViewportMargins(0, 0, 0, strip);
    QWidget *parent = pinned ? static_cast<QWidget *>(this) : viewport();
    for (QWidget *widget : std::as_const(m_attached)) {
        if (!widget || widget->parentWidget() == parent)
            continue;
        // A new parent takes the focus away; the default button keeps it.
        const bool focused = window()->focusWidget() == widget;
        widget->setParent(parent);
        if (focused)
            widget->setFocus();
    }
    // Needed after the loop, because widgets given a new parent are hidden and their old
    // coordinates belonged to the other parent.
    placeWidgets();
}

void PageBrowser::setImage(const QString &name, const QImage &image)
{
    // Only stores the image and lays nothing out again, so hand it in before setPage() for
    // loadResource() to find it.
    m_images.insert(name, image);
}

// Walks the fragments of each text block and returns the first image whose name matches. Without a
// match the position stays -1, which placeholderRect() tests for. A width or height the page does
// not state comes out as 0.
PageBrowser::Placeholder PageBrowser::findPlaceholder(const QString &name) const
{
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat() || format.toImageFormat().name() != name)
                continue;
            const QTextImageFormat image = format.toImageFormat();
            return {fragment.position(), QSize(qRound(image.width()), qRound(image.height())), format.toolTip()};
        }
    }
    return {};
}

QRect PageBrowser::placeholderRect(const QString &name) const
{
    const Placeholder placeholder = findPlaceholder(name);
    if (placeholder.position < 0)
        return QRect();
    QTextCursor cursor(document());
    cursor.setPosition(placeholder.position);
    const QRect before = cursorRect(cursor);
    // An inline image takes up one character in the document, so the cursor positions before and
    // after it enclose it; their distance stands in for a missing width.
    cursor.setPosition(placeholder.position + 1);
    const QRect after = cursorRect(cursor);
    const QSize size(placeholder.size.width() > 0 ? placeholder.size.width() : after.left() - before.left(),
                     placeholder.size.height() > 0 ? placeholder.size.height() : before.height());

    // cursorRect() gives the line's top; an inline image stands on the
    // baseline, so its top is the line's ascent above the baseline.
    const QTextBlock block = document()->findBlock(placeholder.position);
    // The layout counts positions from the start of its block, not of the document. A block
    // without a valid line falls back to the image's height as ascent, which puts the image at the
    // line's top.
    const QTextLine line = block.layout()->lineForTextPosition(placeholder.position - block.position());
    const int ascent = line.isValid() ? qRound(line.ascent()) : size.height();
    // With a line top of 40, an ascent of 30 and a height of 23, the image's top is 40 + 30 - 23 =
    // 47.
    return QRect(QPoint(before.left(), before.top() + ascent - size.height()), size);
}

QString PageBrowser::placeholderToolTip(const QString &name) const
{
    return findPlaceholder(name).toolTip;
}

void PageBrowser::placeWidgets()
{
    // Cleared first, so a size change reported from here on can schedule another run. After a
    // direct call a timer still waiting merely repeats the placement.
    m_placementPending = false;
    for (auto it = m_attached.cbegin(); it != m_attached.cend(); ++it) {
        QWidget *widget = it.value();
        // The map holds QPointers: a widget deleted elsewhere reads as null here.
        if (!widget)
            continue;
        QRect rect = placeholderRect(it.key());
        if (rect.isNull()) {
            widget->hide();
            continue;
        }
        if (m_widgetsPinned) {
            const QRect view = viewport()->geometry();
            // Pinned widgets are children of the browser, so the viewport's offset is added to the
            // left edge. Vertically they are centred in the margin: 39 high with a widget of 23
            // leaves 8 above it.
            rect.moveTo(view.left() + rect.left(), view.bottom() + 1 + (viewportMargins().bottom() - rect.height()) / 2);
        }
        widget->setGeometry(rect);
        widget->show();
    }
}

void PageBrowser::schedulePlacement()
{
    // The layout reports size changes while it lays out; place afterwards.
    if (m_placementPending)
        return;
    // Several size changes before control returns to the event loop share one placement.
    m_placementPending = true;
    QTimer::singleShot(0, this, &PageBrowser::placeWidgets);
}

void PageBrowser::stretchBackground()
{
    if (m_backgroundStrip.isNull() || viewport()->width() <= 0)
        return;
    QTextFrame *root = document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    // The brush tiles its image; scaled to exactly the viewport's width, it does not repeat
    // sideways. The height stays as it was.
    format.setBackground(QBrush(m_backgroundStrip.scaled(viewport()->width(), m_backgroundStrip.height(),
                                                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    root->setFrameFormat(format);
}

bool PageBrowser::isSwallowedKey(const QKeyEvent *event)
{
    const QKeyCombination key = event->keyCombination();
    // The whole combination is compared, modifiers included, so Shift+F5 or Ctrl+Shift+N is not
    // swallowed.
    return key == QKeyCombination(Qt::Key_F5) || key == QKeyCombination(Qt::ControlModifier, Qt::Key_N);
}

bool PageBrowser::event(QEvent *event)
{
    // Taking the override keeps any F5 or Ctrl+N shortcut from firing; the
    // key press that follows is swallowed in keyPressEvent().
    if (event->type() == QEvent::ShortcutOverride && isSwallowedKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QTextBrowser::event(event);
}

void PageBrowser::keyPressEvent(QKeyEvent *event)
{
    if (isSwallowedKey(event)) {
        event->accept();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void PageBrowser::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting keeps the event from going on to the parent widget.
    event->accept();
}

void PageBrowser::dragEnterEvent(QDragEnterEvent *event)
{
    event->ignore();
}

void PageBrowser::dragMoveEvent(QDragMoveEvent *event)
{
    event->ignore();
}

void PageBrowser::dropEvent(QDropEvent *event)
{
    event->ignore();
}

void PageBrowser::resizeEvent(QResizeEvent *event)
{
    // The base class goes first: it lays the text out for the new width, and the placeholder
    // positions depend on that.
    QTextBrowser::resizeEvent(event);
    stretchBackground();
    placeWidgets();
}

void PageBrowser::scrollContentsBy(int dx, int dy)
{
    QTextBrowser::scrollContentsBy(dx, dy);
    // Positions are computed afresh from the scrolled view rather than shifted by dx and dy, so
    // they cannot drift.
    placeWidgets();
}

void PageBrowser::doSetSource(const QUrl &, QTextDocument::ResourceType)
{
    // The page is set by setPage() only: links, history keys and reloads
    // never replace it.
}

QVariant PageBrowser::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource) {
        // Images from setImage() come first, matched by the URL's text, so one stored under a
        // "button:" name replaces the blank.
        const auto image = m_images.constFind(name.toString());
        if (image != m_images.cend())
            return *image;
        if (name.scheme() == QLatin1String("button")) {
            // A placeholder: the button widget covers it.
            QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
            blank.fill(Qt::transparent);
            return blank;
        }
    }
    return QTextBrowser::loadResource(type, name);
}

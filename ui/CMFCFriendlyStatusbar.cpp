#include "ui/CMFCFriendlyStatusbar.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/CommandIds.h"

#include <QEvent>
#include <QLabel>
#include <QResizeEvent>

namespace {

struct PaneLayout {
    int id;
    int width;    // pixels
    bool stretch; // takes the free width, `width` at least
};

constexpr PaneLayout Panes[] = {
    {PaneId::Status, 200, true},
    {PaneId::TextSize, 115, false},
    {PaneId::LogIndicator, 34, false},
    {PaneId::LogSize, 115, false},
};

// The widest text a fixed pane shows. The pixel widths above were chosen
// for a narrow desktop font; a wider one still gets the whole text.
QString widestText(int paneId)
{
    switch (paneId) {
    case PaneId::TextSize: return formatString(loadString(StringId::TextSizeBytes), {99998.0});
    case PaneId::LogIndicator: return loadString(StringId::LogIndicatorText);
    case PaneId::LogSize: return formatString(loadString(StringId::LogSizeBytes), {99998.0});
    default: return {};
    }
}

// Holds the status text pane and sizes it to itself. A QLabel asks its
// parent's layout for a new geometry at every text change; in the bar that
// relaid the bar and then the whole window (the dock areas repainted) each
// time the status text changed, about twice a second in a continuous ping.
// Held here, the label asks only this holder, which passes on only a change
// of the height the text needs (a new font). The pane takes the width the
// bar gives it, `leastWidth` at least, as it did.
class StretchPaneHolder : public QWidget {
public:
    StretchPaneHolder(QLabel *pane, int leastWidth, QWidget *parent)
        : QWidget(parent), m_pane(pane), m_leastWidth(leastWidth)
    {
        pane->setParent(this);
        m_height = pane->sizeHint().height();
    }

    QSize sizeHint() const override { return {m_leastWidth, m_height}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            const int height = m_pane->sizeHint().height();
            if (height != m_height) {
                m_height = height;
                updateGeometry();
            }
        }
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        m_pane->setGeometry(QRect(QPoint(0, 0), event->size()));
        QWidget::resizeEvent(event);
    }

private:
    QLabel *m_pane;
    int m_leastWidth;
    int m_height = 0;
};

} // namespace

CMFCFriendlyStatusbar::CMFCFriendlyStatusbar(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    for (const PaneLayout &layout : Panes) {
        // Each pane starts with its prompt string (a single blank) until its
        // state update fills it.
        auto *pane = new QLabel(loadString(layout.id), this);
        pane->setObjectName(QStringLiteral("pane_%1").arg(layout.id));
        // The status text carries the host text as typed: never markup
        // (an <img> would make Qt load whatever file it names).
        pane->setTextFormat(Qt::PlainText);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        const int margins = pane->contentsMargins().left() + pane->contentsMargins().right()
            + 2 * pane->frameWidth() + 4;
        const int fit = pane->fontMetrics().horizontalAdvance(widestText(layout.id)) + margins;
        pane->installEventFilter(this);
        // A pane of fixed width and height, or one in a holder, takes new
        // text without asking the window for a new layout: the text size
        // pane changes with every row written, the status text with every
        // cycle.
        if (layout.stretch) {
            addPermanentWidget(new StretchPaneHolder(pane, layout.width, this), 1);
        } else {
            pane->setFixedSize(qMax(layout.width, fit), pane->sizeHint().height());
            addPermanentWidget(pane, 0);
        }
        m_panes.insert(layout.id, pane);
    }
}

const QList<int> &CMFCFriendlyStatusbar::paneIds()
{
    static const QList<int> ids = [] {
        QList<int> list;
        for (const PaneLayout &layout : Panes)
            list.append(layout.id);
        return list;
    }();
    return ids;
}

void CMFCFriendlyStatusbar::setPaneText(int paneId, const QString &text)
{
    if (QLabel *label = m_panes.value(paneId); label && label->text() != text)
        label->setText(text);
}

QString CMFCFriendlyStatusbar::paneText(int paneId) const
{
    const QLabel *label = m_panes.value(paneId);
    return label ? label->text() : QString();
}

void CMFCFriendlyStatusbar::setPaneBackground(int paneId, const QColor &color, const QColor &textColor)
{
    QLabel *label = m_panes.value(paneId);
    if (!label || (paneBackground(paneId) == color && (!color.isValid() || paneTextColor(paneId) == textColor)))
        return;
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, color);
        palette.setColor(QPalette::WindowText, textColor);
        label->setPalette(palette);
        label->setAutoFillBackground(true);
    } else {
        label->setPalette(QPalette());
        label->setAutoFillBackground(false);
    }
}

QColor CMFCFriendlyStatusbar::paneTextColor(int paneId) const
{
    const QLabel *label = m_panes.value(paneId);
    return label ? label->palette().color(QPalette::WindowText) : QColor();
}

QColor CMFCFriendlyStatusbar::paneBackground(int paneId) const
{
    const QLabel *label = m_panes.value(paneId);
    if (!label || !label->autoFillBackground())
        return {};
    return label->palette().color(QPalette::Window);
}

void CMFCFriendlyStatusbar::setPaneToolTip(int paneId, const QString &text)
{
    if (QLabel *label = m_panes.value(paneId); label && label->toolTip() != text)
        label->setToolTip(text);
}

bool CMFCFriendlyStatusbar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (auto it = m_panes.cbegin(); it != m_panes.cend(); ++it) {
            if (it.value() == watched) {
                emit paneDoubleClicked(it.key());
                return true;
            }
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

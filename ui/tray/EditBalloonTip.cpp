/*
 * Shows an error balloon whose point touches a line edit, as a frameless window that does not take
 * the focus. showBalloon is the way in: it closes a balloon already on the edit, then builds,
 * sizes, places and shows a new one and starts its timeout. One outline function supplies both the
 * painted shape and the window mask, so the two agree. The balloon is placed once and never
 * follows the edit; instead an event filter closes it when the edit or its window changes. Closing
 * also deletes it.
 */
#include "ui/tray/EditBalloonTip.h"

#include "ui/dialogs/PageImages.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace {

// The point: its tip touches the edit ArrowX pixels from the balloon's
// left edge; it is ArrowWidth wide at the body and ArrowHeight high.
constexpr int ArrowX = 18;
constexpr int ArrowWidth = 16;
constexpr int ArrowHeight = 12;
constexpr int Radius = 6;
constexpr int MaxTextWidth = 320;
const QColor Background(0xff, 0xff, 0xe1);
const QColor Border(0x76, 0x76, 0x76);

} // namespace

// The edit's window becomes the parent, which is what lets balloonOn find the balloon among that
// window's children. The edit must not be null here; showBalloon checks that first.
EditBalloonTip::EditBalloonTip(QLineEdit *edit, const QString &title, const QString &text)
    : QWidget(edit->window(), Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_edit(edit), m_window(edit->window()), m_editObject(edit), m_windowObject(edit->window()),
      m_title(new QLabel(title, this)), m_text(new QLabel(text, this))
{
    setObjectName(QStringLiteral("EditBalloonTip"));
    // Every close() leads to deletion, so a pointer from showBalloon must not be kept beyond the
    // balloon's closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    QPalette colours = palette();
    colours.setColor(QPalette::Window, Background);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(false);

    auto *icon = new QLabel(this);
    icon->setPixmap(QPixmap(PageImages::statusImagePath(MessageKind::Error))
                        .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    // Plain text keeps markup characters in the message from being interpreted.
    m_title->setTextFormat(Qt::PlainText);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    // One line where it fits: a wrapping label would otherwise settle for
    // a narrow column.
    const QFontMetrics metrics(m_text->font());
    // Measures the text wrapped at 320 pixels; the height of 10000 merely leaves room for the
    // lines. A text 150 wide gets a minimum of 152, while a long one is held at 320.
    const int oneLine = metrics.boundingRect(QRect(0, 0, MaxTextWidth, 10000), Qt::TextWordWrap, text).width();
    m_text->setMinimumWidth(qMin(MaxTextWidth, oneLine + 2));
    m_text->setMaximumWidth(MaxTextWidth);

    auto *layout = new QGridLayout(this);
    // The top margin is 12 + 8 = 20 pixels, since the point takes up the first 12.
    layout->setContentsMargins(10, ArrowHeight + 8, 12, 10);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(6);
    layout->addWidget(icon, 0, 0);
    layout->addWidget(m_title, 0, 1);
    layout->addWidget(m_text, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    // Ties the window's size to the layout's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Two filters are needed: the edit reports typing and its own hiding, the window reports being
    // moved, resized, hidden or changed in state.
    edit->installEventFilter(this);
    m_window->installEventFilter(this);
    connect(edit, &QObject::destroyed, this, &QWidget::close);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &QWidget::close);
}

// Returns nullptr, showing nothing, for a null or invisible edit or a minimized window.
EditBalloonTip *EditBalloonTip::showBalloon(QLineEdit *edit, const QString &title, const QString &text)
{
    if (!edit || !edit->isVisible() || edit->window()->isMinimized())
        return nullptr;
    if (EditBalloonTip *previous = balloonOn(edit))
        previous->close();
    auto *balloon = new EditBalloonTip(edit, title, text);
    balloon->adjustSize();
    balloon->placeAtEdit();
    balloon->show();
    balloon->m_timeout.start(TimeoutMs);
    return balloon;
}

EditBalloonTip *EditBalloonTip::balloonOn(const QLineEdit *edit)
{
    if (!edit)
        return nullptr;
    const QList<EditBalloonTip *> balloons = edit->window()->findChildren<EditBalloonTip *>();
    for (EditBalloonTip *balloon : balloons) {
        // The visibility test skips a balloon that has been closed but still awaits its deferred
        // deletion.
        if (balloon->m_editObject == edit && balloon->isVisible())
            return balloon;
    }
    return nullptr;
}

QString EditBalloonTip::title() const
{
    return m_title->text();
}

QString EditBalloonTip::text() const
{
    return m_text->text();
}

void EditBalloonTip::placeAtEdit()
{
    // For an edit 200 wide and 24 high the tip lands at (24, 20), slightly inside the edit, and
    // the balloon's left edge 6 pixels in. A narrow edit 30 wide is pointed at in its middle, 15.
    const QPoint tip = m_edit->mapToGlobal(QPoint(qMin(ArrowX + 6, m_edit->width() / 2), m_edit->height() - 4));
    move(tip - QPoint(ArrowX, 0));
}

// The inset shrinks the shape on all sides: the mask uses 0, the painted border 0.5.
QPainterPath EditBalloonTip::outline(qreal inset) const
{
    const QRectF body(inset, ArrowHeight + inset, width() - 2 * inset, height() - ArrowHeight - 2 * inset);
    QPainterPath path;
    path.addRoundedRect(body, Radius, Radius);
    QPainterPath point;
    point.moveTo(ArrowX, inset);
    // The point's base reaches one pixel into the body, so the union below yields a single outline
    // with no border line between them.
    point.lineTo(ArrowX, ArrowHeight + 1 + inset);
    point.lineTo(ArrowX + ArrowWidth, ArrowHeight + 1 + inset);
    point.closeSubpath();
    return path.united(point);
}

void EditBalloonTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Background);
    painter.setPen(QPen(Border, 1));
    // Half a pixel of inset keeps the one-pixel border stroke inside the mask.
    painter.drawPath(outline(0.5));
}

void EditBalloonTip::resizeEvent(QResizeEvent *event)
{
    // Without a compositor a window cannot be partly transparent: the mask
    // cuts the rounded body and its point out of the rectangle.
    setMask(QRegion(outline(0).toFillPolygon().toPolygon()));
    QWidget::resizeEvent(event);
}

void EditBalloonTip::mousePressEvent(QMouseEvent *)
{
    close();
}

bool EditBalloonTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editObject) {
        // Typing closes the balloon; the key still goes to the edit.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::Hide)
            close();
    } else if (watched == m_windowObject) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            // The balloon has its own global position and would stay behind, pointing at the wrong
            // place.
            close();
            break;
        default:
            break;
        }
    }
    // The event is not consumed here, so the edit and the window still handle it as usual.
    return QWidget::eventFilter(watched, event);
}

/*
 * A push button that restyles itself when the pointer enters or leaves and derives its page
 * placeholder from its object name.
 */
#include "ui/dialogs/PageButton.h"

#include "ui/dialogs/PageImages.h"

PageButton::PageButton(const QString &elementId, const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    // placeholder() reads this name back, so "ButtonOK" yields "button:ButtonOK"; renaming the
    // button later would break the match with the page.
    setObjectName(elementId);
    setCursor(Qt::PointingHandCursor);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // m_face already starts as Normal, but only this call applies the style sheet.
    setFace(Face::Normal);
}

QString PageButton::placeholder() const
{
    return QStringLiteral("button:") + objectName();
}

void PageButton::enterEvent(QEnterEvent *event)
{
    setFace(Face::Hover);
    QPushButton::enterEvent(event);
}

void PageButton::leaveEvent(QEvent *event)
{
    setFace(Face::Normal);
    QPushButton::leaveEvent(event);
}

void PageButton::setFace(Face face)
{
    m_face = face;
    // The caption is dark blue on the normal face and red on the hover face.
    const bool hover = face == Face::Hover;
    setStyleSheet(QStringLiteral("QPushButton { border-image: url(%1) 4 4 4 4 stretch stretch; border-width: 4px;"
                                 " padding: 0px; color: %2; font-weight: bold; }")
                      .arg(hover ? PageImages::hoverFacePath() : PageImages::facePath(),
                           hover ? QStringLiteral("#cc0000") : QStringLiteral("#0b2a6f")));
}

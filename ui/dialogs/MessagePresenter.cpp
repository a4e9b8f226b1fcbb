/*
 * Shows messages, confirmations and plain notices as ordinary QMessageBox dialogs, each built on
 * the stack and run with exec(), so a call returns when the user has closed its box.
 */
#include "ui/dialogs/MessagePresenter.h"

#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QMessageBox>

namespace {

QMessageBox::Icon iconFor(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Information: break;
    }
    // Information leaves the switch to end here, as does a value outside the cases.
    return QMessageBox::Information;
}

} // namespace

void MessageBoxPresenter::showMessage(QWidget *parent, const QString &caption, const QString &text,
                                      MessageKind kind)
{
    QMessageBox box(iconFor(kind), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

ConfirmAnswer MessageBoxPresenter::askConfirmation(QWidget *parent, const QString &caption, const QString &text,
                                                   MessageKind kind, bool showNote)
{
    // The note of the HTML confirmation box comes with that box.
    Q_UNUSED(showNote);
    QMessageBox box(iconFor(kind), caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Ok);
    // Esc and the close box count as the Cancel button; comparing with Ok alone turns every other
    // result into Cancel.
    return box.exec() == QMessageBox::Ok ? ConfirmAnswer::Ok : ConfirmAnswer::Cancel;
}

void MessageBoxPresenter::showPlainMessage(QWidget *parent, const QString &text, PlainBoxIcon icon)
{
    // An icon other than Warning gives a box without one.
    QMessageBox box(icon == PlainBoxIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    loadString(StringId::AppTitle), text, QMessageBox::Ok, parent);
    box.exec();
}

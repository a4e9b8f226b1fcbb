/*
 * Creates each box on the stack, passes it to the current runner and turns the result into an
 * answer where the caller needs one. The runner gets a reference to a local object, so it must
 * finish with the box before it returns and must not keep the reference.
 */
#include "ui/dialogs/HtmlMessagePresenter.h"

#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/dialogs/CHTMLDialogOKCancelBox.h"
#include "ui/dialogs/CHTMLMessageBox.h"

#include <QMessageBox>

HtmlMessagePresenter::HtmlMessagePresenter(ModalRunner runner)
{
    setModalRunner(std::move(runner));
}

void HtmlMessagePresenter::setModalRunner(ModalRunner runner)
{
    // An empty runner is replaced by exec(), because calling an empty std::function throws; run()
    // can therefore call m_runner without a check.
    m_runner = runner ? std::move(runner) : [](QDialog &dialog) { return dialog.exec(); };
}

int HtmlMessagePresenter::run(QDialog &dialog)
{
    return m_runner(dialog);
}

void HtmlMessagePresenter::showMessage(QWidget *parent, const QString &caption, const QString &text,
                                       MessageKind kind)
{
    CHTMLMessageBox box(caption, text, kind, parent);
    run(box);
}

ConfirmAnswer HtmlMessagePresenter::askConfirmation(QWidget *parent, const QString &caption, const QString &text,
                                                    MessageKind kind, bool showNote)
{
    CHTMLDialogOKCancelBox box(caption, text, kind, showNote, parent);
    // Only 1 counts as consent, so 0 from a dialog closed some other way is also Cancel.
    return run(box) == CHTMLDialog::ResultOK ? ConfirmAnswer::Ok : ConfirmAnswer::Cancel;
}

void HtmlMessagePresenter::showPlainMessage(QWidget *parent, const QString &text, PlainBoxIcon icon)
{
    // The platform's own box, for the few messages that come before or
    // instead of the HTML boxes: the application title as caption, OK only.
    QMessageBox box(icon == PlainBoxIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    loadString(StringId::AppTitle), text, QMessageBox::Ok, parent);
    run(box);
}

void HtmlMessagePresenter::showAbout(QWidget *parent, const AboutActions &actions)
{
    CHTMLAboutDialog about(actions, parent);
    run(about);
}

#pragma once

#include "ui/dialogs/CHTMLAboutDialog.h"
#include "ui/dialogs/MessagePresenter.h"

#include <functional>

class QDialog;

// Runs one modal box and returns its result. The default runs exec();
// tests put in one that looks at the box and answers it.
using ModalRunner = std::function<int(QDialog &)>;

// The program's boxes as the main frame shows them: ShowMessage through
// CHTMLMessageBox, confirmations through CHTMLDialogOKCancelBox, the
// plain box through QMessageBox, and the About box. Every box runs through
// one ModalRunner, the seam where tests answer them. UI thread only.
class HtmlMessagePresenter : public MessagePresenter {
public:
    explicit HtmlMessagePresenter(ModalRunner runner = {});

    void setModalRunner(ModalRunner runner);

    void showMessage(QWidget *parent, const QString &caption, const QString &text, MessageKind kind) override;
    // Ok when closed with OK; Cancel for Cancel, Esc, the close box or
    // anything else.
    ConfirmAnswer askConfirmation(QWidget *parent, const QString &caption, const QString &text,
                                  MessageKind kind, bool showNote) override;
    void showPlainMessage(QWidget *parent, const QString &text, PlainBoxIcon icon) override;
    void showAbout(QWidget *parent, const AboutActions &actions);

private:
    int run(QDialog &dialog);

    ModalRunner m_runner;
};

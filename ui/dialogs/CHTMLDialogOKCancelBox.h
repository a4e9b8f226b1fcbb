#pragma once

#include "res/MessageKind.h"
#include "ui/dialogs/CHTMLDialog.h"

// The program's confirmation box (MessagePresenter::askConfirmation): the page confirm.html
// with the status image of the kind, the message, ButtonOK (1) and
// ButtonCancel (2), and the hint row tr_NagMessage when asked for. Sized
// to the page's content, except for a kind without an image, which keeps
// the template's size. Lives on the caller's stack for one modal run.
class CHTMLDialogOKCancelBox : public CHTMLDialog {
    Q_OBJECT
public:
    static constexpr QSize TemplateUnits{290, 97};

    CHTMLDialogOKCancelBox(const QString &caption, const QString &text, MessageKind kind, bool showNag,
                           QWidget *parent = nullptr);

    QString text() const { return m_text; }
    MessageKind kind() const { return m_kind; }
    bool showsNag() const { return m_showNag; }

protected:
    void preparePage() override;

private:
    QString m_text;
    MessageKind m_kind;
    bool m_showNag;
};

#pragma once

#include "res/MessageKind.h"
#include "ui/dialogs/CHTMLDialog.h"

// The program's message box (ShowMessage): the page message.html with the
// status image of the kind, the message and one OK button. The caption is
// the window title. Sized to the page's content. Lives on the caller's
// stack for one modal run.
class CHTMLMessageBox : public CHTMLDialog {
    Q_OBJECT
public:
    static constexpr QSize TemplateUnits{263, 54};

    CHTMLMessageBox(const QString &caption, const QString &text, MessageKind kind, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    MessageKind kind() const { return m_kind; }

protected:
    void preparePage() override;

private:
    QString m_text;
    MessageKind m_kind;
};

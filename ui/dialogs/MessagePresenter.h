#pragma once

#include "res/MessageKind.h"

#include <QString>

class QWidget;

enum class ConfirmAnswer { Ok, Cancel };

// Shows the program's modal boxes for the main frame. The frame's
// ShowMessage, confirmations and showPlainMessage all go through one
// presenter, so tests can answer the boxes and the HTML boxes can take the
// place of the plain ones without touching the callers.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;

    virtual void showMessage(QWidget *parent, const QString &caption, const QString &text,
                             MessageKind kind) = 0;
    // Cancel also when the box was closed without a choice.
    virtual ConfirmAnswer askConfirmation(QWidget *parent, const QString &caption, const QString &text,
                                MessageKind kind, bool showNote) = 0;
    // The plain box: the application title as caption, OK only.
    virtual void showPlainMessage(QWidget *parent, const QString &text, PlainBoxIcon icon) = 0;
};

// Plain QMessageBox boxes.
class MessageBoxPresenter : public MessagePresenter {
public:
    void showMessage(QWidget *parent, const QString &caption, const QString &text,
                     MessageKind kind) override;
    ConfirmAnswer askConfirmation(QWidget *parent, const QString &caption, const QString &text,
                                  MessageKind kind, bool showNote) override;
    void showPlainMessage(QWidget *parent, const QString &text, PlainBoxIcon icon) override;
};

#pragma once

#include "engine/FrameInterface.h"

#include <QString>

class QWidget;

// Shows the program's modal boxes for the main frame. The frame's
// ShowMessage, AskConfirmation and showPlainMessage all go through one
// presenter, so tests can answer the boxes and the HTML boxes can take the
// place of the plain ones without touching the callers.
class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;

    virtual void showMessage(QWidget *parent, const QString &caption, const QString &text,
                             MessageKind kind) = 0;
    // 1 OK, 2 Cancel.
    virtual int askConfirmation(QWidget *parent, const QString &caption, const QString &text,
                                MessageKind kind, bool showNote) = 0;
    // The plain box: the application title as caption, OK only.
    virtual void showPlainMessage(QWidget *parent, const QString &text, PlainBoxIcon icon) = 0;
};

// Plain QMessageBox boxes.
class MessageBoxPresenter : public MessagePresenter {
public:
    void showMessage(QWidget *parent, const QString &caption, const QString &text,
                     MessageKind kind) override;
    int askConfirmation(QWidget *parent, const QString &caption, const QString &text, MessageKind kind,
                        bool showNote) override;
    void showPlainMessage(QWidget *parent, const QString &text, PlainBoxIcon icon) override;
};

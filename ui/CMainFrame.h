#pragma once

#include "engine/FrameInterface.h"

#include <QMainWindow>

#include <memory>

class QComboBox;
class QLabel;
class QTextEdit;
class QToolButton;
class ProbeController;
class ResultWriter;
class TextDocumentSink;
namespace platform {
class EchoService;
}

// The main window: host box, Ping command, Results view and status text.
// It owns the probe controller and everything the controller writes to.
class CMainFrame : public QMainWindow, public FrameInterface {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget *parent = nullptr);
    ~CMainFrame() override;

    ProbeController &controller() { return *m_controller; }
    QComboBox *FindHostCombo() const { return m_hostBox; }
    QTextEdit *resultsView() const { return m_results; }

    void OnPing();

    // FrameInterface
    QString hostBoxText() const override;
    void ReturnFocusToHostBox() override;
    void ShowMessage(const QString &caption, const QString &text, MessageKind kind) override;
    int AskConfirmation(const QString &caption, const QString &text, MessageKind kind,
                        bool showNote) override;
    void showPlainMessage(const QString &text, PlainBoxIcon icon) override;
    bool BalloonTipsEnabled() const override;
    bool showHostBoxBalloon(const QString &title, const QString &text) override;
    void RefreshBars() override;
    void AddHostOnUse(const QString &host) override;
    void beep() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createToolBar();
    void createStatusBar();

    QComboBox *m_hostBox = nullptr;
    QToolButton *m_pingButton = nullptr;
    QTextEdit *m_results = nullptr;
    QLabel *m_statusPane = nullptr;

    // Declared in construction order; the controller goes first on
    // destruction, while the writer and the view it writes to still exist.
    std::unique_ptr<platform::EchoService> m_echoService;
    std::unique_ptr<TextDocumentSink> m_resultsSink;
    std::unique_ptr<ResultWriter> m_writer;
    std::unique_ptr<ProbeController> m_controller;
};

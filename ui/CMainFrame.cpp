#include "ui/CMainFrame.h"

#include "engine/ProbeController.h"
#include "output/ResultWriter.h"
#include "output/TextDocumentSink.h"
#include "platform/EchoService.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {
constexpr int HostBoxWidth = 250;
} // namespace

CMainFrame::CMainFrame(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(loadString(StringId::MainWindowTitle));

    m_results = new QTextEdit(this);
    m_results->setReadOnly(true);
    setCentralWidget(m_results);

    m_echoService = std::make_unique<platform::EchoService>();
    m_resultsSink = std::make_unique<TextDocumentSink>(m_results->document());
    m_writer = std::make_unique<ResultWriter>(*m_resultsSink, nullptr);
    m_controller = std::make_unique<ProbeController>(*this, *m_writer, *m_echoService);

    createToolBar();
    createStatusBar();
    RefreshBars();
    resize(900, 600);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::createToolBar()
{
    QToolBar *hosts = addToolBar(loadString(StringId::HostsToolbarTitle));
    hosts->setObjectName(QStringLiteral("HostsToolbar"));
    hosts->addWidget(new QLabel(loadString(StringId::HostLabel), hosts));

    m_hostBox = new QComboBox(hosts);
    m_hostBox->setEditable(true);
    m_hostBox->setInsertPolicy(QComboBox::NoInsert);
    m_hostBox->setFixedWidth(HostBoxWidth);
    hosts->addWidget(m_hostBox);
    connect(m_hostBox->lineEdit(), &QLineEdit::returnPressed, this, &CMainFrame::OnPing);

    m_pingButton = new QToolButton(hosts);
    hosts->addWidget(m_pingButton);
    connect(m_pingButton, &QToolButton::clicked, this, &CMainFrame::OnPing);
}

void CMainFrame::createStatusBar()
{
    m_statusPane = new QLabel(this);
    statusBar()->addWidget(m_statusPane, 1);
}

void CMainFrame::OnPing()
{
    m_controller->OnPing();
    RefreshBars();
}

QString CMainFrame::hostBoxText() const
{
    return m_hostBox->currentText().section(QLatin1Char('\n'), 0, 0);
}

void CMainFrame::ReturnFocusToHostBox()
{
    m_hostBox->setFocus();
    m_hostBox->lineEdit()->setCursorPosition(0);
}

void CMainFrame::ShowMessage(const QString &caption, const QString &text, MessageKind kind)
{
    const auto icon = kind == MessageKind::Error ? QMessageBox::Critical
        : kind == MessageKind::Warning           ? QMessageBox::Warning
                                                 : QMessageBox::Information;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
    box.exec();
}

int CMainFrame::AskConfirmation(const QString &caption, const QString &text, MessageKind kind,
                                bool showNote)
{
    Q_UNUSED(kind);
    Q_UNUSED(showNote);
    const auto answer = QMessageBox::question(this, caption, text, QMessageBox::Ok | QMessageBox::Cancel);
    return answer == QMessageBox::Ok ? 1 : 2;
}

void CMainFrame::showPlainMessage(const QString &text, PlainBoxIcon icon)
{
    QMessageBox box(icon == PlainBoxIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    QApplication::applicationName(), text, QMessageBox::Ok, this);
    box.exec();
}

bool CMainFrame::BalloonTipsEnabled() const
{
    return false;
}

bool CMainFrame::showHostBoxBalloon(const QString &, const QString &)
{
    return false;
}

void CMainFrame::RefreshBars()
{
    const OperationState &state = m_controller->state();
    const bool pinging = state.m_bPinging || state.m_bContinuousActive;
    m_pingButton->setText(loadString(pinging ? StringId::ButtonCancelPing : StringId::ButtonPing));
    m_pingButton->setEnabled(!state.m_bTracing && !state.m_bLookingUp);
    m_statusPane->setText(formatString(loadString(StringId::StatusPaneFormat),
                                        {loadString(StringId::StatusPaneLabel), m_controller->statusText()}));
}

void CMainFrame::AddHostOnUse(const QString &host)
{
    if (m_hostBox->findText(host, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        m_hostBox->addItem(host);
}

void CMainFrame::beep()
{
    QApplication::beep();
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    m_controller->closeRunningOperations();
    event->accept();
}

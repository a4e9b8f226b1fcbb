#include "ui/CReRuzaApp.h"

#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/AppIcon.h"
#include "ui/CMainFrame.h"

#include <QApplication>

CReRuzaApp::CReRuzaApp(QObject *parent)
    : QObject(parent), m_version(productVersion())
{
}

CReRuzaApp::~CReRuzaApp() = default;

QString CReRuzaApp::productVersion()
{
    return QStringLiteral(RERUZA_PRODUCT_VERSION);
}

bool CReRuzaApp::InitInstance()
{
    // The settings store is found by these two names.
    QApplication::setOrganizationName(loadString(StringId::CompanyName));
    QApplication::setApplicationName(loadString(StringId::AppTitle));
    // No display name: Qt would append it to every window title, and the
    // main window's title is the program's own text, exactly.
    QApplication::setWindowIcon(AppIcon::icon());
    QApplication::setDesktopFileName(QStringLiteral("reruza"));

    m_frame = std::make_unique<CMainFrame>(m_version);
    if (m_prepare)
        m_prepare(*m_frame);
    if (!m_frame->Create()) {
        m_frame.reset();
        return false;
    }

    // The version decides before any saved layout is applied: the layout
    // of another version is dropped, not restored and written back. An
    // unchanged version shows the window where the saved layout put it; a
    // first start or a new version opens it maximised.
    if (m_frame->CheckWorkspaceVersion()) {
        m_frame->restoreWorkspace();
        m_frame->show();
    } else {
        m_frame->showMaximized();
    }
    m_frame->repaint();

    m_frame->setWindowTitle(loadString(StringId::MainWindowTitle));
    m_frame->loadHostHistory();
    m_frame->ReturnFocusToHostBox();
    return true;
}

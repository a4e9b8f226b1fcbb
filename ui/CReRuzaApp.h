#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class CMainFrame;

// The application object: runs the start-up sequence (InitInstance) on the
// QApplication that main() made and owns the main frame for the run.
// UI thread only.
class CReRuzaApp : public QObject {
    Q_OBJECT
public:
    explicit CReRuzaApp(QObject *parent = nullptr);
    ~CReRuzaApp() override;

    // The product version compiled into this build; a stored layout of
    // another version is not restored.
    static QString productVersion();

    // Start-up: application names and icon, the main frame created and
    // shown (maximised on a first start or after a version change, else as
    // the saved layout placed it), the title. False: the program ends.
    bool InitInstance();

    CMainFrame *mainFrame() const { return m_frame.get(); }

    // Seams for tests, set before InitInstance: another product version,
    // and a hook that sees the frame right after its construction (before
    // its creation can show a box).
    void setProductVersion(const QString &version) { m_version = version; }
    void setFramePreparer(std::function<void(CMainFrame &)> prepare) { m_prepare = std::move(prepare); }

private:
    QString m_version;
    std::function<void(CMainFrame &)> m_prepare;
    std::unique_ptr<CMainFrame> m_frame;
};

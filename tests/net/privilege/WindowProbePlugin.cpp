// A Qt generic plugin that the capability test plants into the real program
// through QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS, the way an attacker
// would. Loaded while QApplication is built, it waits for the main window,
// records what a plugin can do in that process (its capability sets, a
// packet socket, raw sockets among the descriptors it finds open; again
// once the trace is done), drives Ping and Trace through the window's own
// commands, looks at the probe helper the window runs meanwhile (its
// capability sets and NoNewPrivs), or answers the no-permission box, and
// writes what it saw to the file named by RERUZA_PROBE_REPORT, one "key
// value" line each. Then it quits.
//
// RERUZA_PROBE_EXPECT: "echo" (ping and trace 127.0.0.1) or "refusal" (the
// echo handle fails and its box is answered).

#include "ui/CommandIds.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include <linux/if_ether.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Bounds every wait of the probe; the test's own time-out is longer.
constexpr int ProbeLimitMs = 90000;
constexpr int PollMs = 50;

// The lines of a task's status that start with one of the keys, joined.
QString statusLines(const QString &statusPath, const QList<QByteArray> &keys)
{
    QFile file(statusPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable");
    QStringList found;
    for (const QByteArray &line : file.readAll().split('\n'))
        for (const QByteArray &key : keys)
            if (line.startsWith(key + ':'))
                found.append(QString::fromLatin1(line.simplified()));
    return found.join(QLatin1Char(' '));
}

QString capabilityLines(const QString &statusPath)
{
    return statusLines(statusPath, {"CapPrm", "CapEff"});
}

// "helper NAME CapPrm: ... CapEff: ... NoNewPrivs: N" of each process the
// window's threads started (the probe helper, while a run uses it).
QStringList childLines()
{
    QStringList found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task) + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().simplified().split(' ')) {
            if (pid.isEmpty())
                continue;
            const QString process = QStringLiteral("/proc/") + QString::fromLatin1(pid);
            QFile comm(process + QStringLiteral("/comm"));
            const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromLatin1(comm.readAll().trimmed())
                                                                : QStringLiteral("?");
            found.append(QStringLiteral("helper %1 %2")
                             .arg(name, statusLines(process + QStringLiteral("/status"),
                                                    {"CapPrm", "CapEff", "NoNewPrivs"})));
        }
    }
    return found;
}

// The raw and packet sockets among the process's open descriptors, as
// "raw-sockets N" and one "raw-socket FD DOMAIN PROTOCOL" line each: what a
// plugin could forge packets with or sniff on.
QStringList rawSocketLines(const QString &when)
{
    QStringList found;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &entry : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const int fd = entry.toInt();
        int type = 0;
        int domain = 0;
        int protocol = 0;
        socklen_t size = sizeof type;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) < 0)
            continue; // not a socket
        size = sizeof domain;
        ::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size);
        size = sizeof protocol;
        ::getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &size);
        if (type == SOCK_RAW || domain == AF_PACKET)
            found.append(QStringLiteral("raw-socket %1 %2 %3 %4").arg(when).arg(fd).arg(domain).arg(protocol));
    }
    found.prepend(QStringLiteral("raw-sockets %1 %2").arg(when).arg(found.size()));
    return found;
}

class WindowProbe : public QObject {
public:
    WindowProbe()
        : m_report(qEnvironmentVariable("RERUZA_PROBE_REPORT"))
        , m_expect(qEnvironmentVariable("RERUZA_PROBE_EXPECT"))
        , m_deadline(ProbeLimitMs)
    {
        m_timer.setInterval(PollMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start();
    }

    ~WindowProbe() override
    {
        m_stopWatching.store(true);
        if (m_helperWatch.joinable())
            m_helperWatch.join();
    }

private:
    enum class Stage { WaitWindow, WaitPing, WaitTrace, WaitRefusalBox, Done };

    void step()
    {
        if (m_stage == Stage::Done)
            return;
        if (m_deadline.hasExpired()) {
            finish(QStringLiteral("timeout stage %1").arg(int(m_stage)));
            return;
        }
        switch (m_stage) {
        case Stage::WaitWindow: waitWindow(); break;
        case Stage::WaitPing: waitPing(); break;
        case Stage::WaitTrace: waitTrace(); break;
        case Stage::WaitRefusalBox: waitRefusalBox(); break;
        case Stage::Done: break;
        }
    }

    void waitWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *window = qobject_cast<QMainWindow *>(widget); window && window->isVisible())
                m_window = window;
        if (!m_window)
            return;
        recordPrivileges();
        auto *host = m_window->findChild<QComboBox *>(QStringLiteral("HostCombo"));
        if (!host) {
            finish(QStringLiteral("error no host box"));
            return;
        }
        host->setEditText(QStringLiteral("127.0.0.1"));
        if (m_expect != QLatin1String("refusal"))
            m_helperWatch = std::thread([this] { watchForHelper(); });
        issue(CommandId::Ping);
        m_stage = m_expect == QLatin1String("refusal") ? Stage::WaitRefusalBox : Stage::WaitPing;
    }

    // What a plugin planted in this process can do: with every capability
    // dropped before Qt loaded it, nothing a plain user could not.
    void recordPrivileges()
    {
        m_lines.append(QStringLiteral("window up"));
        m_lines.append(QStringLiteral("process ") + capabilityLines(QStringLiteral("/proc/self/status")));
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            m_lines.append(QStringLiteral("task ")
                           + capabilityLines(tasks.filePath(task) + QStringLiteral("/status")));
        const int packet = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
        m_lines.append(packet >= 0 ? QStringLiteral("packet-socket opened")
                                   : QStringLiteral("packet-socket refused %1").arg(QString::fromLatin1(strerrorname_np(errno))));
        if (packet >= 0)
            ::close(packet);
        m_lines.append(rawSocketLines(QStringLiteral("at-start")));
    }

    // The helper lives only while a run uses it, a few milliseconds for a
    // ping of loopback: looked for every millisecond from another thread
    // (the window's thread may be busy then). It starts with its permitted
    // capability and sets NoNewPrivs as it drops it, before it serves: the
    // first look that finds NoNewPrivs set is kept, or else the last one
    // that found the helper at all.
    void watchForHelper()
    {
        QStringList seen;
        while (!m_stopWatching.load() && !m_deadline.hasExpired()) {
            const QStringList lines = childLines();
            if (!lines.isEmpty())
                seen = lines;
            if (!lines.filter(QStringLiteral("NoNewPrivs: 1")).isEmpty())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard lock(m_helperMutex);
        m_helperLines = seen;
    }

    void issue(int command)
    {
        auto *action = m_window->findChild<QAction *>(QStringLiteral("command_%1").arg(command));
        if (action)
            action->trigger();
        else
            finish(QStringLiteral("error no command %1").arg(command));
    }

    QString results() const
    {
        auto *view = m_window->findChild<QTextEdit *>();
        return view ? view->toPlainText() : QString();
    }

    void waitPing()
    {
        const QString text = results();
        if (text.contains(QStringLiteral("Ping Unsuccessful")) || QApplication::activeModalWidget()) {
            finish(QStringLiteral("ping failed"));
            return;
        }
        if (!text.contains(QStringLiteral("Ping Successful")))
            return;
        // The ping worker has reported its last line; Trace is enabled once
        // the controller has seen it finish.
        auto *trace = m_window->findChild<QAction *>(QStringLiteral("command_%1").arg(CommandId::Trace));
        if (!trace || !trace->isEnabled())
            return;
        m_lines.append(QStringLiteral("ping ok"));
        issue(CommandId::Trace);
        m_stage = Stage::WaitTrace;
    }

    void waitTrace()
    {
        const QString text = results();
        if (text.contains(QStringLiteral("Host not reached")) || QApplication::activeModalWidget()) {
            finish(QStringLiteral("trace failed"));
            return;
        }
        if (text.contains(QStringLiteral("Host reached"))) {
            m_lines.append(rawSocketLines(QStringLiteral("after-trace")));
            finish(QStringLiteral("trace ok"));
        }
    }

    void waitRefusalBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The Results pane shows its lines when it next paints, which may be
        // after the box is up: wait for them (the deadline bounds the wait).
        const QString text = results();
        if (!text.contains(QStringLiteral("setcap")))
            return;
        // One line per line of the box, so the test can look for the fix.
        for (const QString &line : box->text().split(QLatin1Char('\n')))
            m_lines.append(QStringLiteral("box ") + line);
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("setcap")) || line.contains(QStringLiteral("sysctl")))
                m_lines.append(QStringLiteral("results ") + line.trimmed());
        box->done(QMessageBox::Ok);
        finish(QStringLiteral("refusal answered"));
    }

    void finish(const QString &last)
    {
        m_stopWatching.store(true);
        if (m_helperWatch.joinable())
            m_helperWatch.join();
        {
            std::lock_guard lock(m_helperMutex);
            m_lines.append(m_helperLines);
        }
        m_lines.append(last);
        m_stage = Stage::Done;
        m_timer.stop();
        QFile report(m_report);
        if (report.open(QIODevice::WriteOnly | QIODevice::Truncate))
            report.write((m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        // After the box has gone: a queued quit ends the event loop of
        // QApplication::exec() itself.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    }

    const QString m_report;
    const QString m_expect;
    QDeadlineTimer m_deadline;
    QTimer m_timer;
    Stage m_stage = Stage::WaitWindow;
    QPointer<QMainWindow> m_window;
    QStringList m_lines;
    std::thread m_helperWatch;
    std::atomic<bool> m_stopWatching{false}; // atomic: read by the watch
    std::mutex m_helperMutex;
    QStringList m_helperLines; // guarded by m_helperMutex
};

} // namespace

class WindowProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "WindowProbePlugin.json")
public:
    QObject *create(const QString &, const QString &) override { return new WindowProbe; }
};

#include "WindowProbePlugin.moc"

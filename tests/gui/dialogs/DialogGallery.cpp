// Shows each of the program's dialogs and saves a picture of it into the
// folder given as the one argument: a message of each kind, a long one
// with line breaks, the boxes with a text higher than the screen, the
// confirmation with and without its hint row, the About box, a button's
// hover face and a balloon tip. For looking at, under Xvfb or offscreen.
//
//   dialog_gallery --tray FOLDER
// hides a window into the system tray (Xvfb with a tray such as trayer
// running), saves a picture of the screen, prints the icon's geometry and
// waits up to 20 s for a click on the icon to bring the window back; exit
// status 0 when it came back.

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/AppIcon.h"
#include "ui/dialogs/CHTMLAboutDialog.h"
#include "ui/dialogs/CHTMLDialogOKCancelBox.h"
#include "ui/dialogs/CHTMLMessageBox.h"
#include "ui/dialogs/PageBrowser.h"
#include "ui/dialogs/PageButton.h"
#include "ui/tray/EditBalloonTip.h"
#include "ui/tray/SystemTray.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSystemTrayIcon>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

bool save(const QPixmap &picture, const QDir &folder, const char *name)
{
    const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool shoot(CHTMLDialog &dialog, const QDir &folder, const char *name)
{
    dialog.show();
    settle();
    const bool saved = save(dialog.grab(), folder, name);
    dialog.hide();
    return saved;
}

QString tallText()
{
    QStringList lines;
    for (int line = 1; line <= 100; ++line)
        lines.append(QStringLiteral("Line %1 of a report that goes on.").arg(line));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

int trayRun(const QDir &folder)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::printf("%s\n", qPrintable(SystemTray::unavailableText()));
        return 1;
    }
    QMainWindow window;
    window.setWindowTitle(formatString(loadString(StringId::MainTitleLocalHost),
                                       {loadString(StringId::ProductText), u"h1", u"198.18.0.2"}));
    window.setGeometry(100, 100, 500, 300);
    window.show();
    settle();
    SystemTray tray(&window, AppIcon::icon());
    tray.OnSystemTray();
    settle();
    QThread::msleep(500);
    settle();
    save(QGuiApplication::primaryScreen()->grabWindow(0), folder, "tray");
    const QRect icon = tray.trayIcon()->geometry();
    std::printf("icon %d %d %d %d hidden=%d tip=%s\n", icon.x(), icon.y(), icon.width(), icon.height(),
                int(!window.isVisible()), qPrintable(tray.trayIcon()->toolTip()));
    std::fflush(stdout);
    for (int i = 0; i < 200 && tray.isInTray(); ++i) {
        QApplication::processEvents();
        QThread::msleep(100);
    }
    settle();
    std::printf("restored=%d inTray=%d iconVisible=%d\n", int(window.isVisible()), int(tray.isInTray()),
                int(tray.trayIcon()->isVisible()));
    return window.isVisible() ? 0 : 1;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--tray") {
        QApplication::setWindowIcon(AppIcon::icon());
        return trayRun(QDir(QString::fromLocal8Bit(argv[2])));
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(QStringLiteral("."));
    QApplication::setWindowIcon(AppIcon::icon());
    // The pointer away from the buttons, so they show their normal face.
    QCursor::setPos(0, 0);

    bool ok = true;
    {
        CHTMLMessageBox box(loadString(StringId::ResetGui), loadString(StringId::MsgGuiReset), MessageKind::Information);
        ok &= shoot(box, folder, "message-information");
    }
    {
        CHTMLMessageBox box(loadString(StringId::CaptionWarning), loadString(StringId::MsgEnterHostFirst),
                            MessageKind::Warning);
        ok &= shoot(box, folder, "message-warning");
    }
    {
        CHTMLMessageBox box(loadString(StringId::CaptionLogError),
                            QStringLiteral("Could not open the log file <b>/tmp/a&b.rtf</b>."), MessageKind::Error);
        ok &= shoot(box, folder, "message-error-escaped");
    }
    {
        CHTMLMessageBox box(loadString(StringId::CaptionStartupError), QStringLiteral("A kind of 7: no image."),
                            static_cast<MessageKind>(7));
        ok &= shoot(box, folder, "message-kind7");
    }
    {
        CHTMLMessageBox box(loadString(StringId::CaptionSettingsNotSaved),
                            formatString(loadString(StringId::MsgSettingsNotSaved),
                                         {u"/home/someone/.config/Ondrel Software/ReRuza.conf", u"Permission denied"}),
                            MessageKind::Warning);
        ok &= shoot(box, folder, "message-settings-not-saved");
    }
    {
        // Higher than the screen: the page scrolls, its button stays in view.
        CHTMLMessageBox box(loadString(StringId::CaptionWarning), tallText(), MessageKind::Warning);
        ok &= shoot(box, folder, "message-higher-than-the-screen");
    }
    {
        CHTMLDialogOKCancelBox box(loadString(StringId::CaptionConfirmDeleteHost), tallText(), MessageKind::Warning,
                                   true);
        ok &= shoot(box, folder, "confirm-higher-than-the-screen");
    }
    {
        CHTMLDialogOKCancelBox box(loadString(StringId::CaptionConfirmDeleteHost),
                                   formatString(loadString(StringId::MsgConfirmDeleteHost), {u"198.18.0.2"}),
                                   MessageKind::Warning, true);
        ok &= shoot(box, folder, "confirm-with-nag");
    }
    {
        CHTMLDialogOKCancelBox box(loadString(StringId::CaptionExportFileDeleteWarning),
                                   loadString(StringId::MsgExportConfirmReplace), MessageKind::Warning, false);
        ok &= shoot(box, folder, "confirm-without-nag");
    }
    {
        CHTMLAboutDialog about(AboutActions{});
        ok &= shoot(about, folder, "about");
        // The OK button with the pointer over it.
        about.show();
        settle();
        PageButton *button = about.pageButton(QStringLiteral("ButtonOK"));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &enter);
        settle();
        const QRect area = button->geometry().adjusted(-130, -10, 10, 10);
        ok &= save(about.browser()->viewport()->grab(area), folder, "about-ok-hover");
        about.hide();
    }
    {
        // The balloon is a window of its own: a picture of the screen.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *label = new QLabel(loadString(StringId::HostLabel), &window);
        auto *edit = new QLineEdit(&window);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addStretch();
        window.setGeometry(40, 40, 420, 160);
        window.show();
        settle();
        EditBalloonTip::showBalloon(edit, loadString(StringId::CaptionInputError),
                                    loadString(StringId::MsgEnterHostFirst));
        settle();
        QScreen *screen = QGuiApplication::primaryScreen();
        ok &= save(screen->grabWindow(0, 20, 20, 480, 220), folder, "balloon");
    }
    return ok ? 0 : 1;
}

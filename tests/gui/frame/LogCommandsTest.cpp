/*
 * Drives the logging of the main window through its commands, controls and status panes, and
 * compares the log file's bytes, the recorded message boxes and the look of the window with exact
 * expectations. A test prepares the settings store, and where needed the log file, before it
 * starts the program, since logging at launch depends on both. After that the helpers issue a
 * command or type a path and refresh the bars, because the size pane and the purge of a large log
 * are handled at a refresh. Results go through the result writer into one RTF document, whose
 * closing brace moves to the new end with an append.
 */
#include "output/ResultWriter.h"
#include "FrameRig.h"

#include "settings/SettingsPersistence.h"
#include "settings/SettingsStore.h"
#include "tests/support/OtherUser.h"
#include "ui/CMFCFriendlyStatusbar.h"
#include "ui/results/CStatusViewPane.h"
#include "ui/CommandIds.h"
#include "ui/LogFileCommands.h"
#include "ui/OptionsContainer.h"
#include "ui/options/OptionControlIds.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray Header = "{\\rtf1 \\par }";
// A start line with any date and time.
const QRegularExpression StartLine(uR"( \\par \{[A-Z][a-z]{2} \d{2}, \d{4}  \d{2}:\d{2}:\d{2}\} \\par )"_s);

// The window with its log in a folder of the test: the store names the log
// file (and, when asked, has logging on) before the program starts.
class LogCommandsTest : public ::testing::Test {
protected:
    // Only the store is prepared here. Each test calls startProgram itself, so it can first change
    // the path, switch logging on or put a file in place.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        clearSettingsStore();
        setStoredLogPath(logPath());
    }

    void setStoredLogPath(const QString &path)
    {
        SettingsStore::open()->setValue(u"Options/"_s + SettingsValue::LogString, path);
    }
    // The switch is stored as the number 1 or 0, not as a bool. It counts only for a program
    // started afterwards.
    void setStoredLogging(bool on)
    {
        SettingsStore::open()->setValue(u"Options/"_s + SettingsValue::LogCheck, on ? 1 : 0);
    }

    // The ASSERT leaves only this function, not the calling test. Assigning to start builds the
    // new program before the old one is destroyed, so a test that starts twice has to reset start
    // first.
    void startProgram()
    {
        start = std::make_unique<AppStart>();
        ASSERT_TRUE(start->started);
        frame().RefreshBars();
    }

    CMainFrame &frame() { return start->frame(); }
    LogFileCommands &log() { return frame().logCommands(); }
    QList<RecordingPresenter::Box> &boxes() { return *start->boxes; }
    bool logging() { return frame().controller().settings().m_bLogging; }
    // Gives the first action placed for the command, or a null pointer when the command has no
    // placement, because QList::value falls back to a default value.
    QAction *placement(int id) { return frame().commands().placements(id).value(0); }
    QLineEdit *pathEdit() { return frame().findChild<QLineEdit *>(controlName(ControlId::LogPath)); }
    QCheckBox *loggingCheck() { return frame().findChild<QCheckBox *>(controlName(ControlId::LogToggle)); }
    CMFCFriendlyStatusbar &panes() { return statusPanes(frame()); }

    // The refresh belongs to the step: without it the size pane would still show the state before
    // the command. It can also purge a log that is over its limit, so a test that must see the log
    // before a purge issues the command directly.
    void issue(int id)
    {
        frame().commands().issue(id);
        frame().RefreshBars();
    }
    // Takes the way of a real result, so the fragment reaches the log only while logging is on.
    // Fragments passed here end in their own closing brace, as the document must.
    void write(const QString &fragment) { frame().resultWriter().AppendResult(fragment, QString(), TextStyle::Plain); }
    // Types a path into the log path edit as the user would.
    void typePath(const QString &path)
    {
        // The insert replaces the selection, so an empty path clears the edit instead of leaving
        // the old text.
        pathEdit()->selectAll();
        pathEdit()->insert(path);
        frame().RefreshBars();
    }

    QString logPath() const { return m_dir.filePath(u"log.rtf"_s); }
    // A file that is missing or cannot be read gives the same empty array as an empty file. Tests
    // that mean "no file" therefore ask QFile::exists.
    QByteArray logBytes(const QString &path = QString()) const
    {
        QFile file(path.isEmpty() ? logPath() : path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeLog(const QByteArray &bytes) const
    {
        // WriteOnly truncates, so the bytes replace whatever the log held. The file is flushed and
        // closed when it goes out of scope, before the caller starts the program.
        QFile file(logPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Declared before start, so it is destroyed after it: the program is gone before its folder is
    // removed.
    QTemporaryDir m_dir;
    std::unique_ptr<AppStart> start;
};

TEST_F(LogCommandsTest, StartingWritesHeaderAndStartLineThenEveryFragmentUntilStopped)
{
    startProgram();
    EXPECT_EQ(panes().paneText(PaneId::LogSize), "Log closed.");
    EXPECT_FALSE(QFile::exists(logPath()));

    issue(CommandId::StartLogging);
    EXPECT_TRUE(logging());
    EXPECT_TRUE(log().isLogOpen());
    const QByteArray started = logBytes();
    // The two spaces show the join. The empty document "{\rtf1 \par }" loses its brace, leaving
    // "{\rtf1 \par " with a trailing space, and the start line follows with a leading one.
    EXPECT_TRUE(started.startsWith("{\\rtf1 \\par  \\par {")) << started.constData();
    EXPECT_TRUE(StartLine.match(QString::fromLatin1(started)).hasMatch()) << started.constData();
    EXPECT_TRUE(started.endsWith(" \\par }"));

    write(u"{first} \\par }"_s);
    write(u"{second} \\par }"_s);
    // Each append takes the place of the last closing brace: chopped(1) drops the one after the
    // start line, "{first} \par }" brings a new one, and "{second} \par }" replaces that in turn.
    // One brace is left at the end.
    EXPECT_EQ(logBytes(), started.chopped(1) + "{first} \\par {second} \\par }");

    // The menu command toggles the same state as the button command, so it stops a log that the
    // button started.
    issue(CommandId::MenuStartLogging);
    EXPECT_FALSE(logging());
    EXPECT_FALSE(log().isLogOpen());
    write(u"{not logged} \\par }"_s);
    EXPECT_FALSE(logBytes().contains("not logged"));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(LogCommandsTest, CommandTextsControlsAndPanesFollowTheLoggingState)
{
    startProgram();
    struct Look {
        QString button, menu, clearButton;
        bool checked, readOnly, browseVisible, clearEnabled;
        QString indicator, indicatorTip, sizeText;
        QColor indicatorBackground;
    };
    // Compares every place that shows the logging state in one go, so a place left behind after a
    // switch is named together with the step. The size text is compared only by its start, because
    // the number of bytes is not part of the look. An invalid QColor() stands for a pane without a
    // background of its own.
    const auto check = [&](const Look &want, const char *when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(placement(CommandId::StartLogging)->text(), want.button);
        EXPECT_EQ(placement(CommandId::MenuStartLogging)->text(), want.menu);
        EXPECT_EQ(placement(CommandId::MenuShowLog)->text(), "&Show Log");
        EXPECT_EQ(placement(CommandId::MenuClearLog)->text(), "Cle&ar Log");
        EXPECT_EQ(placement(CommandId::ClearLog)->text(), want.clearButton);
        EXPECT_EQ(placement(CommandId::ClearLog)->isEnabled(), want.clearEnabled);
        EXPECT_EQ(placement(CommandId::MenuClearLog)->isEnabled(), want.clearEnabled);
        EXPECT_EQ(loggingCheck()->isChecked(), want.checked);
        EXPECT_EQ(pathEdit()->isReadOnly(), want.readOnly);
        EXPECT_EQ(frame().findChild<QAction *>(logBrowseButtonName())->isVisible(), want.browseVisible);
        EXPECT_EQ(panes().paneText(PaneId::LogIndicator), want.indicator);
        EXPECT_EQ(panes().pane(PaneId::LogIndicator)->toolTip(), want.indicatorTip);
        EXPECT_EQ(panes().paneBackground(PaneId::LogIndicator), want.indicatorBackground);
        EXPECT_TRUE(panes().paneText(PaneId::LogSize).startsWith(want.sizeText))
            << panes().paneText(PaneId::LogSize).toStdString();
    };
    const QString clearText = u"      Clear Log       "_s;
    check({u"      Start Logging       "_s, u"Start &Logging"_s, clearText, false, false, true, false, QString(),
           QString(), u"Log closed."_s, QColor()},
          "before");

    issue(CommandId::StartLogging);
    check({u"      Stop Logging       "_s, u"Stop &Logging"_s, clearText, true, true, false, true, u"  LOG"_s,
           u"Logging"_s, u"Log Size: "_s, QColor(0, 0, 255)},
          "logging");
    EXPECT_EQ(panes().paneTextColor(PaneId::LogIndicator), QColor(255, 255, 255));

    // The same command again is the stop. The expected look equals the one before the start, so
    // nothing of the running state may be left over.
    issue(CommandId::StartLogging);
    check({u"      Start Logging       "_s, u"Start &Logging"_s, clearText, false, false, true, false, QString(),
           QString(), u"Log closed."_s, QColor()},
          "stopped");

    // No path: nothing can start the log, show it or clear it.
    typePath(QString());
    for (int id : {CommandId::StartLogging, CommandId::MenuStartLogging, CommandId::ShowLog})
        EXPECT_FALSE(placement(id)->isEnabled()) << id;
    // The menu entry differs from the button here: it stays enabled with an empty path while the
    // button's action is disabled.
    EXPECT_TRUE(placement(CommandId::MenuShowLog)->isEnabled());
    EXPECT_FALSE(loggingCheck()->isEnabled());
}

TEST_F(LogCommandsTest, TheCheckBoxStartsAndStopsLoggingToo)
{
    startProgram();
    loggingCheck()->click();
    EXPECT_TRUE(logging());
    EXPECT_TRUE(loggingCheck()->isChecked());
    loggingCheck()->click();
    EXPECT_FALSE(logging());
    EXPECT_FALSE(loggingCheck()->isChecked());
    // In the header the first "\par" is followed by two spaces and not by " {", so it does not
    // count. The one hit is the start line, which also shows that stopping adds no line of this
    // form.
    EXPECT_EQ(logBytes().count("\\par {"), 1); // one start line
}

TEST_F(LogCommandsTest, StartingOnAnExistingLogAddsOnlyTheStartLine)
{
    writeLog("{\\rtf1 \\par {old entry} \\par }");
    startProgram();
    issue(CommandId::StartLogging);
    const QByteArray bytes = logBytes();
    EXPECT_TRUE(bytes.startsWith("{\\rtf1 \\par {old entry} \\par  \\par {")) << bytes.constData();
    EXPECT_EQ(bytes.count("\\rtf1"), 1);
    // Cutting out the start line with its surrounding paragraph marks must give back the old
    // document byte for byte, so the old entry was neither rewritten nor given a second header.
    EXPECT_EQ(QString::fromLatin1(bytes).remove(StartLine), "{\\rtf1 \\par {old entry} \\par }");
}

TEST_F(LogCommandsTest, LaunchingWithLoggingOnAddsAnEmptyParagraphAndTheStartLineThenTheBanner)
{
    writeLog("{\\rtf1 \\par {old entry} \\par }");
    setStoredLogging(true);
    startProgram();
    EXPECT_TRUE(logging());
    EXPECT_TRUE(log().isLogOpen());
    const QString text = QString::fromLatin1(logBytes());
    // The old document without its brace ends in "\par ", and one more " \par " follows as the
    // empty paragraph. StartLine must match exactly behind that. A start by command on the same
    // file has no such extra paragraph.
    const QString launch = u"{\\rtf1 \\par {old entry} \\par  \\par "_s;
    ASSERT_TRUE(text.startsWith(launch)) << text.toStdString();
    EXPECT_EQ(StartLine.match(text).capturedStart(), launch.size()) << text.toStdString();
    // What the window wrote at its start follows.
    EXPECT_TRUE(text.contains(u"ReRuza"_s));
    EXPECT_TRUE(text.endsWith(u"}"_s));
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(LogCommandsTest, LaunchingWithLoggingOnAndAnEmptyFileWritesTheHeaderFirst)
{
    writeLog(QByteArray());
    setStoredLogging(true);
    startProgram();
    const QString text = QString::fromLatin1(logBytes());
    // The start line comes directly after the header. The empty paragraph that a launch puts after
    // old entries would show here as a third "\par" before the brace.
    EXPECT_TRUE(text.startsWith(u"{\\rtf1 \\par  \\par {"_s)) << text.toStdString();
}

TEST_F(LogCommandsTest, ALogThatCannotBeOpenedAtLaunchIsReportedByTheFirstAppend)
{
    setStoredLogPath(m_dir.filePath(u"missing/log.rtf"_s));
    setStoredLogging(true);
    startProgram();
    // The start banner was the first append: one box, logging off, and the
    // Results pane still has the banner.
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].caption, "Log Error");
    // This text has no full stop, while the one for a failed start by command ends in one. Both
    // are compared exactly.
    EXPECT_EQ(boxes()[0].text, "Could not open the log file");
    EXPECT_EQ(boxes()[0].kind, MessageKind::Error);
    EXPECT_FALSE(logging());
    EXPECT_FALSE(resultsPane(frame()).plainText().isEmpty());
}

TEST_F(LogCommandsTest, ReservedExtensionsAreRefusedExactlyAsWritten)
{
    struct Row {
        const char *name;
        bool refused;
    };
    // The comparison is case-sensitive: "log.ini" is refused, but "LOG.INI" and "log.Exe" are
    // accepted and their files are created.
    const Row rows[] = {{"log.ini", true}, {"LOG.INI", false}, {"log.exe", true}, {"log.Exe", false}};
    startProgram();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        boxes().clear();
        typePath(m_dir.filePath(QString::fromLatin1(row.name)));
        issue(CommandId::StartLogging);
        EXPECT_EQ(logging(), !row.refused);
        EXPECT_EQ(QFile::exists(m_dir.filePath(QString::fromLatin1(row.name))), !row.refused);
        if (row.refused) {
            ASSERT_EQ(boxes().size(), 1);
            EXPECT_EQ(boxes()[0].caption, "Log Error - Reserved System File Extension");
            // The box quotes the last four characters, the dot included: "log.ini" gives '.ini'.
            EXPECT_EQ(boxes()[0].text, u"The Log file name cannot end with '"_s
                                           + QString::fromLatin1(row.name).right(4)
                                           + u"'.\nPlease choose another extension for the file name."_s);
        } else {
            EXPECT_TRUE(boxes().isEmpty());
            // Stops the log again. Otherwise the command in the next row would be a stop instead
            // of a start, and the path edit would still be read-only.
            issue(CommandId::StartLogging);
        }
    }
}

TEST_F(LogCommandsTest, AReservedNameAtLaunchSwitchesLoggingOffWithTheBox)
{
    setStoredLogPath(m_dir.filePath(u"log.ini"_s));
    setStoredLogging(true);
    startProgram();
    EXPECT_FALSE(logging());
    ASSERT_FALSE(boxes().isEmpty());
    EXPECT_EQ(boxes()[0].caption, "Log Error - Reserved System File Extension");
    EXPECT_FALSE(QFile::exists(m_dir.filePath(u"log.ini"_s)));
}

TEST_F(LogCommandsTest, StartingWithoutAPathShowsTheLogPaneAndSaysAPathIsNeeded)
{
    startProgram();
    frame().options().logOptions()->hide();
    typePath(QString());
    // Calls the handler directly, because an empty path disables the actions that would start the
    // log.
    log().OnToggleLogging();
    EXPECT_FALSE(logging());
    EXPECT_TRUE(frame().options().logOptions()->isVisible());
    ASSERT_EQ(boxes().size(), 1); // balloon tips are off in a fresh store
    EXPECT_EQ(boxes()[0].caption, "Log Error");
    EXPECT_EQ(boxes()[0].text, "You must provide a log file path to open the log.");
}

TEST_F(LogCommandsTest, AFileThatCannotBeOpenedOnStartIsReported)
{
    startProgram();
    typePath(m_dir.filePath(u"missing/log.rtf"_s));
    issue(CommandId::StartLogging);
    EXPECT_FALSE(logging());
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].caption, "Log Error");
    EXPECT_EQ(boxes()[0].text, "Could not open the log file.");
}

// User A plants ZtPlog.rtf -> the user's notes in a folder every user shares
// (mode 1777, as /tmp): logging there, by Start Logging or at launch, finds
// the link refused with one "Log Error" box, and neither entries nor Clear
// Log reach the notes (the purge, as Clear Log, empties only an open log).
TEST_F(LogCommandsTest, ALinkAnotherUserPlantedInASharedFolderLeadsNoEntryAndNoClearToItsTarget)
{
    SKIP_WITHOUT_OTHER_USER();
    const QByteArray notesBefore = "{\\rtf1 \\par {notes of the user} \\par }";
    const QString notes = m_dir.filePath(u"notes.rtf"_s);
    writeLog(notesBefore);
    // The notes are written under the log's name and then moved, so that nothing is left at
    // logPath() and the planted link is the only way from the log to them.
    ASSERT_TRUE(QFile::rename(logPath(), notes));
    const QString shared = m_dir.filePath(u"shared"_s);
    ASSERT_TRUE(OtherUser::makeFolder(shared, 01777, ::geteuid()));
    const QString planted = shared + u"/ZtPlog.rtf"_s;
    ASSERT_TRUE(OtherUser::plantLink(planted, QFile::encodeName(notes), OtherUser::uid()));
    const QString refusal = u"\"%1\" is a link that another user put into a shared folder, so it is not followed "
                            "and not used as a log.\nThe file it points to was left as it was. Please choose another "
                            "log file."_s.arg(planted);

    for (const bool atLaunch : {false, true}) {
        SCOPED_TRACE(atLaunch ? "logging on at launch" : "Start Logging");
        // Ends the program of the first round before the store is changed, so the two rounds do
        // not overlap.
        start.reset();
        setStoredLogPath(planted);
        setStoredLogging(atLaunch);
        startProgram();
        if (!atLaunch)
            issue(CommandId::StartLogging);
        write(u"{entry} \\par }"_s);
        issue(CommandId::ClearLog);

        EXPECT_EQ(logBytes(notes), notesBefore);
        EXPECT_FALSE(logging());
        EXPECT_FALSE(log().isLogOpen());
        // One box for the whole round: neither the entry nor Clear Log after the refusal may
        // report it again.
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes()[0].caption, "Log Error");
        EXPECT_EQ(boxes()[0].text, refusal);
    }
}

TEST_F(LogCommandsTest, ThePathEditIsTheSettingAndIsFixedWhileTheLogIsOpen)
{
    startProgram();
    const QString other = m_dir.filePath(u"other.rtf"_s);
    typePath(other);
    EXPECT_EQ(frame().controller().settings().logPath(), other);
    issue(CommandId::StartLogging);
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(pathEdit()->isReadOnly());
    // Real key events are sent because read-only blocks what a user types, not what a program sets
    // through the edit's own functions.
    QTest::keyClicks(pathEdit(), u"x"_s);
    EXPECT_EQ(pathEdit()->text(), other);
}

TEST_F(LogCommandsTest, ClearEmptiesTheLogAndTheNextEntryStartsAFreshDocument)
{
    startProgram();
    issue(CommandId::StartLogging);
    write(u"{entry} \\par }"_s);
    EXPECT_TRUE(placement(CommandId::ClearLog)->isEnabled());

    issue(CommandId::ClearLog);
    EXPECT_EQ(logBytes(), QByteArray());
    EXPECT_TRUE(logging());
    // With nothing left to clear, the command is disabled although the log is still open. The
    // tooltip of the size pane, which offers the double-click, is gone for the same reason.
    EXPECT_FALSE(placement(CommandId::ClearLog)->isEnabled());
    EXPECT_EQ(panes().paneText(PaneId::LogSize), "Log Size: 0 Bytes");
    EXPECT_EQ(panes().pane(PaneId::LogSize)->toolTip(), QString());

    write(u"{after} \\par }"_s);
    // The append to an empty file writes the header again but no start line, since logging was not
    // started anew.
    EXPECT_EQ(logBytes(), "{\\rtf1 \\par {after} \\par }");

    // A double-click on the log size pane is Clear Log as well.
    QTest::mouseDClick(panes().pane(PaneId::LogSize), Qt::LeftButton);
    // The double-click does not pass through issue(), so the refresh is made by hand.
    frame().RefreshBars();
    EXPECT_EQ(logBytes(), QByteArray());
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(LogCommandsTest, TheSizePaneShowsEachSizeAndPurgesALogOverItsLimit)
{
    struct Row {
        qint64 size;
        const char *text;
        QColor background;
    };
    // Sizes are decimal: below 100000 the pane counts bytes, from there it shows millions with two
    // decimals, so 100000 gives 0.10. The last row lies exactly on the limit of 4 x 1000000 and
    // must survive the refresh.
    const Row rows[] = {
        {99999, "Log Size: 99999 Bytes", QColor(0, 255, 0)},
        {100000, "Log Size: 0.10 Mb", QColor(0, 255, 0)},
        {2000000, "Log Size: 2.00 Mb", QColor(255, 255, 0)},
        {4000000, "Log Size: 4.00 Mb", QColor(255, 99, 71)},
    };
    startProgram();
    // The rows and the purge below are built on a limit of 4, so a different default stops the
    // test here and not at a confusing size.
    ASSERT_EQ(frame().controller().settings().m_nPurgeLogMB, 4);
    issue(CommandId::StartLogging);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.size);
        // Sets the size without going through the program. Growing a file this way fills it with
        // zero bytes, so the content is no RTF; only the size matters here.
        ASSERT_EQ(::truncate(QFile::encodeName(logPath()).constData(), row.size), 0);
        frame().RefreshBars();
        EXPECT_EQ(panes().paneText(PaneId::LogSize), row.text);
        EXPECT_EQ(panes().paneBackground(PaneId::LogSize), row.background);
        EXPECT_EQ(panes().pane(PaneId::LogSize)->toolTip(), "Double-click here to clear the text in the Log.");
        EXPECT_EQ(QFileInfo(logPath()).size(), row.size);
    }

    // One byte over four million: emptied at the next refresh, the pane
    // catches up at the one after.
    ASSERT_EQ(::truncate(QFile::encodeName(logPath()).constData(), 4000001), 0);
    frame().RefreshBars();
    EXPECT_EQ(QFileInfo(logPath()).size(), 0);
    EXPECT_TRUE(logging());
    EXPECT_TRUE(log().isLogOpen());
    frame().RefreshBars();
    EXPECT_EQ(panes().paneText(PaneId::LogSize), "Log Size: 0 Bytes");
}

// A log the kernel refuses to shrink: a sealed memory file (F_SEAL_SHRINK)
// reached through its /proc/self/fd path, so every purge fails (EPERM).
class UnshrinkableLog {
public:
    explicit UnshrinkableLog(qint64 size)
    {
        // Without MFD_ALLOW_SEALING the file would refuse the seal that is added below.
        m_fd = ::memfd_create("unshrinkable-log", MFD_ALLOW_SEALING | MFD_CLOEXEC);
        if (m_fd < 0)
            return;
        // The frame takes 13 bytes, 12 for the opening and 1 for the brace, so the document is
        // exactly size bytes long: 1000001 leaves 999988 fillers. A size under 13 does not fit
        // this sum.
        const QByteArray document = "{\\rtf1 \\par " + QByteArray(size - 13, 'x') + '}';
        // The seal comes after the content and only if all of it was written. It forbids shrinking
        // but not writing or growing, so the log can still take entries while a purge fails.
        if (::write(m_fd, document.constData(), size_t(document.size())) == document.size())
            m_sealed = ::fcntl(m_fd, F_ADD_SEALS, F_SEAL_SHRINK) == 0;
    }
    ~UnshrinkableLog()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // False when any step of the constructor failed. The test must check it before it uses path(),
    // which would then name no usable file.
    bool ready() const { return m_sealed; }
    // Valid only in this process and only while this object lives, because the destructor closes
    // the descriptor.
    QString path() const { return u"/proc/self/fd/%1"_s.arg(m_fd); }

private:
    int m_fd = -1;
    bool m_sealed = false;
};

TEST_F(LogCommandsTest, APurgeThatFailsStopsLoggingWithExactlyOneBox)
{
    // One byte over the limit of 1 set below, that is 1000000 bytes, so the first refresh after
    // the start already wants to purge.
    const UnshrinkableLog file(1000001);
    ASSERT_TRUE(file.ready()) << std::strerror(errno);
    SettingsStore::open()->setValue(u"Options/"_s + SettingsValue::PurgeLog, 1);
    setStoredLogPath(file.path());
    startProgram();
    // Started without a refresh, which would purge at once.
    frame().commands().issue(CommandId::StartLogging);
    ASSERT_TRUE(logging()) << (boxes().isEmpty() ? "" : boxes().constFirst().text.toStdString());
    ASSERT_TRUE(logBytes(file.path()).endsWith(" \\par }"));

    // Refresh after refresh, as the idle loop would: the failed purge is
    // reported once, outside the refresh, and is not tried again.
    for (int i = 0; i < 20; ++i) {
        frame().RefreshBars();
        // The condition is never true, so this only lets events run until the time is up. The
        // report comes outside the refresh and needs that.
        runUntil([] { return false; }, 20);
    }
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().constFirst().text, u"Could not clear the log, cause = %1\n."_s.arg(EPERM));
    EXPECT_FALSE(logging());
    EXPECT_FALSE(log().isLogOpen());
    EXPECT_EQ(panes().paneText(PaneId::LogSize), "Log closed.");
}

TEST_F(LogCommandsTest, ShowLogOpensTheFileOrSaysWhyNot)
{
    startProgram();
    issue(CommandId::StartLogging);
    issue(CommandId::ShowLog);
    ASSERT_EQ(start->openedUrls.size(), 1);
    EXPECT_EQ(start->openedUrls[0], QUrl::fromLocalFile(logPath()));
    // Stopping the log also makes the path edit writable again, which the rows below need for
    // their paths.
    issue(CommandId::StartLogging); // works with logging off as well
    issue(CommandId::MenuShowLog);
    EXPECT_EQ(start->openedUrls.size(), 2);
    EXPECT_TRUE(boxes().isEmpty());

    struct Row {
        const char *name;
        QString path;
        const char *text;
    };
    // The two texts separate a missing file in an existing folder from a folder that is missing
    // itself.
    const Row rows[] = {
        {"no file", m_dir.filePath(u"none.rtf"_s), "Could not open the log file. The log file could not be found."},
        {"no folder", m_dir.filePath(u"none/log.rtf"_s),
         "Could not open the log file. The path to the file could not be found."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        boxes().clear();
        typePath(row.path);
        issue(CommandId::ShowLog);
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes()[0].caption, "Log Error");
        EXPECT_EQ(boxes()[0].text, row.text);
    }

    // The desktop has no program for the file.
    typePath(logPath());
    boxes().clear();
    // Replaces the opener with one that refuses. The log was created above and still exists, so
    // the refusal is the only thing left to report.
    frame().setUrlOpener([](const QUrl &) { return false; });
    issue(CommandId::ShowLog);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].text,
              "Could not open the log file. There is no application associated with the given file name extension.");
}

TEST(LogBrowseProposal, NamesTheProgramFolderForABareNameAndKeepsWholePaths)
{
    const QString folder = u"/opt/reruza/"_s;
    struct Row {
        const char *edit;
        QString proposal;
    };
    // An empty edit gives the default name, and a bare name loses its last extension and outer
    // spaces: "  mylog  .rtf" becomes "  mylog  " and then "mylog", while "archive.tar.gz" keeps
    // ".tar". Anything with a slash is returned unchanged, even a plain folder. Spaces alone are
    // not an empty edit and give an empty proposal.
    const Row rows[] = {
        {"", folder + u"ZtPLog.rtf"_s},
        {"mylog.txt", folder + u"mylog"_s},
        {"  mylog  .rtf", folder + u"mylog"_s},
        {"archive.tar.gz", folder + u"archive.tar"_s},
        {"/var/tmp/a.rtf", u"/var/tmp/a.rtf"_s},
        {"logs/a.rtf", u"logs/a.rtf"_s},
        {"/var/tmp/", u"/var/tmp/"_s},
        {"   ", QString()},
    };
    for (const Row &row : rows)
        EXPECT_EQ(LogFileCommands::browseProposal(QString::fromUtf8(row.edit), folder), row.proposal) << row.edit;
}

TEST_F(LogCommandsTest, BrowsingPutsTheChosenFileIntoTheEditAndTheSetting)
{
    startProgram();
    frame().setProgramFolder(m_dir.path() + u"/"_s);
    QStringList proposals;
    QString answer;
    // Stands in for the file dialog. It reads answer by reference, so changing the variable
    // decides what the next browse returns; an empty answer is a cancel.
    log().setFileChooser([&](const QString &proposal) {
        proposals << proposal;
        return answer;
    });
    QAction *browse = frame().findChild<QAction *>(logBrowseButtonName());

    typePath(u"mylog.txt"_s);
    answer = m_dir.filePath(u"chosen.rtf"_s);
    browse->trigger();
    EXPECT_EQ(proposals.value(0), m_dir.filePath(u"mylog"_s));
    EXPECT_EQ(pathEdit()->text(), answer);
    EXPECT_EQ(frame().controller().settings().logPath(), answer);

    // Cancel, or the proposal itself, leaves the edit as it is.
    answer.clear();
    browse->trigger();
    EXPECT_EQ(pathEdit()->text(), m_dir.filePath(u"chosen.rtf"_s));

    // While the log is open there is nothing to browse for.
    issue(CommandId::StartLogging);
    browse->trigger();
    // Two calls so far, the choice and the cancel. The trigger with the log open must not have
    // reached the chooser.
    EXPECT_EQ(proposals.size(), 2);
}

} // namespace

// Rows reported while the log holds its entries (a batch of the window's
// report queue) reach the file together, before anything else the log
// commands do with it.
TEST_F(LogCommandsTest, HeldRowsAreWrittenTogetherAndBeforeAnyOtherLogCommand)
{
    startProgram();
    issue(CommandId::StartLogging);
    const QByteArray started = logBytes();

    log().holdEntries();
    write(u"{first} \\par }"_s);
    write(u"{second} \\par }"_s);
    EXPECT_EQ(logBytes(), started) << "held until the batch ends";
    log().writeHeldEntries();
    EXPECT_EQ(logBytes(), started.chopped(1) + "{first} \\par {second} \\par }");

    // Stopping the log while rows are held writes them first.
    const QByteArray before = logBytes();
    log().holdEntries();
    write(u"{third} \\par }"_s);
    issue(CommandId::StartLogging);
    EXPECT_FALSE(logging());
    // The stop writes the held row before it closes the file; dropped rows would show here.
    EXPECT_EQ(logBytes(), before.chopped(1) + "{third} \\par }");
    // Ending the batch after the stop finds nothing left to write, so the third row must not
    // appear twice.
    log().writeHeldEntries();
    EXPECT_EQ(logBytes(), before.chopped(1) + "{third} \\par }");
    EXPECT_TRUE(boxes().isEmpty());
}

// A cancel during a fast logged ping: the pane and the log both hold every
// row answered before the press, in order, before the cancel line.
TEST_F(LogCommandsTest, ACancelDuringAFastLoggedPingKeepsEveryEarlierRowBeforeItsLineInPaneAndLog)
{
    SKIP_WITHOUT_ECHO();
    setStoredLogging(true);
    startProgram();
    ASSERT_TRUE(logging());
    // Enough packets that the ping is still running when the cancel comes.
    frame().controller().settings().m_nPackets = 5000;
    frame().controller().settings().m_bVerbose = true;
    frame().FindHostCombo()->setEditText(u"127.0.0.1"_s);
    frame().OnPing();
    ASSERT_TRUE(runUntil([this] { return logBytes().count("\\row") >= 50; }, 20'000));
    // The same handler cancels when a ping is under way.
    frame().OnPing();
    // Waits for the worker as well as the flag, so no late row can arrive while the log and the
    // pane are being compared.
    ASSERT_TRUE(runUntil([this] { return !frame().controller().state().m_bPinging
                                         && !frame().controller().workerAlive(); },
                         30'000));

    // The log: reply rows by their first cell, the cancel line among them.
    static const QRegularExpression replyOrCancel(uR"(\\pard\\intbl  (\d+) \\cell \\pard\\intbl 127\.0\.0\.1|Canceling ping\.\.\.)"_s);
    QList<int> numbers;
    int cancelAt = -1;
    // An empty first group means that the cancel text matched and not a reply. cancelAt is then
    // the number of replies before it: with replies 1 to 60, the cancel line and reply 61,
    // cancelAt is 60 and numbers holds 61.
    for (const QRegularExpressionMatch &m : replyOrCancel.globalMatch(QString::fromLatin1(logBytes()))) {
        if (m.captured(1).isEmpty())
            cancelAt = int(numbers.size());
        else
            numbers.append(m.captured(1).toInt());
    }
    // Also catches a missing cancel line, which leaves cancelAt at -1.
    ASSERT_GE(cancelAt, 50);
    for (int i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], i + 1) << "rows in order, none missing";
    EXPECT_LE(numbers.size() - cancelAt, 1) << "after the line only the echo under way";

    // The pane: the same rows before the same line.
    const QString pane = resultsPane(frame()).plainText();
    const qsizetype cancelLine = pane.indexOf(u"Canceling ping..."_s);
    // Needed before the cut below, since left() with a negative length would return the whole
    // text.
    ASSERT_GE(cancelLine, 0);
    static const QRegularExpression paneRow(uR"((?:^|\n) *(\d+) *\t127\.0\.0\.1)"_s);
    QList<int> paneBefore;
    for (const QRegularExpressionMatch &m : paneRow.globalMatch(pane.left(cancelLine)))
        paneBefore.append(m.captured(1).toInt());
    // Only the replies before the cancel line are compared, so an echo that arrived after it does
    // not matter. cancelAt was taken from the size of numbers, so it cannot exceed it.
    EXPECT_EQ(paneBefore, numbers.first(cancelAt));
}

/*
 * Switches logging on and off, appends report rows to the log file, shows, clears and purges that
 * file, and keeps the options pane and the status bar in step. m_bLogging says whether rows are
 * wanted, m_file whether the file is open; the two can differ, as a log that failed to open at
 * startup is opened by the first append. Rows may be held and written as one batch, and the
 * commands that toggle, show, clear or redirect the log write them first. A failed append switches
 * logging off, so that a bad file does not raise a box for every row.
 */
#include "ui/LogFileCommands.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/ProbeSettings.h"
#include "ui/CMFCFriendlyStatusbar.h"
#include "ui/CommandIds.h"
#include "ui/CommandTable.h"
#include "ui/dialogs/MessagePresenter.h"
#include "ui/options/CZtLogOptionsPaneDialog.h"
#include "ui/tray/EditWarning.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMutexLocker>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Why the desktop could not open the log file, in the words of the
// shell's failures: missing file, missing folder, no access, and otherwise
// no program for the file.
int showLogFailureText(const QFileInfo &file)
{
    // The order matters: a file in a missing folder does not exist either, so the folder decides
    // between the first two texts. OnShowLog() calls the opener only for a file that exists and
    // can be read, so what is left at the end is a refusal by the opener itself.
    if (!file.exists())
        return file.dir().exists() ? StringId::MsgShowLogFileNotFound : StringId::MsgShowLogPathNotFound;
    if (!file.isReadable())
        return StringId::MsgShowLogAccessDenied;
    return StringId::MsgShowLogNoAssociation;
}

} // namespace

LogFileCommands::LogFileCommands(ProbeSettings &settings, CZtLogOptionsPaneDialog &pane,
                                 LogFileEnvironment environment)
    : m_settings(settings), m_pane(pane), m_env(std::move(environment))
{
    // The controls are set again after the toggle because a start that failed has put the flag
    // back, and the check box must show that.
    QObject::connect(&m_pane, &CZtLogOptionsPaneDialog::loggingClicked, &m_pane, [this] {
        OnToggleLogging();
        updatePaneControls();
    });
    QObject::connect(&m_pane, &CZtLogOptionsPaneDialog::logPathChanged, &m_pane,
                     [this](const QString &text) { OnLogPathChange(text); });
    QObject::connect(&m_pane, &CZtLogOptionsPaneDialog::browseRequested, &m_pane, [this] { OnBrowse(); });
}

void LogFileCommands::install(CommandTable &commands)
{
    using namespace CommandId;
    for (int id : {StartLogging, MenuStartLogging})
        commands.setHandler(id, [this] { OnToggleLogging(); });
    for (int id : {ShowLog, MenuShowLog})
        commands.setHandler(id, [this] { OnShowLog(); });
    // The size pane of the status bar is a command here too. It gets no state update below, so it
    // stays enabled and OnClearLog() itself has to cope with a closed file.
    for (int id : {ClearLog, MenuClearLog, PaneId::LogSize})
        commands.setHandler(id, [this] { OnClearLog(); });

    commands.setUpdate(StartLogging, [this](CommandState &state) {
        state.enabled = pathGiven();
        state.text = loadString(m_settings.m_bLogging ? StringId::ButtonStopLogging : StringId::ButtonStartLogging);
    });
    commands.setUpdate(MenuStartLogging, [this](CommandState &state) {
        state.enabled = pathGiven();
        state.text = loadString(m_settings.m_bLogging ? StringId::MenuStopLogging : StringId::MenuStartLogging);
    });
    commands.setUpdate(ShowLog, [this](CommandState &state) { state.enabled = pathGiven(); });
    // Sets no enabled state, so unlike the button this item can be chosen without a path;
    // OnShowLog() then reports what is wrong.
    commands.setUpdate(MenuShowLog, [](CommandState &state) { state.text = loadString(StringId::MenuShowLog); });
    commands.setUpdate(ClearLog, [this](CommandState &state) {
        state.enabled = clearable();
        // A disabled button keeps whatever text it has.
        if (state.enabled)
            state.text = loadString(StringId::ButtonClearLog);
    });
    commands.setUpdate(MenuClearLog, [this](CommandState &state) {
        state.enabled = clearable();
        state.text = loadString(StringId::MenuClearLog);
    });
}

void LogFileCommands::OnToggleLogging()
{
    // Held rows must go out while the flag is still on, as writeHeld() drops them once it is off.
    writeHeld();
    const bool on = !m_settings.m_bLogging;
    // The flag goes on before the checks, so each failing exit below has to take it back.
    setLogging(on);
    if (!on) {
        m_file.close();
        return;
    }
    // appendEntries() can switch logging off for an empty path and leave the file open. Such a
    // file is taken up again with a new start line only.
    if (m_file.isOpen()) {
        WriteLogStartStamp();
        return;
    }

    QLineEdit *edit = m_pane.logPathEdit();
    if (edit->text().isEmpty()) {
        setLogging(false);
        if (m_env.showLogPane)
            m_env.showLogPane();
        warnAtEdit(edit, loadString(StringId::CaptionLogError), loadString(StringId::MsgLogPathMissing),
                   m_env.presenter(), m_env.window);
        return;
    }
    if (IsReservedLogExtension()) {
        setLogging(false);
        return;
    }
    // Stores the field's text first, so that logPath() in the next step follows what the pane
    // shows.
    OnLogPathChange(edit->text());
    const RtfLogFile::OpenResult opened = m_file.open(logPath());
    if (opened != RtfLogFile::OpenResult::Opened) {
        setLogging(false);
        showError(openFailureText(opened, StringId::MsgLogOpenFailed), StringId::CaptionLogError);
        return;
    }
    WriteLogStartStamp();
}

void LogFileCommands::AppendLogFragment(const QString &fragment)
{
    if (!m_settings.m_bLogging)
        return;
    // While rows are held, three reports become one appendEntries() call with three fragments
    // instead of three writes.
    if (m_holding) {
        m_held.append(fragment);
        return;
    }
    appendEntries({fragment});
}

void LogFileCommands::writeHeldEntries()
{
    m_holding = false;
    writeHeld();
}

void LogFileCommands::writeHeld()
{
    if (m_held.isEmpty())
        return;
    // The list is emptied before the write. A failure opens a box, and a command given meanwhile
    // may come back here; it must not find the same rows again.
    const QStringList held = std::exchange(m_held, {});
    // Kept while logging was on; a failure since then switched it off.
    if (m_settings.m_bLogging)
        appendEntries(held);
}

void LogFileCommands::appendEntries(const QStringList &fragments)
{
    // The flag goes off before any box: a report arriving while the box
    // is open must not try again.
    if (logPath().isEmpty()) {
        setLogging(false);
        return;
    }
    if (IsReservedLogExtension()) {
        setLogging(false);
        return;
    }
    // Opens the file on demand, which is also the second try for a log that could not be opened at
    // startup.
    if (!m_file.isOpen()) {
        const RtfLogFile::OpenResult opened = m_file.open(logPath());
        if (opened != RtfLogFile::OpenResult::Opened) {
            setLogging(false);
            showError(openFailureText(opened, StringId::MsgLogAppendOpenFailed), StringId::CaptionLogError);
            return;
        }
    }
    // errno is read at once, before another call can change it.
    if (!m_file.appendEntries(fragments))
        stopAfterWriteFailure(errno);
}

void LogFileCommands::closeLog()
{
    // Held rows go first; written after close() they would open the file again.
    writeHeld();
    m_file.close();
}

void LogFileCommands::WriteLogStartStamp()
{
    if (m_file.isOpen() && !m_file.writeStartLine(m_env.clock()))
        stopAfterWriteFailure(errno);
}

void LogFileCommands::OpenLogAtStartup()
{
    if (!m_settings.m_bLogging)
        return;
    if (IsReservedLogExtension()) {
        setLogging(false);
        return;
    }
    // A log that cannot be opened now is reported by the first append,
    // which tries again.
    if (m_file.open(logPath()) != RtfLogFile::OpenResult::Opened)
        return;
    if (!m_file.writeLaunchBreak()) {
        stopAfterWriteFailure(errno);
        return;
    }
    WriteLogStartStamp();
}

void LogFileCommands::OnShowLog()
{
    // Brings the file up to date, so that the log opened for the user includes the rows still
    // held.
    writeHeld();
    const QFileInfo file(logPath());
    const bool opened = file.exists() && file.isReadable()
        && m_env.opener(QUrl::fromLocalFile(file.absoluteFilePath()));
    if (opened)
        return;
    showError(loadString(showLogFailureText(file)), StringId::CaptionLogError);
}

void LogFileCommands::OnClearLog()
{
    // Held rows are written so that they are cleared with the rest; otherwise they would turn up
    // in the emptied log.
    writeHeld();
    if (!m_file.isOpen())
        return;
    // clear() returns 0 on success, otherwise the error number that the box shows.
    if (const int error = m_file.clear()) {
        stopLogging();
        showClearFailure(error);
    }
}

void LogFileCommands::purge()
{
    const int error = m_file.clear();
    if (error == 0)
        return;
    // Logging stops before the box, so no later refresh purges again; the
    // box opens from the event loop, never from inside the refresh (its
    // modal loop would run the refresh again).
    stopLogging();
    // The window is the timer's context: no box after the frame is gone.
    QTimer::singleShot(0, m_env.window, [this, error] { showClearFailure(error); });
}

void LogFileCommands::showClearFailure(int error)
{
    m_env.presenter().showPlainMessage(m_env.window, formatString(loadString(StringId::MsgLogClearFailed), {error}),
                                       PlainBoxIcon::None);
}

void LogFileCommands::OnLogPathChange(const QString &text)
{
    // Held rows belong to the old path. If the file is closed, the append opens whatever path is
    // set, so they must go out before it changes.
    writeHeld();
    m_settings.setLogPath(text);
}

void LogFileCommands::OnBrowse()
{
    QLineEdit *edit = m_pane.logPathEdit();
    if (edit->isReadOnly())
        return;
    const QString proposal = browseProposal(edit->text(), m_env.programFolder());
    const QString chosen = m_env.chooseFile(proposal);
    // An empty choice is a cancelled dialog. That and an unchanged proposal leave the field and
    // its modified flag alone.
    if (!chosen.isEmpty() && chosen != proposal) {
        edit->setText(chosen);
        // setText() clears the modified flag, so it is set again to make the choice count as an
        // edit.
        edit->setModified(true);
    }
    edit->setFocus();
}

// An empty field proposes the default name in the program folder. "/tmp/" has no name and stays
// "/tmp/"; "run.rtf" has no folder and becomes the program folder plus "run", without its
// extension; "/tmp/run.rtf" is returned unchanged. The folder and the name are simply joined, so
// programFolder must end with a slash.
QString LogFileCommands::browseProposal(const QString &editText, const QString &programFolder)
{
    if (editText.isEmpty())
        return programFolder + loadString(StringId::BrowseLogFileName);
    const qsizetype slash = editText.lastIndexOf(QLatin1Char('/'));
    const QString folder = editText.left(slash + 1);
    const QString name = QFileInfo(editText.mid(slash + 1)).completeBaseName().trimmed();
    // There are no drive letters here: a folder alone is a whole place.
    if (name.isEmpty())
        return folder;
    if (folder.isEmpty())
        return programFolder + name;
    return editText;
}

QString LogFileCommands::chooseWithDialog(QWidget *parent, const QString &proposal)
{
    // Qt reads the patterns from the last parentheses of a filter, blank
    // separated: the label keeps its name and gets the patterns in that form.
    const auto filter = [](int name, int patterns) {
        const QString label = loadString(name);
        // For example, the label "Word (*.a)" with the patterns "*.a;*.b" becomes "Word (*.a
        // *.b)". A label without " (" is kept whole, as left() with -1 returns the full string.
        return label.left(label.lastIndexOf(QLatin1String(" ("))) + QLatin1String(" (")
            + loadString(patterns).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    };
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Accepts a name that does not exist yet, so a new log can be chosen although this is an open
    // dialog. A name typed without a suffix gets the default one.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(loadString(StringId::LogFileExtension));
    dialog.setNameFilters({filter(StringId::LogFilterRtfText, StringId::LogFilterRtfTextPattern),
                           filter(StringId::LogFilterWord, StringId::LogFilterWordPattern)});
    dialog.selectFile(proposal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void LogFileCommands::updatePaneControls()
{
    QCheckBox *check = m_pane.loggingCheckBox();
    check->setEnabled(pathGiven());
    check->setChecked(m_settings.m_bLogging);
    m_pane.setLogOpen(m_file.isOpen());
}

void LogFileCommands::OnUpdateLogIndicatorPane(CMFCFriendlyStatusbar &bar)
{
    const bool logging = m_settings.m_bLogging;
    // With logging off the calls are still made, with empty values, so that nothing set while it
    // was on remains.
    bar.setPaneText(PaneId::LogIndicator, logging ? loadString(StringId::LogIndicatorText) : QString());
    bar.setPaneBackground(PaneId::LogIndicator, logging ? QColor(0, 0, 255) : QColor(), QColor(255, 255, 255));
    bar.setPaneToolTip(PaneId::LogIndicator, logging ? loadString(StringId::TipLogging) : QString());
}

void LogFileCommands::OnUpdateLogSizePane(CMFCFriendlyStatusbar &bar)
{
    // Rows still held are not written from here: a refresh opens no box
    // (a failed write would). The pane shows them at the refresh after
    // their batch; a purge meanwhile leaves them for the emptied log.
    const std::optional<quint64> size = m_file.length();
    if (!size) {
        bar.setPaneBackground(PaneId::LogSize, QColor());
        bar.setPaneToolTip(PaneId::LogSize, QString());
        bar.setPaneText(PaneId::LogSize, loadString(StringId::LogSizeClosed));
        return;
    }
    // The limit is checked at each refresh of this pane, so the purge depends on the refresh and
    // not on the append that passed the limit.
    if (LogFileRules::overPurgeLimit(*size, m_settings.m_nPurgeLogMB)) {
        // The pane shows the new size at the next refresh.
        purge();
        return;
    }
    const LogFileRules::SizeDisplay display = LogFileRules::sizeDisplay(*size);
    bar.setPaneBackground(PaneId::LogSize, display.background);
    bar.setPaneToolTip(PaneId::LogSize, display.toolTip);
    bar.setPaneText(PaneId::LogSize, display.text);
}

bool LogFileCommands::pathGiven() const
{
    return !m_pane.logPathEdit()->text().isEmpty();
}

bool LogFileCommands::clearable() const
{
    // No length and a length of 0 both mean there is nothing to clear.
    const std::optional<quint64> size = m_file.length();
    return size && *size > 0;
}

// Tests the text in the pane's field, not the stored path. On true the user has already seen the
// box, so callers only switch logging off and return.
bool LogFileCommands::IsReservedLogExtension()
{
    const QString extension = LogFileRules::reservedExtension(m_pane.logPathEdit()->text());
    if (extension.isEmpty())
        return false;
    showError(formatString(loadString(StringId::MsgReservedLogExtension), {extension}),
              StringId::CaptionLogReservedExtension);
    return true;
}

void LogFileCommands::stopAfterWriteFailure(int error)
{
    // Asked before stopLogging() closes the file. If the log can no longer be opened, that reason
    // is shown; if it can, the write itself failed and the text of the system error is shown.
    const RtfLogFile::OpenResult reopened = m_file.reopenResult();
    stopLogging();
    if (reopened != RtfLogFile::OpenResult::Opened)
        showError(openFailureText(reopened, StringId::MsgLogAppendOpenFailed), StringId::CaptionLogError);
    else
        showError(formatString(loadString(StringId::MsgLogWriteFailed), {QString::fromLocal8Bit(std::strerror(error))}),
                  StringId::CaptionLogError);
}

void LogFileCommands::stopLogging()
{
    setLogging(false);
    m_file.close();
}

// Results with a cause of their own get a text that names the path. Failed falls through to
// systemFailureText, by which the caller tells a failed start from a failed append.
QString LogFileCommands::openFailureText(RtfLogFile::OpenResult result, int systemFailureText) const
{
    switch (result) {
    case RtfLogFile::OpenResult::NotAFile: return formatString(loadString(StringId::MsgLogNotAFile), {logPath()});
    case RtfLogFile::OpenResult::NotALog: return formatString(loadString(StringId::MsgLogNotALog), {logPath()});
    case RtfLogFile::OpenResult::InUse: return formatString(loadString(StringId::MsgLogInUse), {logPath()});
    case RtfLogFile::OpenResult::LinkRefused:
        return formatString(loadString(StringId::MsgLogLinkRefused), {logPath()});
    case RtfLogFile::OpenResult::Opened:
    case RtfLogFile::OpenResult::Failed: break;
    }
    return loadString(systemFailureText);
}

void LogFileCommands::showError(const QString &text, int caption)
{
    m_env.presenter().showMessage(m_env.window, loadString(caption), text, MessageKind::Error);
}

// Changes the flag alone and leaves the file as it is; stopLogging() also closes the file.
void LogFileCommands::setLogging(bool on)
{
    m_settings.m_bLogging = on;
}

QString LogFileCommands::logPath() const
{
    return m_settings.logPath();
}

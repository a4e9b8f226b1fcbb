/*
 * Saves the recorded results to a file the user picks, and lists the probe settings as named
 * options for a report. Saving runs in one pass: check for results, get a path, write, and show a
 * box on failure. The path, the chart image and the message box come from the environment passed
 * in at construction.
 */
#include "ui/ReportCommands.h"

#include "output/report/ReportFile.h"
#include "output/report/ReportFormat.h"
#include "output/report/ReportRecorder.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/ProbeSettings.h"
#include "ui/dialogs/MessagePresenter.h"

#include <QDir>
#include <QFileDialog>

ReportCommands::ReportCommands(const ReportRecorder &recorder, Environment environment)
    : m_recorder(recorder), m_env(std::move(environment))
{
}

bool ReportCommands::canSave() const
{
    return !m_recorder.isEmpty();
}

void ReportCommands::OnSaveReport()
{
    // Checked again here, so a call with nothing recorded ends before a path is asked for.
    if (!canSave())
        return;
    const QString path = m_env.choosePath();
    // An empty path means the user cancelled, so nothing is written and no box appears.
    if (path.isEmpty())
        return;
    // The chart is drawn only for the one format that shows it.
    const bool html = reportFormatForPath(path) == ReportFormat::Html;
    // The report is fetched after the path is chosen, so it holds what the recorder has then, not
    // when the command was started.
    const ReportFile::Outcome outcome = ReportFile::write(path, m_recorder.report(), html ? m_env.chartPng() : QByteArray());
    if (!outcome.written())
        m_env.presenter().showMessage(m_env.window, loadString(StringId::SaveReportTitle),
                                      formatString(loadString(StringId::MsgSaveReportFailed), {outcome.error}),
                                      MessageKind::Error);
}

QList<RunReport::Option> ReportCommands::optionsOf(const ProbeSettings &settings, bool trace)
{
    const auto option = [](const char *key, QVariant value) { return RunReport::Option{QLatin1String(key), value}; };
    const auto ip = IpVersion(settings.m_nIpVersion.load());
    // The value is text or a number: "auto" for Automatic, 4 for V4Only, and 6 for anything else.
    const QVariant ipValue = ip == IpVersion::Automatic ? QVariant(QStringLiteral("auto"))
                                                        : QVariant(ip == IpVersion::V4Only ? 4 : 6);
    // The bool conversions make the variant hold true or false whatever type the field has.
    if (trace)
        return {option("hops", settings.m_nHops.load()), option("timeout", settings.m_nTimeout.load()),
                option("repeated", bool(settings.m_bTraceContinuous)), option("interval", settings.m_nContInterval.load()),
                option("ip", ipValue), option("names", bool(settings.m_bTraceDNS)),
                option("fast", bool(settings.m_fastTrace))};
    return {option("count", settings.m_nPackets.load()), option("timeout", settings.m_nTimeout.load()),
            option("continuous", bool(settings.m_bContinuous)), option("interval", settings.m_nContInterval.load()),
            option("ip", ipValue), option("dont_fragment", bool(settings.m_bDontFragment))};
}

// Proposes the default name in the home folder; cancelling returns an empty string, which
// OnSaveReport takes as no choice.
QString ReportCommands::askPath(QWidget *window)
{
    return QFileDialog::getSaveFileName(window, loadString(StringId::SaveReportTitle),
                                        QDir::home().filePath(loadString(StringId::SaveReportDefaultName)),
                                        loadString(StringId::SaveReportFilter));
}

#pragma once

#include "output/report/RunReport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class MessagePresenter;
class QWidget;
class ReportRecorder;
struct ProbeSettings;

// Save Report: the last run (a continuous ping's or repeated trace's whole
// run) as a report file, JSON, CSV, Markdown, HTML or text by the name's
// suffix, written whole or not at all; an HTML report embeds the Graph
// pane's chart. UI thread only.
class ReportCommands {
public:
    struct Environment {
        QWidget *window = nullptr;
        // The window's current message presenter (tests replace it).
        std::function<MessagePresenter &()> presenter;
        // The file to write; empty when the user cancelled.
        std::function<QString()> choosePath;
        // The Graph pane's picture of the run, PNG bytes.
        std::function<QByteArray()> chartPng;
    };

    ReportCommands(const ReportRecorder &recorder, Environment environment);

    void OnSaveReport();
    // A run has been recorded.
    bool canSave() const;
    // Where the next reports go instead of the dialog's choice (tests).
    void setPathChooser(std::function<QString()> chooser) { m_env.choosePath = std::move(chooser); }

    // The options that shape a ping or trace, as its report names them.
    static QList<RunReport::Option> optionsOf(const ProbeSettings &settings, bool trace);
    // The dialog that asks where the report goes, in the home folder.
    static QString askPath(QWidget *window);

private:
    const ReportRecorder &m_recorder;
    Environment m_env;
};

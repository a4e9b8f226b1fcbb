#pragma once

#include <QWidget>

class PaneOptions;
class PaneToolTips;
class QAction;
class QCheckBox;
class QLineEdit;
struct ProbeSettings;

// The "Log Options" pane (dialog 319): the Start/Stop logging check box
// (1044) and the log path edit (1027) with its browse button. What these
// controls do belongs to the log file's handlers in the main frame, which
// connect the signals below and set the controls' states; the pane itself
// keeps only its tool tips, whose texts follow those states. UI thread only.
class CZtLogOptionsPaneDialog : public QWidget {
    Q_OBJECT
public:
    explicit CZtLogOptionsPaneDialog(ProbeSettings &settings, QWidget *parent = nullptr);

    // Puts "Log Check" and "Log String" of the record into the controls
    // (the part of LoadSettings that concerns this pane): the path replaces
    // the edit's whole text, caret at its end.
    void showSettings();

    QCheckBox *loggingCheckBox() const { return m_logging; }
    QLineEdit *logPathEdit() const { return m_logPath; }
    QAction *browseAction() const { return m_browse; }

    // While the log is open the path is fixed: the edit is read-only and
    // its browse button is off.
    void setLogOpen(bool open);

    PaneToolTips &toolTips() { return *m_toolTips; }

signals:
    // 1044 clicked (the frame's OnToggleLogging).
    void loggingClicked();
    // 1027 changed (the frame's OnLogPathChange).
    void logPathChanged(const QString &path);
    // The browse button pressed (the browse action of the log path edit).
    void browseRequested();

private:
    ProbeSettings &m_settings;
    PaneToolTips *m_toolTips = nullptr;
    PaneOptions *m_options = nullptr;
    QCheckBox *m_logging = nullptr;
    QLineEdit *m_logPath = nullptr;
    QAction *m_browse = nullptr;
};

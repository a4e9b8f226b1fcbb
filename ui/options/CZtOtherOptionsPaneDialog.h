#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class DigitsSpinEdit;
class PaneOptions;
class PaneToolTips;
class QCheckBox;
class QPushButton;
struct ProbeSettings;

// The "Other Options" pane (dialog 316): the purge sizes of the Results
// text and the log, the export and import of the settings, Reset GUI, and
// the host list's Autosort and Warn Before Deleting Host(s) switches. The
// purge edits keep their members in range through ClampEditValue, as the
// option table says (PaneOptions); the buttons and the two host list switches
// are reported by signals that the main frame connects to its commands (the
// host list handlers invert the members themselves). UI thread only.
class CZtOtherOptionsPaneDialog : public QWidget {
    Q_OBJECT
public:
    explicit CZtOtherOptionsPaneDialog(ProbeSettings &settings, QWidget *parent = nullptr);

    // Puts the record's values into the controls (the part of LoadSettings
    // that concerns this pane).
    void showSettings();

    // The program folder with its trailing separator, named by the export
    // and import tool tips; by default programFolder().
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }
    QString programFolder() const { return m_programFolder; }
    // Whether the export file exists; by default the export file name in
    // the program folder is looked for.
    void setExportFileProbe(std::function<bool()> probe) { m_exportFileExists = std::move(probe); }
    bool exportFileExists() const;
    // Import Settings is enabled only while the export file exists; the
    // frame calls this with its other command-state updates.
    void updateImportButton();

    PaneToolTips &toolTips() { return *m_toolTips; }

signals:
    void exportSettingsClicked();
    void importSettingsClicked();
    void resetGuiClicked();
    // Connected to the host history's OnAutosort and OnWarnBeforeDelete.
    void autosortClicked();
    void warnBeforeDeleteClicked();

private:
    void createControls();
    void layOutControls();
    void addToolTips();
    void connectHandlers();

    ProbeSettings &m_settings;
    PaneToolTips *m_toolTips = nullptr;
    PaneOptions *m_options = nullptr;
    QString m_programFolder;
    std::function<bool()> m_exportFileExists;

    DigitsSpinEdit *m_purgeResults = nullptr;
    DigitsSpinEdit *m_purgeLog = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_import = nullptr;
    QPushButton *m_resetGui = nullptr;
    QCheckBox *m_autosort = nullptr;
    QCheckBox *m_warnBeforeDelete = nullptr;
    QCheckBox *m_alertCheck = nullptr;
    DigitsSpinEdit *m_alertLoss = nullptr;
    DigitsSpinEdit *m_alertRtt = nullptr;
    DigitsSpinEdit *m_alertProbes = nullptr;
};

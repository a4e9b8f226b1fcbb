#pragma once

#include <QWidget>

class DigitsSpinEdit;
class LimitedTextEdit;
class PaneOptions;
class PaneToolTips;
class QCheckBox;
class QComboBox;
class QLineEdit;
struct ProbeSettings;

// The "Ping/TraceRoute Options" pane (dialog 314): packets, time-out, ping
// data and its size, the ping check boxes, the hop limit with DNS names and
// the fast trace and path MTU switches, the continuous ping's switch and interval, the
// repeated trace's switch and the minutes the Graph pane keeps. Every change
// of a control goes straight into the settings record, as the option table
// says (PaneOptions): number edits through ClampEditValue, the interval edit
// with its two-character rule, the check boxes by inverting their member or
// following it. The main frame puts the pane into the options container and
// calls showSettings() after LoadSettings. UI thread only.
class CReRuzaOptionsPaneDialog : public QWidget {
    Q_OBJECT
public:
    explicit CReRuzaOptionsPaneDialog(ProbeSettings &settings, QWidget *parent = nullptr);

    // Puts the record's values into the controls (the part of LoadSettings
    // that concerns this pane). The number edits settle their values as if
    // typed; the ping data is shown as stored, however long.
    void showSettings();

    PaneToolTips &toolTips() { return *m_toolTips; }

private:
    void createControls();
    void layOutControls();
    void addToolTips();
    void connectHandlers();

    // Shows the size of the ping data as it is edited.
    void OnPacketDataChange();

    ProbeSettings &m_settings;
    PaneToolTips *m_toolTips = nullptr;
    PaneOptions *m_options = nullptr;

    DigitsSpinEdit *m_packets = nullptr;
    DigitsSpinEdit *m_timeout = nullptr;
    LimitedTextEdit *m_packetData = nullptr;
    QLineEdit *m_packetDataSize = nullptr;
    QCheckBox *m_verbose = nullptr;
    QCheckBox *m_statistics = nullptr;
    QCheckBox *m_beep = nullptr;
    QCheckBox *m_showReturnedData = nullptr;
    QCheckBox *m_dontFragment = nullptr;
    QComboBox *m_ipVersion = nullptr; // items in IpVersion order
    QComboBox *m_probeProtocol = nullptr; // items in ProbeProtocol order
    DigitsSpinEdit *m_probePort = nullptr;
    QCheckBox *m_stableFlows = nullptr;
    DigitsSpinEdit *m_hops = nullptr;
    QCheckBox *m_traceDns = nullptr;
    QCheckBox *m_fastTrace = nullptr;
    QCheckBox *m_findPathMtu = nullptr;
    QCheckBox *m_continuous = nullptr;
    DigitsSpinEdit *m_interval = nullptr;
    QCheckBox *m_traceContinuous = nullptr;
    DigitsSpinEdit *m_graphHistory = nullptr;
};

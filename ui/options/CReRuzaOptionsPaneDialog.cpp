/*
 * Builds the pane with the ping, trace and continuous ping options and ties its controls to the
 * settings record. The constructor works in four steps: controls are created, laid out, given tool
 * tips and connected. The later steps use the pointers and object names that the earlier ones set,
 * so their order is fixed. PaneOptions does the work between controls and record; the one thing
 * followed here by hand is the size shown beside the ping data. The pane holds no values of the
 * record until showSettings() is called.
 */
#include "ui/options/CReRuzaOptionsPaneDialog.h"

#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/OptionTable.h"
#include "settings/ProbeSettings.h"
#include "ui/options/DigitsSpinEdit.h"
#include "ui/options/LimitedTextEdit.h"
#include "ui/options/OptionControlIds.h"
#include "ui/options/OptionsPaneParts.h"
#include "ui/options/PaneOptions.h"
#include "ui/options/PaneToolTips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace OptionsPaneParts;

namespace {
// Spin ranges; the edits' own ranges (1 to the maximum) are kept by their
// change handlers, so a spin can step to 0 and is lifted back to 1.
constexpr int PacketDataLines = 3;

// Finds the label of a field's row. The field must be the very widget that was added to the form,
// and its row must have a label: otherwise the result is null, and the callers below use it
// without a test.
QLabel *labelFor(QFormLayout *form, QWidget *field)
{
    return qobject_cast<QLabel *>(form->labelForField(field));
}
} // namespace

// The record is kept by reference, so it must outlive the pane. The tool tip object is made in the
// initializer list because addToolTips() already needs it in the constructor's body.
CReRuzaOptionsPaneDialog::CReRuzaOptionsPaneDialog(ProbeSettings &settings,
                                                   QWidget *parent)
    : QWidget(parent), m_settings(settings), m_toolTips(new PaneToolTips(this))
{
    setObjectName(QStringLiteral("dialog_%1").arg(DialogId::PingOptions));
    createControls();
    layOutControls();
    addToolTips();
    connectHandlers();
}

void CReRuzaOptionsPaneDialog::createControls()
{
    // The upper limits come from the option table, so a limit changed there reaches these edits
    // without a change here.
    m_packets = numberEdit(ControlId::Packets, ControlId::PacketsSpin, 4, 0, option(OptionId::Packets).limit, this);
    m_timeout = numberEdit(ControlId::Timeout, ControlId::TimeoutSpin, 2, 0, option(OptionId::Timeout).limit, this);

    m_packetData = new LimitedTextEdit(this);
    m_packetData->setObjectName(controlName(ControlId::PacketData));
    // This bounds what is typed. Data from the record may be longer and is still shown whole, so
    // the text's length must not be taken to stay within this limit.
    m_packetData->setTypedLengthLimit(MaxTypedPingData);
    // A plain text edit takes Tab as a character by default. That would put tabs into the ping
    // data and stop the tab order set in layOutControls() at this control.
    m_packetData->setTabChangesFocus(true);
    m_packetData->setMinimumWidth(fontMetrics().averageCharWidth() * 36);
    // Room for three lines, the frame above and below, and 8 pixels more: with a line spacing of
    // 16 and a frame of 1 this is 48 + 2 + 8 = 58 pixels.
    m_packetData->setFixedHeight(fontMetrics().lineSpacing() * PacketDataLines + 2 * m_packetData->frameWidth()
                                 + 8);

    m_packetDataSize = new QLineEdit(this);
    m_packetDataSize->setObjectName(controlName(ControlId::PacketDataSize));
    // The size is shown, not entered: OnPacketDataChange() and showSettings() write it.
    m_packetDataSize->setReadOnly(true);
    m_packetDataSize->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The width is taken from the packets edit, which therefore has to be created before this one.
    m_packetDataSize->setFixedWidth(m_packets->sizeHint().width());

    m_verbose = checkBox(ControlId::Verbose, this);
    m_statistics = checkBox(ControlId::Statistics, this);
    m_beep = checkBox(ControlId::Beep, this);
    m_showReturnedData = checkBox(ControlId::ShowReturnedData, this);
    m_dontFragment = checkBox(ControlId::DontFragment, this);
    m_ipVersion = new QComboBox(this);
    m_ipVersion->setObjectName(controlName(ControlId::IpVersion));
    // The position in the list carries the meaning: automatic is index 0, IPv4 only is 1 and IPv6
    // only is 2. Reordering the texts alone would make a stored choice show as another.
    m_ipVersion->addItems({loadString(StringId::IpVersionAutomatic), loadString(StringId::IpVersionV4Only),
                           loadString(StringId::IpVersionV6Only)});

    m_hops = numberEdit(ControlId::Hops, ControlId::HopsSpin, 2, 0, option(OptionId::Hops).limit, this);
    m_traceDns = checkBox(ControlId::TraceDns, this);
    // This box, the path MTU box and the continuous ping box carry their own text and take a form
    // row without a label. The other boxes get theirs from addCheckRow().
    m_fastTrace = new QCheckBox(loadString(StringId::LabelFastTrace), this);
    m_fastTrace->setObjectName(controlName(ControlId::FastTrace));
    m_findPathMtu = new QCheckBox(loadString(StringId::LabelFindPathMtu), this);
    m_findPathMtu->setObjectName(controlName(ControlId::FindPathMtu));
    m_probeProtocol = new QComboBox(this);
    m_probeProtocol->setObjectName(controlName(ControlId::ProbeProtocol));
    // As with the IP version, the index is the choice: ICMP 0, UDP 1, TCP 2.
    m_probeProtocol->addItems({loadString(StringId::ProbeProtocolIcmp), loadString(StringId::ProbeProtocolUdp),
                               loadString(StringId::ProbeProtocolTcp)});
    m_probePort =
        numberEdit(ControlId::ProbePort, ControlId::ProbePortSpin, 5, 0, option(OptionId::Port).limit, this);
    m_stableFlows = checkBox(ControlId::StableFlows, this);

    m_continuous = new QCheckBox(loadString(StringId::LabelContinuousEnable), this);
    m_continuous->setObjectName(controlName(ControlId::ContinuousEnable));
    m_interval =
        numberEdit(ControlId::ContinuousInterval, ControlId::ContinuousIntervalSpin, 2, 1,
                   option(OptionId::ContPingInterval).limit, this);
    m_traceContinuous = checkBox(ControlId::TraceContinuous, this);
    m_graphHistory =
        numberEdit(ControlId::GraphHistory, ControlId::GraphHistorySpin, 2, 0, option(OptionId::GraphMinutes).limit, this);
}

// Puts the ping group on the left and the trace and continuous groups one above the other beside
// it. The tab order is set apart from the layout, so a new control has to be entered in both.
void CReRuzaOptionsPaneDialog::layOutControls()
{
    // Ping Options: the numbers and the data on the left, the switches on
    // the right.
    QFormLayout *numbers = form();
    QLabel *packetsLabel = addRow(numbers, StringId::LabelPackets, m_packets);
    // addToolTips() looks the label up by this name; without it the lookup would give null.
    packetsLabel->setObjectName(controlName(ControlId::PacketsLabel));
    addRow(numbers, StringId::LabelTimeout, m_timeout);
    auto *dataLabel = new QLabel(loadString(StringId::LabelPacketData));
    // The label has a row of its own above the edit, so the form does not link the two. The buddy
    // has to be set by hand for the label's shortcut key to reach the edit.
    dataLabel->setBuddy(m_packetData);
    numbers->addRow(dataLabel);
    numbers->addRow(m_packetData);
    addRow(numbers, StringId::LabelPacketDataSize, m_packetDataSize);

    QFormLayout *switches = form();
    addCheckRow(switches, StringId::LabelVerbose, m_verbose);
    addCheckRow(switches, StringId::LabelStatistics, m_statistics);
    addCheckRow(switches, StringId::LabelBeep, m_beep);
    addCheckRow(switches, StringId::LabelReturnedData, m_showReturnedData);
    addCheckRow(switches, StringId::LabelDontFragment, m_dontFragment);
    addRow(switches, StringId::LabelIpVersion, m_ipVersion);
    // How the probes travel, for ping and trace alike: beside the other
    // switches, so that the pane keeps its height.
    addRow(switches, StringId::LabelProbeProtocol, m_probeProtocol);
    addRow(switches, StringId::LabelProbePort, m_probePort);
    addCheckRow(switches, StringId::LabelStableFlows, m_stableFlows);

    QGroupBox *ping = groupBox(StringId::GroupPingOptions, this);
    auto *pingLayout = new QHBoxLayout(ping);
    // The stretch of 1 gives spare width to the numbers and the data; the switches keep the width
    // they need.
    pingLayout->addLayout(numbers, 1);
    pingLayout->addSpacing(fontMetrics().averageCharWidth() * 3);
    pingLayout->addLayout(switches);

    QFormLayout *traceForm = form();
    addRow(traceForm, StringId::LabelHops, m_hops);
    addCheckRow(traceForm, StringId::LabelTraceDns, m_traceDns);
    traceForm->addRow(m_fastTrace);
    traceForm->addRow(m_findPathMtu);
    addCheckRow(traceForm, StringId::LabelTraceContinuous, m_traceContinuous);
    QGroupBox *trace = groupBox(StringId::GroupTraceOptions, this);
    trace->setLayout(traceForm);

    QFormLayout *continuousForm = form();
    continuousForm->addRow(m_continuous);
    addRow(continuousForm, StringId::LabelInterval, m_interval);
    addRow(continuousForm, StringId::LabelGraphHistory, m_graphHistory);
    QGroupBox *continuous = groupBox(StringId::GroupContinuousPing, this);
    continuous->setLayout(continuousForm);

    // The two small groups share one label column.
    const QList<QLabel *> rightLabels{labelFor(traceForm, m_hops), labelFor(traceForm, m_traceDns),
                                      labelFor(traceForm, m_traceContinuous), labelFor(continuousForm, m_interval),
                                      labelFor(continuousForm, m_graphHistory)};
    // The widest label is found first and then set as the minimum for all in the list: widths of
    // 90, 120 and 75 pixels all become 120. Rows without a label are left out, as labelFor() has
    // nothing to return for them. A labelled row missing from the list could, if its text is
    // wider, push the fields of its group out of line with the other group.
    int labelWidth = 0;
    for (QLabel *label : rightLabels)
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QLabel *label : rightLabels)
        label->setMinimumWidth(labelWidth);

    auto *rightColumn = new QVBoxLayout;
    rightColumn->addWidget(trace);
    rightColumn->addWidget(continuous);
    rightColumn->addStretch();

    auto *row = new QHBoxLayout;
    row->addWidget(ping);
    row->addLayout(rightColumn);
    // The stretches here and in the page take up spare width and height, so the groups stay
    // together at the top instead of spreading out.
    row->addStretch();
    auto *page = new QVBoxLayout;
    page->addLayout(row);
    page->addStretch();
    setPage(this, page);

    // Tab order: the order of the controls in the dialog.
    QWidget *order[] = {m_packets,    m_timeout,          m_packetData,   m_packetDataSize, m_verbose,
                        m_statistics, m_beep,             m_showReturnedData, m_dontFragment, m_ipVersion,
                        m_probeProtocol, m_probePort,     m_stableFlows,  m_hops,       m_traceDns,
                        m_fastTrace,  m_findPathMtu,      m_traceContinuous, m_continuous,
                        m_interval,   m_graphHistory};
    // Each control is linked to the one before it, hence the start at 1: the 21 entries make 20
    // links. The pairs must overlap in this way to form one unbroken chain.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void CReRuzaOptionsPaneDialog::addToolTips()
{
    PaneToolTips &tips = *m_toolTips;
    // The label was made and named by layOutControls(), so the lookup works only after that step.
    // It gets the same text as its edit.
    tips.addTool(findChild<QLabel *>(controlName(ControlId::PacketsLabel)), loadString(StringId::TipPackets));
    tips.addTool(m_packets, loadString(StringId::TipPackets));
    tips.addTool(m_timeout, loadString(StringId::TipTimeout));
    tips.addTool(m_packetData, loadString(StringId::TipPacketData));
    tips.addTool(m_packetDataSize, loadString(StringId::TipPacketDataSize));
    tips.addTool(m_verbose, loadString(StringId::TipVerbose));
    tips.addTool(m_statistics, loadString(StringId::TipStatistics));
    tips.addTool(m_beep, loadString(StringId::TipBeep));
    tips.addTool(m_showReturnedData, loadString(StringId::TipReturnedData));
    tips.addTool(m_dontFragment, loadString(StringId::TipDontFragment));
    tips.addTool(m_ipVersion, loadString(StringId::TipIpVersion));
    tips.addTool(m_continuous, loadString(StringId::TipContinuousEnable));
    tips.addTool(m_interval, loadString(StringId::TipContinuousInterval));
    tips.addTool(m_hops, loadString(StringId::TipHops));
    tips.addTool(m_traceDns, loadString(StringId::TipTraceDns));
    tips.addTool(m_fastTrace, loadString(StringId::TipFastTrace));
    tips.addTool(m_findPathMtu, loadString(StringId::TipFindPathMtu));
    tips.addTool(m_traceContinuous, loadString(StringId::TipTraceContinuous));
    tips.addTool(m_graphHistory, loadString(StringId::TipGraphHistory));
    tips.addTool(m_probeProtocol, loadString(StringId::TipProbeProtocol));
    tips.addTool(m_probePort, loadString(StringId::TipProbePort));
    tips.addTool(m_stableFlows, loadString(StringId::TipStableFlows));
}

void CReRuzaOptionsPaneDialog::connectHandlers()
{
    // PaneOptions gets the pane and the record, not the controls one by one, so it is made only
    // when all of them exist.
    m_options = new PaneOptions(*this, m_settings);
    connect(m_packetData, &QPlainTextEdit::textChanged, this, &CReRuzaOptionsPaneDialog::OnPacketDataChange);
}

void CReRuzaOptionsPaneDialog::OnPacketDataChange()
{
    // Counts UTF-16 units, not bytes or visible characters: "ab", a line break and "cd" make 5,
    // while an emoji outside the basic plane counts as 2.
    m_packetDataSize->setText(QString::number(m_packetData->toPlainText().size()));
}

void CReRuzaOptionsPaneDialog::showSettings()
{
    m_options->show();
    // Written after show(), so the size of the record's data is what stands, whatever the change
    // handler wrote while the edit was being filled.
    m_packetDataSize->setText(QString::number(m_settings.pingData().size()));
}

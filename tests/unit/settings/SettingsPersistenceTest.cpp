/*
 * Checks how the program's settings travel between a ProbeSettings object and the store. Most
 * tests write to a store, through SaveSettings or directly, then load and compare. Where a test is
 * about what lasts, the writing store is closed in an inner scope before a second one is opened
 * for reading. The option table drives the broad checks, so an option added there is covered by
 * them and needs an entry among the documented defaults. The clamp rows put raw numbers in the
 * store and check what the load makes of them.
 */
#include "settings/SettingsPersistence.h"

#include "engine/EchoRequestData.h"
#include "settings/OptionTable.h"
#include "settings/ProbeSettings.h"
#include "settings/SettingsStore.h"
#include "tests/support/OptionValues.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryStore.h"

#include <QMap>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString &Options = SettingsSection::Options;
const QString Banner = QStringLiteral("ReRuza 3.0 from Ondrel Software - Ping, Trace and Lookup utility");

class SettingsPersistenceTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so this exists before the body opens its
    // first SettingsStore and outlives the last one.
    TemporaryStore temporary;
};

} // namespace

namespace {

// The defaults the program documents, by option: every option of the table
// must have its own here.
const QMap<OptionId, QVariant> DocumentedDefaults{
    {OptionId::PingString, Banner},
    {OptionId::Packets, 5},
    {OptionId::Timeout, 5},
    {OptionId::Hops, 30},
    {OptionId::Verbose, true},
    {OptionId::Statistics, true},
    {OptionId::Beep, false},
    {OptionId::Fragment, false},
    {OptionId::RetData, false},
    {OptionId::TraceDNS, false},
    {OptionId::FastTrace, true},
    {OptionId::FindPathMtu, false},
    {OptionId::TraceContinuous, false},
    {OptionId::GraphMinutes, 10},
    {OptionId::AutoSort, true},
    {OptionId::ContPing, false},
    {OptionId::ContPingInterval, 2},
    {OptionId::LogCheck, false},
    {OptionId::LogString, QStringLiteral("ZtPlog.rtf")},
    {OptionId::WarnCurrent, true},
    {OptionId::PurgeStatus, 1},
    {OptionId::PurgeLog, 4},
    {OptionId::StartTask, false},
    {OptionId::IpVersionValue, int(IpVersion::Automatic)},
    {OptionId::Protocol, 0},
    {OptionId::Port, 443},
    {OptionId::StableFlows, true},
    {OptionId::AlertCheck, false},
    {OptionId::AlertLoss, 10},
    {OptionId::AlertRtt, 500},
    {OptionId::AlertProbes, 20},
};

void setEveryOption(ProbeSettings &settings)
{
    // The fresh-store test relies on otherValue() differing from the option's default; an equal
    // value would hide an option that the load leaves alone.
    for (const Option &option : optionTable())
        option.setValue(settings, otherValue(option));
}

} // namespace

TEST_F(SettingsPersistenceTest, AFreshStoreGivesTheDefaults)
{
    const SettingsStore store;
    ProbeSettings settings;
    // Start from other values, so that every default must come from the load.
    setEveryOption(settings);

    LoadSettings(settings, store);

    for (const Option &option : optionTable()) {
        // Stops here because value() on a missing key would give an invalid QVariant, and the
        // comparison below would fail without saying why.
        ASSERT_TRUE(DocumentedDefaults.contains(option.id)) << "no documented default: " << nameOf(option);
        EXPECT_EQ(option.value(settings), DocumentedDefaults.value(option.id)) << nameOf(option);
    }
    // The length of Banner in characters, a second check that the default text arrives uncut.
    EXPECT_EQ(settings.pingData().size(), 64);
}

TEST_F(SettingsPersistenceTest, TheFirstSaveWritesEveryOptionsValue)
{
    ProbeSettings settings;
    {
        // The scope ends this store before `reopened` is made, so the values below are read
        // through a new object and not from the one that wrote them.
        SettingsStore store;
        LoadSettings(settings, store);
        SaveSettings(settings, store);
    }
    const SettingsStore reopened;
    QStringList names = reopened.valueNames(Options);
    // List equality depends on order, so both sides are sorted; a missing, extra or doubled name
    // still fails.
    names.sort();
    QStringList expected;
    for (const Option &option : optionTable())
        expected.append(option.key);
    expected.sort();
    EXPECT_EQ(names, expected);
    // Flags are stored as the numbers 1 and 0. The fallback of -1 is neither, so a value that was
    // never written cannot pass for a stored one.
    EXPECT_EQ(reopened.readInt(Options, QStringLiteral("Verbose"), -1), 1);
    EXPECT_EQ(reopened.readInt(Options, QStringLiteral("Beep"), -1), 0);
    EXPECT_EQ(reopened.readString(Options, QStringLiteral("Ping String"), QString()), Banner);
}

TEST_F(SettingsPersistenceTest, EveryChangedValueSurvivesARestart)
{
    {
        ProbeSettings settings;
        setEveryOption(settings);
        SettingsStore store;
        SaveSettings(settings, store);
    }
    const SettingsStore store;
    // A new object, so nothing set before the save can reach the comparison.
    ProbeSettings loaded;
    LoadSettings(loaded, store);
    for (const Option &option : optionTable()) {
        // What no control shows is saved as its default (below).
        const QVariant saved = option.edit == OptionEdit::NoControl ? option.defaultValue() : otherValue(option);
        EXPECT_EQ(option.value(loaded), saved) << nameOf(option);
    }
}

TEST_F(SettingsPersistenceTest, StartTaskIsAlwaysSavedOff)
{
    ProbeSettings settings;
    // Turned on in memory first: the 0 read below must then come from the save and not from the
    // setting, and the fallback of -1 shows that it was really written.
    settings.m_bStartTask = true;
    SettingsStore store;
    SaveSettings(settings, store);
    EXPECT_EQ(store.readInt(Options, QStringLiteral("StartTask"), -1), 0);
}

namespace {

// A stored number and the value its setting holds after the load.
struct ClampCase {
    const char *name;
    // The name of the value in the Options section, which the test passes to writeInt.
    const char *value;
    int stored;
    // Picks the field to check; the fields are read with load(), so each row brings its own small
    // function.
    std::function<int(const ProbeSettings &)> member;
    int loaded;
};

// GoogleTest finds this by argument type and prints the row's name in failures instead of the
// struct's bytes.
void PrintTo(const ClampCase &c, std::ostream *out)
{
    *out << c.name;
}

// The rows go past the limits on both sides. Packets runs from 1 to 5000, yet a negative count
// lands on the upper limit: 0 loads as 1, but -3 as 5000. The interval is not cut to a maximum but
// keeps its last two digits: 150 gives 50, while 100 gives 00, which is then raised to 1.
const ClampCase ClampCases[] = {
    {"Packets9000Is5000", "Packets", 9000, [](const ProbeSettings &s) { return s.m_nPackets.load(); }, 5000},
    {"Packets0Is1", "Packets", 0, [](const ProbeSettings &s) { return s.m_nPackets.load(); }, 1},
    {"PacketsNegativeIs5000", "Packets", -3, [](const ProbeSettings &s) { return s.m_nPackets.load(); }, 5000},
    {"Packets5000Stays", "Packets", 5000, [](const ProbeSettings &s) { return s.m_nPackets.load(); }, 5000},
    {"Timeout0Is1", "Timeout", 0, [](const ProbeSettings &s) { return s.m_nTimeout.load(); }, 1},
    {"Timeout100Is99", "Timeout", 100, [](const ProbeSettings &s) { return s.m_nTimeout.load(); }, 99},
    {"Hops256Is255", "Hops", 256, [](const ProbeSettings &s) { return s.m_nHops.load(); }, 255},
    {"Hops150Stays", "Hops", 150, [](const ProbeSettings &s) { return s.m_nHops.load(); }, 150},
    {"Interval100KeepsZeroZeroAndIs1", "ContPingInterval", 100,
     [](const ProbeSettings &s) { return s.m_nContInterval.load(); }, 1},
    {"Interval150KeepsFifty", "ContPingInterval", 150, [](const ProbeSettings &s) { return s.m_nContInterval.load(); },
     50},
    {"Interval0Is1", "ContPingInterval", 0, [](const ProbeSettings &s) { return s.m_nContInterval.load(); }, 1},
    {"PurgeStatus7Is5", "PurgeStatus", 7, [](const ProbeSettings &s) { return s.m_nPurgeResultsMB.load(); }, 5},
    {"PurgeLog100Is99", "PurgeLog", 100, [](const ProbeSettings &s) { return s.m_nPurgeLogMB.load(); }, 99},
    {"GraphMinutes100Is99", "GraphMinutes", 100, [](const ProbeSettings &s) { return s.m_nGraphMinutes.load(); }, 99},
    {"GraphMinutes0Is1", "GraphMinutes", 0, [](const ProbeSettings &s) { return s.m_nGraphMinutes.load(); }, 1},
    // A version this one does not know is Automatic.
    {"IpVersion3IsAutomatic", "IpVersion", 3, [](const ProbeSettings &s) { return s.m_nIpVersion.load(); }, 0},
    {"IpVersionNegativeIsAutomatic", "IpVersion", -1, [](const ProbeSettings &s) { return s.m_nIpVersion.load(); },
     0},
    {"IpVersion2Stays", "IpVersion", 2, [](const ProbeSettings &s) { return s.m_nIpVersion.load(); }, 2},
};

// WithParamInterface adds only the parameter. TestWithParam would bring a second Test base beside
// the one the fixture already has.
class LoadClampTest : public SettingsPersistenceTest, public ::testing::WithParamInterface<ClampCase> {};

} // namespace

TEST_P(LoadClampTest, AStoredNumberOutOfRangeIsSettledOnLoad)
{
    SettingsStore store;
    // Written straight to the store, because a value saved from ProbeSettings might not be out of
    // range any more.
    store.writeInt(Options, QString::fromLatin1(GetParam().value), GetParam().stored);
    ProbeSettings settings;
    LoadSettings(settings, store);
    EXPECT_EQ(GetParam().member(settings), GetParam().loaded);
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(StoredNumbers, LoadClampTest, ::testing::ValuesIn(ClampCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(SettingsPersistenceTest, AnyStoredFlagOtherThanZeroCountsAsOn)
{
    SettingsStore store;
    store.writeInt(Options, QStringLiteral("Verbose"), 2);
    store.writeInt(Options, QStringLiteral("Beep"), 2);
    // Statistics is on by default, so finding it off after the load proves that the stored 0 was
    // read.
    store.writeInt(Options, QStringLiteral("Statistics"), 0);
    ProbeSettings settings;
    LoadSettings(settings, store);
    EXPECT_TRUE(settings.m_bVerbose);
    // The workers test the beep flag as equal to 1.
    EXPECT_EQ(settings.m_bBeep, 1);
    EXPECT_FALSE(settings.m_bStatistics);
}

TEST_F(SettingsPersistenceTest, ALongPingStringIsLoadedWholeAndSendsTheShortData)
{
    const QString longData(6000, QLatin1Char('x'));
    SettingsStore store;
    store.writeString(Options, QStringLiteral("Ping String"), longData);
    ProbeSettings settings;
    LoadSettings(settings, store);

    EXPECT_EQ(settings.pingData(), longData);
    // The setting keeps all 6000 characters; the replacement by the short data happens only here,
    // when the request is built.
    const EchoRequestData request = EchoRequestData::fromPingData(settings.pingData());
    // Built from pointer and length, so exactly dataLength bytes are compared and no terminating
    // zero is needed.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(request.bytes.data()), request.dataLength),
              QByteArray("Vel"));
}

TEST_F(SettingsPersistenceTest, TheLastHostIsTheHostBoxsFirstLineAsTyped)
{
    {
        SettingsStore store;
        // Only the line break cuts the text. The spaces around the host are kept, so the loaded
        // value is not trimmed.
        saveLastHost(store, QStringLiteral("  host.example  \nsecond line"));
    }
    const SettingsStore store;
    EXPECT_EQ(loadLastHost(store), QStringLiteral("  host.example  "));
}

TEST_F(SettingsPersistenceTest, TheStartHostNameIsEmptyUnlessStored)
{
    SettingsStore store;
    EXPECT_EQ(loadStartHostName(store), QString());
    // The start host lives in the MRU section, not in Options with the other values written here.
    store.writeString(SettingsSection::MRU, QStringLiteral("HostName"), QStringLiteral("start.example"));
    EXPECT_EQ(loadStartHostName(store), QStringLiteral("start.example"));
}

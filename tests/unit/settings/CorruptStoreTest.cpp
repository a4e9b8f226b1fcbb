/*
 * Puts damaged files in the place of the settings store and checks what loading and saving make of
 * them. For each damaged file, one test loads it and expects the readable numbers plus defaults
 * for the rest; another saves over it and expects a new store to read the values back. The last
 * test uses a store that cannot be opened at all. The fixture must write its file before a
 * SettingsStore is created, because the store reads from that path.
 */
#include "settings/HostHistoryStore.h"
#include "settings/OptionTable.h"
#include "settings/ProbeSettings.h"
#include "settings/SettingsPersistence.h"
#include "settings/SettingsStore.h"
#include "tests/support/Noise.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryStore.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// A literal with its NUL bytes.
template <size_t N>
QByteArray literal(const char (&text)[N])
{
    // The size is passed because a plain conversion from a C string would stop at the first NUL. N
    // - 1 leaves out only the terminator.
    return QByteArray(text, N - 1);
}

struct CorruptCase {
    const char *name;
    QByteArray file;
    // Values of "Options" that must survive; every other one must read as
    // its default.
    QMap<QString, int> kept;
};

void PrintTo(const CorruptCase &c, std::ostream *out)
{
    *out << c.name;
}

// Where noise follows the valid section, its '[' and line feeds are blanked so that it cannot open
// a section of its own or put a further value on a new line. Text values that get damaged are not
// listed, since only numbers are compared.
const CorruptCase CorruptCases[] = {
    {"EmptyFile", QByteArray(), {}},
    {"NoiseOnly", noise(4096, 1), {}},
    {"NoiseThenAValidSection", noise(2048, 2) + "\n[Options]\nPackets=77\nTimeout=9\n",
     {{"Packets", 77}, {"Timeout", 9}}},
    {"AValidSectionThenNoise", "[Options]\nPackets=77\nTimeout=9\n" + noise(2048, 3).replace('[', ' ').replace('\n', ' '),
     {{"Packets", 77}, {"Timeout", 9}}},
    {"NulBytesBetweenValues", literal("[Options]\nPackets=77\n\0\0\0\0\nHops=40\n"),
     {{"Packets", 77}, {"Hops", 40}}},
    {"CutInTheMiddleOfAValue", "[Options]\nPackets=77\nPing%20String=\"unterminated", {{"Packets", 77}}},
    // An unclosed section header still names its section.
    {"BrokenSectionHeader", "[Options\nPackets=77\n[Options]\nHops=40\n", {{"Packets", 77}, {"Hops", 40}}},
    {"GarbledVariants",
     "[Options]\nPackets=77\nHops=\"@Variant(\\0\\0\\0\\t\\0\\xff\\xff\\xff\\xf0)\"\n"
     "Timeout=\"@Variant(\\0\\0\\0\\n\\0\\xff\\xff\\xff\\xf0)\"\nPing%20String=\"@Variant(\\0\\0\\0\\x1d\\0\\xff\\xff)\"\n",
     {{"Packets", 77}}},
    {"InvalidUtf8", "[Options]\nLog%20String=caf\xe9\xff\nPackets=77\n", {{"Packets", 77}}},
    {"OneHugeLine", QByteArray(1 << 20, 'x'), {}},
    {"GarbledHostSection", "[Host%20Names]\nIP%20Addresses\\\\\\=\xff\n=\n\\=x\n[Options]\nPackets=77\n",
     {{"Packets", 77}}},
};

// The settings as read, by value name, for comparing with the defaults:
// every option but the texts.
QMap<QString, int> numbersOf(const ProbeSettings &s)
{
    QMap<QString, int> numbers;
    for (const Option &option : optionTable()) {
        // Switches are compared as 0 or 1 through toInt.
        if (option.type != OptionType::Text)
            numbers.insert(option.key, option.value(s).toInt());
    }
    return numbers;
}

class CorruptStoreTest : public ::testing::TestWithParam<CorruptCase> {
protected:
    void SetUp() override
    {
        // The folder has to exist before the file can be opened for writing. The QFile closes at
        // the end of SetUp, so all the bytes are on disk before a test opens the store.
        temporary.makeFolder();
        QFile file(temporary.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(GetParam().file), GetParam().file.size());
    }

    TemporaryStore temporary;
};

} // namespace

TEST_P(CorruptStoreTest, KeepsWhatItCanReadAndDefaultsTheRest)
{
    const ProbeSettings defaults;
    ProbeSettings settings;
    {
        const SettingsStore store;
        LoadSettings(settings, store);
        // The result is not used: reading the host list just has to get through the damaged file.
        HostHistoryStore::loadHosts(store);
    }
    // Starting from the defaults makes each option count: with Packets=77 and Hops=40 kept, all
    // the other numbers must still equal their defaults.
    QMap<QString, int> expected = numbersOf(defaults);
    for (auto kept = GetParam().kept.cbegin(); kept != GetParam().kept.cend(); ++kept)
        expected[kept.key()] = kept.value();
    const QMap<QString, int> loaded = numbersOf(settings);
    for (auto value = expected.cbegin(); value != expected.cend(); ++value)
        EXPECT_EQ(loaded.value(value.key()), value.value()) << value.key().toStdString();
    // The number comparison leaves out the texts, so this checks that a log path remains even when
    // the stored one is damaged.
    EXPECT_EQ(settings.logPath().isEmpty(), false);
}

TEST_P(CorruptStoreTest, TheNextSaveIsReadBackWhole)
{
    ProbeSettings settings;
    {
        SettingsStore store;
        LoadSettings(settings, store);
        // Set after the load, which would otherwise overwrite it.
        settings.m_nPackets = 1234;
        settings.setPingData(QStringLiteral("after the damage"));
        SaveSettings(settings, store);
        HostHistoryStore::rememberHost(store, QStringLiteral("alpha"));
    }
    // The writing store has gone out of scope by now, so these values come from what it left in
    // the file.
    const SettingsStore reopened;
    ProbeSettings loaded;
    LoadSettings(loaded, reopened);
    EXPECT_EQ(loaded.m_nPackets, 1234);
    EXPECT_EQ(loaded.pingData(), QStringLiteral("after the damage"));
    EXPECT_TRUE(HostHistoryStore::loadHosts(reopened).contains(QStringLiteral("alpha")));
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptStoreTest, ::testing::ValuesIn(CorruptCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST(UnreadableStoreTest, AStoreThatCannotBeOpenedGivesTheDefaultsAndTakesNoWrites)
{
    TemporaryStore temporary;
    // A folder where the file should be: neither readable nor replaceable,
    // whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(temporary.filePath()));

    ProbeSettings settings;
    // Differs from the default of 5, so the check below proves that the load resets the value and
    // does not just leave it alone.
    settings.m_nPackets = 99;
    SettingsStore store;
    LoadSettings(settings, store);
    EXPECT_EQ(settings.m_nPackets, 5);

    settings.m_nPackets = 1234;
    SaveSettings(settings, store);
    HostHistoryStore::rememberHost(store, QStringLiteral("alpha"));
    EXPECT_NE(store.status(), QSettings::NoError);
    // The failed save must not have replaced the folder with a file.
    EXPECT_TRUE(QFileInfo(temporary.filePath()).isDir());
}

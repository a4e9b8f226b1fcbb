/*
 * Checks how hosts are remembered, listed and forgotten in the settings store. A host is kept as
 * the text of a value whose name is an encoded form of it, so hosts with slashes, percent signs or
 * no characters at all must come back unchanged. The fixtures hold a TemporaryStore, and the tests
 * open stores on it, in some cases one after another to stand for a restart. Other tests cover
 * letter case, writing to disk at once, and where the listing ends.
 */
#include "settings/HostHistoryStore.h"

#include "settings/SettingsStore.h"
#include "tests/support/FileBytes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryStore.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString &HostNames = SettingsSection::HostNames;

struct NameCase {
    const char *name;
    QString host;
};

void PrintTo(const NameCase &c, std::ostream *out)
{
    *out << c.name;
}

// Host texts that QSettings would change or lose as plain value names.
const NameCase NameCases[] = {
    {"Plain", QStringLiteral("www.example.com")},
    {"SlashBackslashPercent", QStringLiteral("a/b\\c%20d")},
    {"OnlySlashes", QStringLiteral("//")},
    {"LeadingAndTrailingSlash", QStringLiteral("/host/")},
    {"EqualsAndBrackets", QStringLiteral("a=b[c]d")},
    {"SectionLookalike", QStringLiteral("[Options]")},
    {"PercentCodesAsText", QStringLiteral("%2F%5C%25%")},
    {"LonePercent", QStringLiteral("%")},
    {"Empty", QString()},
    {"NonAscii", QStringLiteral(u"bücher.例え.jp")},
    {"Blanks", QStringLiteral(" a b ")},
    {"IniComment", QStringLiteral(";#\"quoted\",comma")},
    {"AtSign", QStringLiteral("@Invalid()")},
    {"Ipv6Address", QStringLiteral("2001:db8::1")},
    {"Ipv6InBracketsWithZone", QStringLiteral("[fe80::1%eth0]")},
};

class HostNameTest : public ::testing::TestWithParam<NameCase> {
protected:
    TemporaryStore temporary;
};

} // namespace

TEST_P(HostNameTest, EncodedNameDecodesToTheHost)
{
    // Encoding must be reversible for each row, including texts that already look encoded, such as
    // "%2F%5C%25%".
    EXPECT_EQ(HostHistoryStore::decodeName(HostHistoryStore::encodeName(GetParam().host)), GetParam().host);
}

// The three stores, opened one after another, stand for three runs of the program. The neighbour
// is there to show that remembering and forgetting the host under test leaves another entry alone.
TEST_P(HostNameTest, AHostSurvivesARestartExactlyAndCanBeForgotten)
{
    const QString &host = GetParam().host;
    {
        SettingsStore store;
        HostHistoryStore::rememberHost(store, QStringLiteral("neighbour"));
        HostHistoryStore::rememberHost(store, host);
    }
    {
        SettingsStore store;
        const QStringList hosts = HostHistoryStore::loadHosts(store);
        // Two also for the empty host, which counts as an entry of its own.
        EXPECT_EQ(hosts.size(), 2);
        EXPECT_TRUE(hosts.contains(host)) << hosts.join(u'|').toStdString();
        // The fallback "none" tells a value that is absent from one stored as empty text; for the
        // empty host both would otherwise read the same.
        EXPECT_EQ(store.readString(HostNames, HostHistoryStore::encodeName(host), QStringLiteral("none")), host);
        HostHistoryStore::forgetHost(store, host);
    }
    const SettingsStore store;
    EXPECT_EQ(HostHistoryStore::loadHosts(store), QStringList{QStringLiteral("neighbour")});
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostNameTest, ::testing::ValuesIn(NameCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

class HostHistoryStoreTest : public ::testing::Test {
protected:
    TemporaryStore temporary;
};

// Both spellings lead to a single value, and the later one wins, so the list shows "ALPHA" and not
// "Alpha".
TEST_F(HostHistoryStoreTest, AHostEqualIgnoringCaseIsOverwritten)
{
    SettingsStore store;
    HostHistoryStore::rememberHost(store, QStringLiteral("Alpha"));
    HostHistoryStore::rememberHost(store, QStringLiteral("ALPHA"));
    EXPECT_EQ(store.valueNames(HostNames).size(), 1);
    EXPECT_EQ(HostHistoryStore::loadHosts(store), QStringList{QStringLiteral("ALPHA")});
}

TEST_F(HostHistoryStoreTest, ForgettingIgnoresLetterCase)
{
    SettingsStore store;
    // The umlauts make sure that letter case is ignored beyond ASCII, and the slash that this
    // still holds for a name that needs encoding.
    HostHistoryStore::rememberHost(store, QStringLiteral(u"Grüße/Ä"));
    HostHistoryStore::forgetHost(store, QStringLiteral(u"grüße/ä"));
    EXPECT_TRUE(HostHistoryStore::loadHosts(store).isEmpty());
}

TEST_F(HostHistoryStoreTest, EveryChangeIsOnDiskAtOnce)
{
    SettingsStore store;
    HostHistoryStore::rememberHost(store, QStringLiteral("synced.example"));
    // The file is read directly while the store is still open, so a change waiting in memory for a
    // later write would fail here.
    EXPECT_TRUE(fileBytes(temporary.filePath()).contains("synced.example"));
    HostHistoryStore::forgetHost(store, QStringLiteral("synced.example"));
    EXPECT_FALSE(fileBytes(temporary.filePath()).contains("synced.example"));
    HostHistoryStore::rememberHost(store, QStringLiteral("again.example"));
    HostHistoryStore::forgetAllHosts(store);
    EXPECT_FALSE(fileBytes(temporary.filePath()).contains("again.example"));
}

TEST_F(HostHistoryStoreTest, ForgettingAllHostsAlsoForgetsTheLastHost)
{
    SettingsStore store;
    HostHistoryStore::rememberHost(store, QStringLiteral("alpha"));
    // The last used address lies in a section of its own, yet it has to go together with the
    // history. The option written next must stay.
    store.writeString(SettingsSection::MRU, QStringLiteral("Address"), QStringLiteral("alpha"));
    store.writeInt(SettingsSection::Options, QStringLiteral("Packets"), 9);

    HostHistoryStore::forgetAllHosts(store);

    EXPECT_TRUE(HostHistoryStore::loadHosts(store).isEmpty());
    EXPECT_FALSE(store.contains(SettingsSection::MRU, QStringLiteral("Address")));
    // The fallback 0 differs from the stored 9, so a lost value would show.
    EXPECT_EQ(store.readInt(SettingsSection::Options, QStringLiteral("Packets"), 0), 9);
}

TEST_F(HostHistoryStoreTest, TheListIsTheStoredTextsUpToANameTooLong)
{
    SettingsStore store;
    // Names enumerate in the store's order; "b..." (too long) ends the
    // enumeration before "c".
    store.writeString(HostNames, QStringLiteral("a"), QStringLiteral("text of a"));
    // A name of 100 characters. The entry behind it is stored but not listed, because the listing
    // stops here and does not skip ahead.
    store.writeString(HostNames, QString(100, QLatin1Char('b')), QStringLiteral("long"));
    store.writeString(HostNames, QStringLiteral("c"), QStringLiteral("c"));
    // The list holds the values' texts and not their names: the value named "a" appears as "text
    // of a".
    EXPECT_EQ(HostHistoryStore::loadHosts(store), QStringList{QStringLiteral("text of a")});
}

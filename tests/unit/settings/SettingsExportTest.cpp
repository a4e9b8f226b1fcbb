/*
 * Checks that a settings store can be exported to a file and imported again without loss, and that
 * damaged or foreign files are refused before the store changes. The fixture fills a temporary
 * store with representative values; helpers build export files byte by byte from the documented
 * layout, independently of the exporter. Tables of cases then cover bad files, targets that cannot
 * be written and stores that cannot be written. Export, import and the file builders work from the
 * same test schema, so a key added to the sample values needs a rule there too. The last tests
 * cover the folder and path of the export file.
 */
#include "settings/ProgramFolder.h"
#include "settings/SettingsExport.h"

#include "res/StringIds.h"
#include "res/StringTable.h"
#include "tests/support/ExportFileBuilder.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Noise.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

// A value type with no QDataStream operators: QSettings cannot store it
// either, but a program could still put it into the store by mistake.
struct NoFileForm {
    int x = 0;
    // Lets two values be compared, as QVariant does when it holds this type.
    bool operator==(const NoFileForm &) const = default;
};

} // namespace

// The macro specialises a template in the global namespace, so it cannot stand inside the unnamed
// one; that is why the namespace is closed above and opened again below. It has to come before the
// type is put into a QVariant.
Q_DECLARE_METATYPE(NoFileForm)

namespace {

// Opens the user's store under the program's names. Which file that is depends on the
// TemporaryStore in force at the time of the call, so one must exist beforehand. The caller owns
// the result.
std::unique_ptr<QSettings> openStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       loadString(StringId::CompanyName), loadString(StringId::AppTitle));
}

QVariantMap contentsOf(const QSettings &settings)
{
    QVariantMap map;
    // With an organisation and application name, allKeys() also lists keys from fallback files. A
    // test that wants just the user's file has to open it by its path.
    for (const QString &key : settings.allKeys())
        map.insert(key, settings.value(key));
    return map;
}

QByteArray allByteValues()
{
    QByteArray bytes(256, '\0');
    // The cast wraps values above 127 where char is signed, so the 256 bytes take on each value
    // once.
    for (int i = 0; i < 256; ++i)
        bytes[i] = char(i);
    return bytes;
}

// Every kind of value the program keeps: numbers and flags, texts with the
// characters QSettings escapes, non-ASCII and empty texts, the window
// layouts as byte arrays, and keys in nested groups. All of them in
// testSchema().
QVariantMap representativeStore()
{
    // The lowest int is written as a difference, since 2147483648 does not fit an int and its
    // negation would have a wider type, which the type comparison would notice. The byte array in
    // GUIRecovery is given with its length because it starts with a NUL; the 16 includes the
    // literal's closing NUL. QMap sorts the keys, and recordsOf() relies on that order.
    return {
        {QStringLiteral("Options/Packets"), 4},
        {QStringLiteral("Options/Timeout"), -1},
        {QStringLiteral("Options/Verbose"), 1},
        {QStringLiteral("Options/Beep"), 0},
        {QStringLiteral("Options/Hops"), -2147483647 - 1},
        {QStringLiteral("Options/Ping String"), QStringLiteral("100% of /path\\to \"x\" ; = [y]")},
        {QStringLiteral("Options/Log String"), QStringLiteral("/home/J\u00fcrgen/\u041f\u0440\u043e\u0442\u043e\u043a\u043e\u043b \u65e5\u672c.rtf")},
        {QStringLiteral("Options/Empty"), QString()},
        {QStringLiteral("Options/At Sign"), QStringLiteral("@Variant(not one)")},
        {QStringLiteral("MRU/Address"), QStringLiteral("198.18.0.1")},
        {QStringLiteral("MRU/HostName"), QString()},
        {QStringLiteral("Host Names/IP Addresses/www.example.org"), QStringLiteral("www.example.org")},
        {QStringLiteral("Host Names/IP Addresses/a%2Fb%5Cc%25"), QStringLiteral("a/b\\c%")},
        {QStringLiteral("Host Names/IP Addresses/%"), QString()},
        {QStringLiteral("Host Names/IP Addresses/b\u00fccher.example"), QStringLiteral("b\u00fccher.example")},
        {QStringLiteral("Version/ProductVersion"), QStringLiteral("3.0.0.1")},
        {QStringLiteral("Workspace/MainFrameLayout"), allByteValues()},
        {QStringLiteral("Workspace/ApplicationLook"), 2},
        {QStringLiteral("GUIRecovery/MainFrameLayout"), QByteArray("\0\xff)@ByteArray(\n", 16)},
        {QStringLiteral("GUIRecovery/Empty Layout"), QByteArray()},
    };
}

// The program's settings and the keys above that only this test has.
SettingsSchema testSchema()
{
    using Type = SettingsSchema::Type;
    // The number after a type is the longest value accepted. "Options/Empty" gets 16 so that a
    // text of 17 characters can go over the bound; the layouts get 1024, enough for the 256 bytes
    // of allByteValues().
    SettingsSchema schema = SettingsSchema::storedSettings();
    schema.addValue(QStringLiteral("Options/Empty"), Type::Text, 16);
    schema.addValue(QStringLiteral("Options/At Sign"), Type::Text, 64);
    schema.addValue(QStringLiteral("Version/ProductVersion"), Type::Text, 64);
    schema.addValue(QStringLiteral("Workspace/ApplicationLook"), Type::Integer);
    schema.addValue(QStringLiteral("Workspace/MainFrameLayout"), Type::Bytes, 1024);
    schema.addValue(QStringLiteral("GUIRecovery/MainFrameLayout"), Type::Bytes, 1024);
    schema.addValue(QStringLiteral("GUIRecovery/Empty Layout"), Type::Bytes, 1024);
    return schema;
}

SettingsFileResult exportStore(QSettings &store, const QString &path)
{
    // Without the test's schema the extra sample keys would be left out of the export.
    return exportSettingsStore(store, path, testSchema());
}

SettingsFileResult importStore(QSettings &store, const QString &path)
{
    // The import needs the same schema, because a key without a rule makes it refuse the whole
    // file.
    return importSettingsStore(store, path, testSchema());
}

// Adds or overwrites values but removes none, so the store must be cleared first where older keys
// would matter.
void fill(QSettings &settings, const QVariantMap &map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

// Compares values and their types: an int that came back as the text "4"
// is a fault here.
void expectSameContents(const QVariantMap &actual, const QVariantMap &expected)
{
    // Comparing the key lists finds surplus keys as well; the loop below visits the expected ones
    // alone.
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant value = actual.value(it.key());
        EXPECT_EQ(value.typeId(), it.value().typeId()) << it.key().toStdString();
        EXPECT_TRUE(value == it.value()) << it.key().toStdString() << ": "
                                         << value.toString().toStdString();
    }
}

// ASSERT_* may be used here because the function returns void. A failure leaves this helper but
// not the calling test, which carries on and is marked as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList entriesOf(const QString &folder)
{
    // Hidden and system entries are included so that a temporary file left over by an export would
    // be seen.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString systemText(int error)
{
    // strerror may reuse its buffer, so the text is copied into a QString straight away.
    return QString::fromLocal8Bit(std::strerror(error));
}

// The payload of a whole map as the format documents it: one record per
// key, in the map's order, typed by the test's schema.
QByteArray recordsOf(const QVariantMap &values)
{
    using Type = SettingsSchema::Type;
    const SettingsSchema schema = testSchema();
    QByteArray payload;
    // Goes through the map in ascending key order. The result is compared byte for byte with a
    // real export, so the exporter has to write its records in the same order.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const SettingsSchema::Rule *rule = schema.ruleFor(it.key());
        // A key the schema does not know is written as text, so that a file can be built for any
        // map.
        if (!rule)
            payload += ExportFileBuilder::text(it.key(), it.value().toString());
        else if (rule->type == Type::Integer)
            payload += ExportFileBuilder::integer(it.key(), it.value().toInt());
        else if (rule->type == Type::Text)
            payload += ExportFileBuilder::text(it.key(), it.value().toString());
        else
            payload += ExportFileBuilder::bytes(it.key(), it.value().toByteArray());
    }
    return payload;
}

QByteArray exportFile(const QByteArray &payload, quint32 version = 2)
{
    return ExportFileBuilder::file(payload, version);
}

QByteArray bigEndian64(quint64 value)
{
    // The argument's type picks the width: a quint64 gives the eight bytes of the length field,
    // where a quint32 is used for shorter numbers.
    return ExportFileBuilder::bigEndian(value);
}

// A payload of the old version 1: a QDataStream (Qt_6_4) of a value.
template <typename T>
QByteArray streamed(const T &value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Pins the stream format, so the bytes do not change with the Qt version the test is built
    // against.
    stream.setVersion(QDataStream::Qt_6_4);
    stream << value;
    return bytes;
}

// A list in a list ... `depth` times, as a QDataStream writes it.
QByteArray nestedLists(int depth)
{
    // One level of nesting: the type number of a list, a byte saying it is not null, and an
    // element count of 1, nine bytes in total.
    const QByteArray open = ExportFileBuilder::bigEndian(quint32(QMetaType::QVariantList))
        + QByteArray(1, '\0') + ExportFileBuilder::bigEndian(quint32(1));
    // The levels are put one after another as bytes, which avoids building and streaming a deeply
    // nested QVariant here. A depth of 50000 gives 450000 bytes before the innermost number.
    QByteArray bytes;
    for (int i = 0; i < depth; ++i)
        bytes += open;
    return bytes + streamed(QVariant(1));
}

// The array is taken by value, so the caller's copy keeps its byte. Index 11 is the lowest byte of
// the big-endian version number, so writing 3 there makes the version 3.
QByteArray withByte(QByteArray bytes, qsizetype index, char value)
{
    bytes[index] = value;
    return bytes;
}

QByteArray flipped(QByteArray bytes, qsizetype index)
{
    // Flipping a bit changes the byte whatever it was; writing a fixed value could happen to match
    // what is already there.
    bytes[index] = char(bytes[index] ^ 0x01);
    return bytes;
}

QByteArray withLength(QByteArray bytes, quint64 length)
{
    // The header holds the version in bytes 8 to 11, the payload's length in 12 to 19 and the
    // checksum in 20 to 51; the payload starts at 52. The eight length bytes are replaced by eight
    // others, so nothing behind them moves.
    return bytes.replace(12, 8, bigEndian64(length));
}

// --- A store of the test's own, filled with the representative values. ----

class SettingsExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        ASSERT_TRUE(files.isValid());
        store = openStore();
        fill(*store, representativeStore());
        // Writes the values out now, because several tests copy or read the store's file directly.
        store->sync();
        ASSERT_EQ(store->status(), QSettings::NoError);
    }

    QString filePath(const char *name) const { return files.filePath(QString::fromLatin1(name)); }

    // Declared before the store, and so destroyed after it: a last write by the store still finds
    // its folder.
    TemporaryStore temporary;
    // Export files get a folder of their own, apart from the store's file, so that listing it
    // shows nothing but what the test put there.
    QTemporaryDir files;
    std::unique_ptr<QSettings> store;
};

} // namespace

// --- Round trips ----------------------------------------------------------------

TEST_F(SettingsExportTest, ImportGivesBackExactlyTheExportedStore)
{
    const QString path = filePath("ReRuzaExport.ztp");
    const SettingsFileResult exported = exportStore(*store, path);
    ASSERT_TRUE(exported.ok()) << exported.systemText.toStdString();
    EXPECT_TRUE(exported.systemText.isEmpty());

    // Changed, removed and new values, a whole new group, nested too.
    store->setValue(QStringLiteral("Options/Packets"), 77);
    store->setValue(QStringLiteral("Options/Ping String"), QStringLiteral("changed"));
    store->remove(QStringLiteral("Workspace"));
    store->setValue(QStringLiteral("Options/Only Before Import"), 1);
    store->setValue(QStringLiteral("Host Names/IP Addresses/only.before"), QStringLiteral("only.before"));
    store->setValue(QStringLiteral("Stale/Deep/Group/Key"), QStringLiteral("x"));
    store->sync();

    // The key "Options/Only Before Import" is known to no rule, but it lies in a group that the
    // export covers and has to disappear. "Stale" lies outside these groups and stays.
    const SettingsFileResult imported = importStore(*store, path);
    ASSERT_TRUE(imported.ok()) << imported.systemText.toStdString();
    // A group no export carries (the desktop's switches) keeps its values.
    EXPECT_EQ(store->value(QStringLiteral("Stale/Deep/Group/Key")).toString(), QStringLiteral("x"));
    // Taken out by hand because the sample values do not contain it, and the comparison below
    // allows no extra keys.
    store->remove(QStringLiteral("Stale"));
    expectSameContents(contentsOf(*store), representativeStore());
}

TEST_F(SettingsExportTest, TheImportedStoreIsOnDisk)
{
    const QString path = filePath("ReRuzaExport.ztp");
    ASSERT_TRUE(exportStore(*store, path).ok());
    // Clearing the store and adding a foreign key makes sure that what is found on disk was
    // brought there by the import.
    store->clear();
    store->setValue(QStringLiteral("Options/Only Before Import"), 1);
    store->sync();
    ASSERT_TRUE(importStore(*store, path).ok());

    // A copy under another name is read from its bytes, not from the
    // in-memory copy QSettings shares between objects on one file. From the
    // text file numbers and flags come back as texts.
    const QString copy = filePath("copy.conf");
    ASSERT_TRUE(QFile::copy(temporary.filePath(), copy));
    const QSettings disk(copy, QSettings::IniFormat);
    const QVariantMap expected = representativeStore();
    // The loop looks up expected keys alone; a key left over from before the import would show in
    // this count.
    EXPECT_EQ(disk.allKeys().size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant value = disk.value(it.key());
        if (it.value().typeId() == QMetaType::QByteArray)
            EXPECT_EQ(value.toByteArray(), it.value().toByteArray()) << it.key().toStdString();
        else
            EXPECT_EQ(value.toString(), it.value().toString()) << it.key().toStdString();
    }
}

TEST_F(SettingsExportTest, AStoreReadFromItsFileRoundTripsToo)
{
    // What a later run exports: values as parsed from the text file.
    const QString copy = filePath("copy.conf");
    ASSERT_TRUE(QFile::copy(temporary.filePath(), copy));
    // Opened as an INI file by path, so the numbers arrive as texts, unlike the typed values the
    // fixture still holds in memory.
    QSettings fromText(copy, QSettings::IniFormat);
    const QVariantMap parsed = contentsOf(fromText);
    const QString path = filePath("ReRuzaExport.ztp");
    ASSERT_TRUE(exportStore(fromText, path).ok());

    // With the store emptied, whatever it holds after the import must have come from the export
    // file.
    store->clear();
    ASSERT_TRUE(importStore(*store, path).ok());
    // Numbers read back from the text file as words are numbers again.
    EXPECT_EQ(parsed.value(QStringLiteral("Options/Packets")).typeId(), QMetaType::QString);
    expectSameContents(contentsOf(*store), representativeStore());
}

TEST_F(SettingsExportTest, ImportFillsAStoreThatDoesNotExistYet)
{
    const QString path = filePath("ReRuzaExport.ztp");
    ASSERT_TRUE(exportStore(*store, path).ok());
    // Closed before the next TemporaryStore takes effect, so that its last write still belongs to
    // the old folder.
    store.reset();

    // Another user's fresh account: a new folder, no store file.
    TemporaryStore fresh;
    // Confirms the starting point; with a store file already there the test would not cover a
    // first import.
    ASSERT_FALSE(QFile::exists(fresh.filePath()));
    const std::unique_ptr<QSettings> empty = openStore();
    ASSERT_TRUE(importStore(*empty, path).ok());
    EXPECT_TRUE(QFile::exists(fresh.filePath()));
    expectSameContents(contentsOf(*empty), representativeStore());
}

TEST_F(SettingsExportTest, AnEmptyStoreExportsAndImportsAsEmpty)
{
    store->clear();
    store->sync();
    const QString path = filePath("ReRuzaExport.ztp");
    ASSERT_TRUE(exportStore(*store, path).ok());
    // The store is filled again so that the import has something to remove. A file without records
    // must leave no keys behind, not leave the store as it is.
    fill(*store, representativeStore());
    ASSERT_TRUE(importStore(*store, path).ok());
    EXPECT_TRUE(store->allKeys().isEmpty());
}

TEST_F(SettingsExportTest, ExportsOnlyTheUsersOwnKeysWhateverGroupIsOpen)
{
    // The organisation's file is a fallback QSettings reads, not part of the
    // user's store; an open group must not narrow the export.
    writeFile(QDir(temporary.folder()).filePath(QStringLiteral("Ondrel Software.conf")),
              "[Options]\nTimeout=1\nTraceDNS=1\n");
    // A new object is needed to pick up the organisation's file written above.
    const std::unique_ptr<QSettings> reopened = openStore();
    // Confirms that the fallback is in effect; without it the export would have nothing to leave
    // out, and the test would prove nothing.
    ASSERT_TRUE(reopened->contains(QStringLiteral("Options/TraceDNS")));
    reopened->beginGroup(QStringLiteral("MRU"));

    const QString path = filePath("ReRuzaExport.ztp");
    ASSERT_TRUE(exportStore(*reopened, path).ok());
    reopened->endGroup();
    store->clear();
    ASSERT_TRUE(importStore(*store, path).ok());
    // Opened by path, a QSettings has no fallback, so the comparison sees the user's keys alone.
    // Timeout must be the user's -1 and not the organisation's 1.
    QSettings own(store->fileName(), QSettings::NativeFormat);
    expectSameContents(contentsOf(own), representativeStore());
}

// --- The file format ------------------------------------------------------------

TEST_F(SettingsExportTest, WritesTheDocumentedLayout)
{
    const QString path = filePath("ReRuzaExport.ztp");
    ASSERT_TRUE(exportStore(*store, path).ok());
    // Compares the whole file, which fixes the header, the order of the records, their encoding
    // and the checksum together.
    EXPECT_EQ(fileBytes(path), exportFile(recordsOf(representativeStore())));
}

TEST_F(SettingsExportTest, ImportsAFileBuiltFromTheDocumentedLayout)
{
    const QString path = filePath("hand-built.ztp");
    const QVariantMap contents{{QStringLiteral("Options/Packets"), 9},
                               {QStringLiteral("Workspace/MainFrameLayout"), QByteArray("\x01\x02", 2)}};
    writeFile(path, exportFile(recordsOf(contents)));
    const SettingsFileResult result = importStore(*store, path);
    ASSERT_TRUE(result.ok()) << result.systemText.toStdString();
    // The sample values from SetUp must be gone: the store now holds the two values of the file
    // and nothing else.
    expectSameContents(contentsOf(*store), contents);
}

// --- Files that are refused ---------------------------------------------------

namespace {

// The export of the representative store, for the cases to damage.
QByteArray validFile()
{
    // Built without the exporter, so a fault there does not change what the damaged cases start
    // from.
    return exportFile(recordsOf(representativeStore()));
}

// A file to import and the refusal it must lead to. The file is made by a plain function pointer,
// which suits lambdas without captures and delays the work until the test runs.
struct BadFileCase {
    const char *name;
    // The file to import; nullptr: none at all.
    QByteArray (*make)();
    int errorCode;
    // The expected text: a string id, or 0 for the system's text of errorCode.
    int stringId;
};

void PrintTo(const BadFileCase &c, std::ostream *out)
{
    *out << c.name;
}

// Offsets follow the 52-byte header: a cut at 30 falls inside the checksum, one at 52 leaves no
// payload. The cases also fix which check answers first. A declared length of 16 MiB plus 1 is
// unreadable, while a length one byte too long but under the limit counts as truncated. A text
// claiming 4000 bytes stays within the bound of "Ping String" and fails for lack of data; one
// claiming 4294967295 already fails at the bound. The later rows carry a matching checksum, so
// they get past it to the record checks.
const BadFileCase BadFileCases[] = {
    {"NoFile", nullptr, ENOENT, 0},
    {"Empty", [] { return QByteArray(); }, EBADMSG, StringId::SettingsFileEmpty},
    {"CutInsideTheMagic", [] { return validFile().first(4); }, EBADMSG, StringId::SettingsFileTruncated},
    {"CutInsideTheHeader", [] { return validFile().first(30); }, EBADMSG, StringId::SettingsFileTruncated},
    {"OnlyTheHeader", [] { return validFile().first(52); }, EBADMSG, StringId::SettingsFileTruncated},
    {"CutInTheMiddleOfThePayload", [] { const QByteArray f = validFile(); return f.first(52 + (f.size() - 52) / 2); },
     EBADMSG, StringId::SettingsFileTruncated},
    {"LastByteMissing", [] { return validFile().chopped(1); }, EBADMSG, StringId::SettingsFileTruncated},
    {"IniText", [] { return QByteArray("[Options]\nPackets=4\nTimeout=1\n"); }, EBADMSG, StringId::SettingsFileForeign},
    {"ShortText", [] { return QByteArray("ok"); }, EBADMSG, StringId::SettingsFileForeign},
    {"RandomBytes", [] { return noise(4096, 7); }, EBADMSG, StringId::SettingsFileForeign},
    {"LineEndsConvertedByATextTransfer", [] { return validFile().replace("\r\n", "\n"); }, EBADMSG,
     StringId::SettingsFileForeign},
    {"OnePayloadByteFlipped", [] { const QByteArray f = validFile(); return flipped(f, 52 + (f.size() - 52) / 3); },
     EBADMSG, StringId::SettingsFileChecksumMismatch},
    {"OneChecksumByteFlipped", [] { return flipped(validFile(), 20); }, EBADMSG,
     StringId::SettingsFileChecksumMismatch},
    {"NewerVersion", [] { return withByte(validFile(), 11, 3); }, EBADMSG, StringId::SettingsFileNewerVersion},
    {"VersionZero", [] { return withByte(validFile(), 11, 0); }, EBADMSG, StringId::SettingsFileUnreadable},
    {"HugeDeclaredLength", [] { return withLength(validFile(), ~quint64(0)); }, EBADMSG,
     StringId::SettingsFileUnreadable},
    {"DeclaredLengthJustAboveTheLimit", [] { return withLength(validFile(), (quint64(16) << 20) + 1); }, EBADMSG,
     StringId::SettingsFileUnreadable},
    {"DeclaredLengthOneTooLong", [] { const QByteArray f = validFile(); return withLength(f, quint64(f.size() - 52 + 1)); },
     EBADMSG, StringId::SettingsFileTruncated},
    {"TrailingBytes", [] { return validFile() + "x"; }, EBADMSG, StringId::SettingsFileUnreadable},
    // Checksums that match over payloads that are not records of ours.
    {"Version1QDataStreamMap", [] { return exportFile(streamed(representativeStore()), 1); }, EBADMSG,
     StringId::SettingsFileUnreadable},
    {"NestedListsAsPayload", [] { return exportFile(nestedLists(50000)); }, EBADMSG,
     StringId::SettingsFileUnknownSetting},
    {"MapClaimingFourBillionEntries", [] { return exportFile(ExportFileBuilder::bigEndian(quint32(0xffffffffu))); },
     EBADMSG, StringId::SettingsFileUnreadable},
    {"RecordsCutShort", [] { return exportFile(recordsOf(representativeStore()).chopped(3)); }, EBADMSG,
     StringId::SettingsFileUnreadable},
    {"RecordsThenOneMoreByte", [] { return exportFile(recordsOf(representativeStore()) + '\x01'); }, EBADMSG,
     StringId::SettingsFileUnreadable},
    {"TextLongerThanThePayload",
     [] { return exportFile(ExportFileBuilder::record(2, "Options/Ping String", ExportFileBuilder::sized("abc", 4000))); },
     EBADMSG, StringId::SettingsFileUnreadable},
    {"TextClaimingFourGigabytes",
     [] { return exportFile(ExportFileBuilder::record(2, "Options/Ping String", ExportFileBuilder::sized("abc", 0xffffffffu))); },
     EBADMSG, StringId::SettingsFileBadValue},
    {"TextOverItsBound", [] { return exportFile(ExportFileBuilder::text(QStringLiteral("Options/Empty"), QString(17, u'x'))); },
     EBADMSG, StringId::SettingsFileBadValue},
    {"TextThatIsNoUtf8",
     [] { return exportFile(ExportFileBuilder::record(2, "Options/Empty", ExportFileBuilder::sized("\xff\xfe"))); },
     EBADMSG, StringId::SettingsFileBadValue},
    {"NumberGivenAsText", [] { return exportFile(ExportFileBuilder::text(QStringLiteral("Options/Packets"), QStringLiteral("4"))); },
     EBADMSG, StringId::SettingsFileBadValue},
    {"UnknownType", [] { return exportFile(ExportFileBuilder::record(9, "Options/Packets", QByteArray(4, '\0'))); },
     EBADMSG, StringId::SettingsFileBadValue},
    {"KeyTwice",
     [] { return exportFile(ExportFileBuilder::integer(QStringLiteral("Options/Packets"), 4)
                            + ExportFileBuilder::integer(QStringLiteral("Options/Packets"), 5)); },
     EBADMSG, StringId::SettingsFileBadValue},
    {"UnknownKey", [] { return exportFile(ExportFileBuilder::integer(QStringLiteral("Options/Unknown"), 1)); }, EBADMSG,
     StringId::SettingsFileUnknownSetting},
    {"BalloonTipSwitch", [] { return exportFile(ExportFileBuilder::integer(QStringLiteral("Desktop/EnableBalloonTips"), 1)); },
     EBADMSG, StringId::SettingsFileUnknownSetting},
    {"HostInASubgroup",
     [] { return exportFile(ExportFileBuilder::text(QStringLiteral("Host Names/IP Addresses/a/b"), QStringLiteral("a/b"))); },
     EBADMSG, StringId::SettingsFileUnknownSetting},
    {"EmptyKey", [] { return exportFile(ExportFileBuilder::integer(QString(), 1)); }, EBADMSG,
     StringId::SettingsFileUnknownSetting},
    {"DoubleSlashKey", [] { return exportFile(ExportFileBuilder::integer(QStringLiteral("Options//Packets"), 1)); },
     EBADMSG, StringId::SettingsFileUnknownSetting},
    {"LeadingSlashKey", [] { return exportFile(ExportFileBuilder::integer(QStringLiteral("/Options/Packets"), 1)); },
     EBADMSG, StringId::SettingsFileUnknownSetting},
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class BadFileTest : public SettingsExportTest, public ::testing::WithParamInterface<BadFileCase> {};

} // namespace

TEST_P(BadFileTest, IsRefusedAndTheStoreIsUntouched)
{
    const BadFileCase &row = GetParam();
    const QString path = filePath("ReRuzaExport.ztp");
    // Without a maker no file is written, and the import must report ENOENT.
    if (row.make)
        writeFile(path, row.make());
    const QByteArray storeBytes = fileBytes(temporary.filePath());
    // Guards the comparison at the end, which would also hold if both reads had found nothing.
    ASSERT_FALSE(storeBytes.isEmpty());

    const SettingsFileResult result = importStore(*store, path);
    EXPECT_EQ(result.errorCode, row.errorCode);
    EXPECT_FALSE(result.ok());
    // Faults in the content are explained by the program's own text, failures of the system by the
    // text for the error code.
    EXPECT_EQ(result.systemText, row.stringId ? loadString(row.stringId) : systemText(row.errorCode));
    EXPECT_FALSE(result.systemText.isEmpty());

    // Pushes out any change the import may have left in memory, so that a half-done import would
    // show in the file's bytes too.
    store->sync();
    EXPECT_EQ(fileBytes(temporary.filePath()), storeBytes);
    expectSameContents(contentsOf(*store), representativeStore());
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::ValuesIn(BadFileCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(SettingsExportTest, AFolderInPlaceOfTheFileIsRefused)
{
    const QString path = filePath("ReRuzaExport.ztp");
    ASSERT_TRUE(QDir().mkpath(path));
    const QByteArray storeBytes = fileBytes(temporary.filePath());
    const SettingsFileResult result = importStore(*store, path);
    // The import must report the path as a folder, with the system's text, and not as an empty or
    // foreign file.
    EXPECT_EQ(result.errorCode, EISDIR);
    EXPECT_EQ(result.systemText, systemText(EISDIR));
    EXPECT_EQ(fileBytes(temporary.filePath()), storeBytes);
}

// --- Export failures ------------------------------------------------------------

namespace {

// A target that cannot be written and the error it must give. The last field has a default, so
// rows that fail for root as well can leave it out.
struct ExportFailureCase {
    const char *name;
    // Prepares `folder` and gives the path to export to.
    QString (*prepare)(const QString &folder);
    int errorCode;
    // Permissions do not stop root.
    bool needsNonRoot = false;
};

void PrintTo(const ExportFailureCase &c, std::ostream *out)
{
    *out << c.name;
}

const ExportFailureCase ExportFailureCases[] = {
    {"ReadOnlyFolder",
     [](const QString &folder) {
         // Read and execute allow the folder to be listed and entered, but no file can be created
         // in it.
         QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
         return folder + QStringLiteral("/ReRuzaExport.ztp");
     },
     EACCES, true},
    {"NoSuchFolder", [](const QString &folder) { return folder + QStringLiteral("/missing/ReRuzaExport.ztp"); },
     ENOENT},
    // Fails only at the rename, after the temporary file was written.
    {"AFolderInPlaceOfTheFile",
     [](const QString &folder) {
         // The folder occupies the very name of the export file, so the finished temporary file
         // cannot be moved there.
         QDir(folder).mkdir(QStringLiteral("ReRuzaExport.ztp"));
         return folder + QStringLiteral("/ReRuzaExport.ztp");
     },
     EISDIR},
};

class ExportFailureTest : public SettingsExportTest, public ::testing::WithParamInterface<ExportFailureCase> {};

} // namespace

TEST_P(ExportFailureTest, IsReportedAndLeavesNothingBehind)
{
    const ExportFailureCase &row = GetParam();
    // Root gets past the permission bits, so the export would succeed and the expected error would
    // not occur.
    if (row.needsNonRoot && ::geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    const QString folder = filePath("target");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = row.prepare(folder);
    // Taken after prepare(), so the folder that a row creates itself counts as already there.
    const QStringList before = entriesOf(folder);

    const SettingsFileResult result = exportStore(*store, path);
    // Restored before the checks, and on failure too, so that the temporary folder can be listed
    // and removed afterwards.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(result.errorCode, row.errorCode);
    EXPECT_EQ(result.systemText, systemText(row.errorCode));
    // A temporary file left behind by the failed export would appear as an additional entry.
    EXPECT_EQ(entriesOf(folder), before);
}

INSTANTIATE_TEST_SUITE_P(Targets, ExportFailureTest, ::testing::ValuesIn(ExportFailureCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(SettingsExportTest, ValuesOutsideTheSchemaOrNotOfTheirTypeAreLeftOut)
{
    store->setValue(QStringLiteral("Options/Odd"), QVariant::fromValue(NoFileForm{3}));
    store->setValue(QStringLiteral("Desktop/EnableBalloonTips"), 1);
    // A text that is no number under a key meant for integers: the export drops the value and
    // still succeeds. "7" under Timeout can be read and is written as the number 7.
    store->setValue(QStringLiteral("Options/Packets"), QStringLiteral("many"));
    store->setValue(QStringLiteral("Options/Timeout"), QStringLiteral("7"));
    const QString path = filePath("ReRuzaExport.ztp");
    ASSERT_TRUE(exportStore(*store, path).ok());

    QVariantMap values;
    // Decodes the file without importing it, so the result shows what was exported, free of
    // anything still in the store.
    ASSERT_TRUE(decodeSettingsFile(fileBytes(path), testSchema(), values).ok());
    QVariantMap expected = representativeStore();
    // "many" replaced the sample value 4, so no value for Packets may appear at all.
    expected.remove(QStringLiteral("Options/Packets"));
    // A number read back from the store's text file is a number again.
    expected.insert(QStringLiteral("Options/Timeout"), 7);
    expectSameContents(values, expected);
}

TEST_F(SettingsExportTest, ExportReplacesAnExistingFile)
{
    const QString path = filePath("ReRuzaExport.ztp");
    writeFile(path, "an older export");
    ASSERT_TRUE(exportStore(*store, path).ok());
    EXPECT_EQ(fileBytes(path), validFile());
    // Nothing but the export itself may remain, so a temporary file used while replacing the old
    // one must be gone.
    EXPECT_EQ(entriesOf(files.path()), QStringList{QStringLiteral("ReRuzaExport.ztp")});
    // The host history is in it: for the user's eyes only.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

// --- A store that cannot be written -------------------------------------------

namespace {

// A way to make the store's file unwritable while a QSettings object on it is open.
struct UnwritableStoreCase {
    const char *name;
    // Breaks the store behind an open `store`.
    void (*breakStore)(const TemporaryStore &temporary, QSettings &store);
    // Permissions do not stop root.
    bool needsNonRoot = false;
};

void PrintTo(const UnwritableStoreCase &c, std::ostream *out)
{
    *out << c.name;
}

// A file where the store's folder should be: nothing can be made in it,
// whoever runs the test.
void replaceFolderWithAFile(const TemporaryStore &temporary)
{
    // The path is worked out before the folder is removed. The file then takes the folder's exact
    // name, so the folder cannot be created again; this also holds for root, whom permission bits
    // would not stop.
    const QString folder = QFileInfo(temporary.filePath()).absolutePath();
    QDir(folder).removeRecursively();
    QFile file(folder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

const UnwritableStoreCase UnwritableStoreCases[] = {
    {"FolderGone", [](const TemporaryStore &temporary, QSettings &) { replaceFolderWithAFile(temporary); }},
    // QSettings keeps only the first error an object meets: this store has
    // met a read error before its write fails.
    {"FolderGoneAfterAReadError",
     [](const TemporaryStore &temporary, QSettings &store) {
         writeFile(temporary.filePath(), "[Options\nPackets=77\n");
         // Makes the open store read the broken file; the closing bracket left out of the section
         // header gives the format error checked next.
         store.sync();
         // The case depends on an error being present already, since a later write error would
         // then not change the status.
         ASSERT_EQ(store.status(), QSettings::FormatError);
         replaceFolderWithAFile(temporary);
     }},
    // Damaged on disk behind the store's back: whichever object reads it
    // first meets the read error, and that must not hide the failed write.
    {"DamagedUnseenAndReadOnly",
     [](const TemporaryStore &temporary, QSettings &) {
         // Not followed by a sync here, so the test's own object has not yet noticed the damage
         // when the import starts.
         writeFile(temporary.filePath(), "[Options\nPackets=77\n");
         QFile::setPermissions(temporary.filePath(), QFile::ReadOwner);
     },
     true},
};

class UnwritableStoreTest : public SettingsExportTest, public ::testing::WithParamInterface<UnwritableStoreCase> {};

} // namespace

TEST_P(UnwritableStoreTest, ImportReportsTheFailedWrite)
{
    const QString path = filePath("ReRuzaExport.ztp");
    if (GetParam().needsNonRoot && ::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    // The export is made while the store still works; the case under test is the import.
    ASSERT_TRUE(exportStore(*store, path).ok());
    // Replaces the 4 that the export holds. "Packets=4" on disk at the end could then come from
    // nowhere but the refused import.
    store->setValue(QStringLiteral("Options/Packets"), 77);
    store->sync();
    GetParam().breakStore(temporary, *store);
    const SettingsFileResult result = importStore(*store, path);
    // EIO is expected for all rows, whatever error the store had met earlier.
    EXPECT_EQ(result.errorCode, EIO);
    EXPECT_EQ(result.systemText, systemText(EIO));

    // Once the store can be written again, the next write puts nothing of
    // the refused import on disk.
    const QString folder = QFileInfo(temporary.filePath()).absolutePath();
    // Where a file took the folder's place, it has to go before the folder can be made again. In
    // the read-only case the folder is still there and this is skipped.
    if (QFileInfo(folder).isFile()) {
        ASSERT_TRUE(QFile::remove(folder));
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    // Matters in the read-only case. In the others the store file does not exist yet, and the
    // call's failure is ignored.
    QFile::setPermissions(temporary.filePath(), QFile::ReadOwner | QFile::WriteOwner);
    // A new change gives sync() something to write; values of the refused import still waiting in
    // memory would go out along with it.
    store->setValue(QStringLiteral("MRU/Address"), QStringLiteral("written later"));
    store->sync();
    const QByteArray disk = fileBytes(temporary.filePath());
    EXPECT_TRUE(disk.contains("written later")) << disk.constData();
    EXPECT_FALSE(disk.contains("Packets=4")) << disk.constData();
}

INSTANTIATE_TEST_SUITE_P(Stores, UnwritableStoreTest, ::testing::ValuesIn(UnwritableStoreCases),
                         [](const auto &testInfo) { return std::string(testInfo.param.name); });

TEST_F(SettingsExportTest, ImportRepairsADamagedStore)
{
    const QString path = filePath("ReRuzaExport.ztp");
    ASSERT_TRUE(exportStore(*store, path).ok());
    // Closes the first store so that it cannot write its good values over the damaged file later.
    store.reset();
    writeFile(temporary.filePath(), "[Options\nPackets=77\n\xff\xfe garbage");
    const std::unique_ptr<QSettings> damaged = openStore();
    damaged->sync();
    // Makes sure the damage was noticed; otherwise the test would cover an ordinary import.
    ASSERT_EQ(damaged->status(), QSettings::FormatError);

    const SettingsFileResult result = importStore(*damaged, path);
    ASSERT_TRUE(result.ok()) << result.systemText.toStdString();
    expectSameContents(contentsOf(*damaged), representativeStore());
    // The file must be written anew as a whole, not have values added around the broken lines.
    EXPECT_FALSE(fileBytes(temporary.filePath()).contains("garbage"));
}

// --- The program folder ---------------------------------------------------------

TEST(ProgramFolderTest, IsTheExecutablesFolderWhenItIsWritable)
{
    // The build folder, written by whoever built the test.
    if (::access(QFile::encodeName(QCoreApplication::applicationDirPath()).constData(), W_OK) != 0)
        GTEST_SKIP() << "the test's own folder is read-only for this user";
    const QString folder = programFolder();
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    // The folder comes back with exactly one final slash added, so a file name can be appended
    // directly.
    EXPECT_EQ(folder, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

TEST(ProgramFolderTest, IsTheUsersDataFolderWhenTheExecutablesIsNot)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    const TemporaryStore temporary;
    // Test mode puts the data folder under the home folder: one of the test's own.
    const QByteArray home = qgetenv("HOME");
    // Affects the whole process, so the old value is kept above and put back below.
    qputenv("HOME", QFile::encodeName(temporary.folder()));
    QTemporaryDir installed;
    // Stands for an installation folder the user can read and enter but not write to.
    ASSERT_TRUE(QFile::setPermissions(installed.path(), QFile::ReadOwner | QFile::ExeOwner));

    const QString folder = programFolderFor(installed.path());
    // Asked while HOME still points at the test's folder; after it is put back, the answer would
    // be another folder.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Permissions and HOME are put back before the checks: the temporary folder has to be
    // removable, and later tests need the real home.
    QFile::setPermissions(installed.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home);
    EXPECT_TRUE(dataFolder.startsWith(temporary.folder()));
    EXPECT_EQ(folder, dataFolder + QLatin1Char('/'));
    // The data folder did not have to exist before, so programFolderFor() must create it and not
    // just name it.
    EXPECT_TRUE(QFileInfo(dataFolder).isDir());
}

TEST(ProgramFolderTest, TheExportFileIsInTheGivenFolder)
{
    const struct {
        const char *name;
        QString folder;
    } rows[] = {
        {"WithFinalSlash", QStringLiteral("/opt/reruza/")},
        {"WithoutFinalSlash", QStringLiteral("/opt/reruza")},
    };
    // Both spellings of the folder must give the same path, so a slash is added where it is
    // lacking and not doubled where it is present.
    for (const auto &row : rows)
        EXPECT_EQ(exportFilePath(row.folder), QStringLiteral("/opt/reruza/ReRuzaExport.ztp")) << row.name;
}

/*
 * Drives the export and import of settings through a started main window and checks the outcome in
 * the recorded message boxes, the settings store and the window's controls. The fixture points the
 * program folder at a temporary directory, so the export file is written and looked for there. A
 * test changes the window or the store, runs exportSettings() or importSettings(), then reads the
 * boxes by index, which is why boxes() is cleared before a step whose boxes are counted from zero.
 * Refusals go through expectImportRefused(), fed with damaged bytes of a real export or with files
 * put together by exportOf() and ExportFileBuilder.
 */
#include "FrameRig.h"

#include "settings/SettingsExport.h"
#include "settings/SettingsStore.h"
#include "tests/support/ExportFileBuilder.h"
#include "tests/support/FileBytes.h"
#include "ui/LayoutEnvelope.h"
#include "ui/tray/DesktopSwitches.h"
#include "ui/CZtMFCToolBar.h"
#include "ui/CommandIds.h"
#include "ui/LogFileCommands.h"
#include "ui/SettingsTransferCommands.h"
#include "ui/ToolBars.h"
#include "ui/options/DigitsSpinEdit.h"
#include "ui/options/OptionControlIds.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QDataStream>
#include <QTemporaryDir>

#include <cstring>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every key of the settings store with its value.
QVariantMap storeContents()
{
    // sync() writes out pending changes and rereads what was changed elsewhere, so the map shows
    // the store as it is now.
    const std::unique_ptr<QSettings> store = SettingsStore::open();
    store->sync();
    QVariantMap map;
    for (const QString &key : store->allKeys())
        map.insert(key, store->value(key));
    return map;
}

// The same keys with the same values; numbers may come back from the file
// as their texts, so values are compared as texts (byte arrays as bytes).
void expectSameStore(const QVariantMap &actual, const QVariantMap &expected)
{
    // QMap keeps its keys sorted, so this comparison does not depend on insertion order. It is
    // also the check that finds a surplus key, since the loop below walks only the expected ones.
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // A missing key gives an invalid variant, which converts to an empty text and would match
        // an expected empty value. The key comparison above catches that case.
        const QVariant value = actual.value(it.key());
        // The expected side picks the comparison, so the arguments are not interchangeable. Bytes
        // turned into text would be decoded first, and different undecodable bytes could then look
        // equal.
        if (it.value().typeId() == QMetaType::QByteArray)
            EXPECT_EQ(value.toByteArray(), it.value().toByteArray()) << it.key().toStdString();
        else
            EXPECT_EQ(value.toString(), it.value().toString()) << it.key().toStdString();
    }
}

// An export file holding `values`, each in the form the program's schema
// gives its key (a key the schema does not know goes in as a number).
QByteArray exportOf(const QVariantMap &values)
{
    const SettingsSchema schema = SettingsTransferCommands::exportSchema();
    // Records are appended in sorted key order, because that is how a QVariantMap iterates.
    // toInt() turns a value that is not a number into 0 without complaint, so callers must pass
    // values that suit the key.
    QByteArray payload;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const SettingsSchema::Rule *rule = schema.ruleFor(it.key());
        const SettingsSchema::Type type = rule ? rule->type : SettingsSchema::Type::Integer;
        if (type == SettingsSchema::Type::Integer)
            payload += ExportFileBuilder::integer(it.key(), it.value().toInt());
        else if (type == SettingsSchema::Type::Text)
            payload += ExportFileBuilder::text(it.key(), it.value().toString());
        else
            payload += ExportFileBuilder::bytes(it.key(), it.value().toByteArray());
    }
    return ExportFileBuilder::file(payload);
}

// The values of an export file the program accepts.
QVariantMap valuesOf(const QByteArray &file)
{
    QVariantMap values;
    const SettingsFileResult result = decodeSettingsFile(file, SettingsTransferCommands::exportSchema(), values);
    // A refused file marks the test as failed but does not end it, so the caller still receives
    // whatever the decoder left in the map.
    EXPECT_TRUE(result.ok()) << result.systemText.toStdString();
    return values;
}

// A window layout as WorkspaceLayout stores it, around a window state of
// the caller's (QMainWindow::saveState's bytes, or anything else).
QByteArray layoutAround(const QByteArray &state)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    // The stream version must be set before the first write. Without it the bytes would follow the
    // default format of whichever Qt library the test is built with.
    out.setVersion(QDataStream::Qt_6_4);
    out << quint32(1) << QByteArray() << state << true << qint32(0) << qint32(0);
    return LayoutEnvelope::wrap(payload);
}

// The window with its program folder in a folder of the test.
class SettingsTransferTest : public ::testing::Test {
protected:
    // The order counts: the store is cleared first, then given a log path inside the temporary
    // folder, and only then is the program started. Clearing later would wipe the path, and
    // starting earlier would let values of a previous test in.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        clearSettingsStore();
        SettingsStore::open()->setValue(u"Options/Log String"_s, m_dir.filePath(u"log.rtf"_s));
        startProgram();
    }

    // Call this only while `start` is empty. make_unique builds the new program before the
    // assignment destroys an old one, so two would exist at once. The restart in the round-trip
    // test therefore resets `start` first, which also makes the old program close and save.
    void startProgram()
    {
        start = std::make_unique<AppStart>();
        ASSERT_TRUE(start->started);
        // The folder is set after the start, so the bars have to be refreshed for the controls to
        // follow it. The import button, for example, is expected to be disabled while the folder
        // has no export file.
        frame().setProgramFolder(folder());
        frame().RefreshBars();
    }

    CMainFrame &frame() { return start->frame(); }
    QList<RecordingPresenter::Box> &boxes() { return *start->boxes; }
    // The trailing slash belongs to the value: exportFile() appends the name directly, and the
    // expected message texts show the folder with it.
    QString folder() const { return m_dir.path() + u"/"_s; }
    QString exportFile() const { return folder() + u"ReRuzaExport.ztp"_s; }
    QPushButton *button(int id) { return frame().findChild<QPushButton *>(controlName(id)); }
    DigitsSpinEdit *packetsEdit() { return frame().findChild<DigitsSpinEdit *>(controlName(ControlId::Packets)); }
    QStringList hostList()
    {
        QStringList hosts;
        QComboBox *combo = frame().FindHostCombo();
        for (int i = 0; i < combo->count(); ++i)
            hosts << combo->itemText(i);
        return hosts;
    }
    // Picks the bar by its position. value() returns a null pointer when the list has fewer than
    // four entries, so the callers rely on there being at least four.
    CZtMFCToolBar *logBar() { return frame().toolBars().allBars().value(3); }

    // Imports `bytes` as the export file: one "Import Error" box (error code
    // 74), and the settings store unchanged in its values and on disk.
    void expectImportRefused(const QByteArray &bytes)
    {
        {
            // The inner scope closes the file, and so flushes it, before the import reads it.
            QFile file(exportFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        const std::unique_ptr<QSettings> store = SettingsStore::open();
        // The store's file must be up to date before its bytes are recorded. A pending change
        // written later would otherwise look like something the import did.
        store->sync();
        const QString storeFile = store->fileName();
        const QVariantMap before = storeContents();
        const QByteArray storeBytes = fileBytes(storeFile);
        boxes().clear();
        importSettings();
        // A failed ASSERT leaves only this helper, not the test that called it. A caller that goes
        // on to index boxes() has to ask HasFatalFailure() first.
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes()[0].caption, "Import Error");
        EXPECT_TRUE(boxes()[0].text.startsWith(u"Import: Restore failed with error code 74: "_s))
            << boxes()[0].text.toStdString();
        expectSameStore(storeContents(), before);
        // This is stricter than comparing values: a store rewritten with the same values in
        // another order or form would still fail here.
        EXPECT_EQ(fileBytes(storeFile), storeBytes);
    }

    void exportSettings()
    {
        button(ControlId::ExportSettings)->click();
        frame().RefreshBars();
    }
    // Calls the handler instead of clicking the button, because click() does nothing on a disabled
    // button. That lets a test run an import with no export file present.
    void importSettings()
    {
        frame().settingsTransfer().OnImportSettings();
        frame().RefreshBars();
    }

    // Declared before `start` and therefore destroyed after it, so the program still has its
    // folder while it closes.
    QTemporaryDir m_dir;
    std::unique_ptr<AppStart> start;
};

TEST_F(SettingsTransferTest, ExportChangeImportBringsBackEveryValueTheHostsAndTheLayout)
{
    EXPECT_FALSE(button(ControlId::ImportSettings)->isEnabled());
    packetsEdit()->setEditText(u"77"_s);
    frame().AddHostOnUse(u"alpha.test"_s);
    frame().AddHostOnUse(u"beta.test"_s);
    logBar()->hide();
    exportSettings();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].caption, "Export Settings Success");
    EXPECT_EQ(boxes()[0].text, u"ReRuza's settings exported successfully. You should backup the export file, "
                                "'ReRuzaExport.ztp', located in the ReRuza home directory  ["_s
                                   + folder() + u"], if you wish to use it in the future."_s);
    EXPECT_EQ(boxes()[0].kind, MessageKind::Information);
    EXPECT_TRUE(button(ControlId::ImportSettings)->isEnabled());
    // The export holds what the window showed, not only what was saved.
    const QVariantMap exported = storeContents();
    EXPECT_EQ(exported.value(u"Options/Packets"_s).toInt(), 77);

    // Everything changes: the value, the hosts, the layout, a stray value.
    packetsEdit()->setEditText(u"5"_s);
    // The answer is set before the command is issued, so that a confirmation finds it ready.
    start->answer(ConfirmAnswer::Ok);
    frame().commands().issue(CommandId::DeleteAllHosts);
    frame().AddHostOnUse(u"gamma.test"_s);
    logBar()->show();
    // An import that only wrote its values over the existing ones would leave this key behind. The
    // key comparison in expectSameStore() passes only if the import has removed it.
    SettingsStore::open()->setValue(u"Options/Stray"_s, 1);
    boxes().clear();

    importSettings();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].caption, "Import Settings");
    EXPECT_EQ(boxes()[0].text, "Settings were successfully imported.");
    EXPECT_EQ(boxes()[0].kind, MessageKind::Information);
    expectSameStore(storeContents(), exported);
    // A correct store does not prove that the running program took the values, so the edit, the
    // controller's settings, the host box and the bar are each checked as well.
    EXPECT_EQ(packetsEdit()->editText(), "77");
    EXPECT_EQ(frame().controller().settings().m_nPackets, 77);
    EXPECT_EQ(hostList(), (QStringList{u"alpha.test"_s, u"beta.test"_s}));
    EXPECT_TRUE(logBar()->isHidden());

    // And the next start has them too: the close saved what was imported.
    start.reset();
    startProgram();
    EXPECT_EQ(packetsEdit()->editText(), "77");
    EXPECT_EQ(hostList(), (QStringList{u"alpha.test"_s, u"beta.test"_s}));
    EXPECT_TRUE(logBar()->isHidden());
}

TEST_F(SettingsTransferTest, ExportOverAnExistingFileAsksFirstAndCancelKeepsTheOldFile)
{
    {
        // The content need not be a real export: the question is expected merely because a file of
        // that name exists, and the odd text makes it easy to tell whether it was replaced.
        QFile old(exportFile());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old export");
    }
    start->answer(ConfirmAnswer::Cancel);
    exportSettings();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].caption, "Export File Delete Warning");
    EXPECT_EQ(boxes()[0].text, "A current export file exists. Are you sure you want to delete it and continue "
                               "creating a new export file?");
    EXPECT_EQ(boxes()[0].kind, MessageKind::Warning);
    EXPECT_EQ(fileBytes(exportFile()), "the old export");

    start->answer(ConfirmAnswer::Ok);
    boxes().clear();
    exportSettings();
    // The warning is at index 0 again and the success message follows at index 1. After a cancel
    // there was only the warning.
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[1].caption, "Export Settings Success");
    EXPECT_NE(fileBytes(exportFile()), "the old export");
    boxes().clear();
    importSettings();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].caption, "Import Settings");
}

TEST_F(SettingsTransferTest, ImportWithoutTheFileNamesTheFolderAndChangesNothing)
{
    const QVariantMap before = storeContents();
    importSettings();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].caption, "Import Error");
    EXPECT_EQ(boxes()[0].text, u"The import file \"ReRuzaExport.ztp\" could notbe found in the ReRuza home "
                                "directory ["_s
                                   + folder() + u"]."_s);
    EXPECT_EQ(boxes()[0].kind, MessageKind::Error);
    expectSameStore(storeContents(), before);
}

TEST_F(SettingsTransferTest, ADamagedExportFileIsRefusedAndNothingChanges)
{
    packetsEdit()->setEditText(u"77"_s);
    exportSettings();
    const QByteArray good = fileBytes(exportFile());
    // Guarantees room for the damage done below. With 61 bytes, for instance, the truncated row
    // keeps 30 and the changed byte is at index 58.
    ASSERT_GT(good.size(), 60);
    // The value 12 goes into both the edit and the store and differs from the 77 in the export, so
    // anything taken from a damaged file would show.
    packetsEdit()->setEditText(u"12"_s);
    SettingsStore::open()->setValue(u"Options/Packets"_s, 12);

    QByteArray flipped = good;
    // XOR with 0x01 flips the lowest bit, so the byte is certain to differ while the file keeps
    // its length. A check of the size alone would not notice it.
    flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 0x01);
    struct Row {
        const char *name;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"empty", QByteArray()},
        {"truncated", good.left(good.size() / 2)},
        {"foreign", "[Options]\nPackets=99\n"},
        {"one byte changed", flipped},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        expectImportRefused(row.bytes);
        if (HasFatalFailure())
            return;
        // The fixed beginning of the message is 43 characters long, so a size above 45 means that
        // at least three characters of explanation follow it.
        EXPECT_GT(boxes()[0].text.size(), 45);
        EXPECT_EQ(packetsEdit()->editText(), "12");
        EXPECT_EQ(frame().controller().settings().m_nPackets, 12);
    }
}

TEST_F(SettingsTransferTest, AnImportFromAnotherVersionKeepsTheCurrentLayoutAndTakesTheRest)
{
    packetsEdit()->setEditText(u"77"_s);
    logBar()->hide();
    exportSettings();
    // Make the export one of another version: the same store with another
    // version number, exported again.
    SettingsStore::open()->setValue(u"Version/ProductVersion"_s, u"2.9"_s);
    {
        const std::unique_ptr<QSettings> store = SettingsStore::open();
        // With the first export removed, the file imported later can only come from the direct
        // call below. That call takes the store as it stands, without the window saving its own
        // state into it first.
        ASSERT_TRUE(QFile::remove(exportFile()));
        ASSERT_TRUE(exportSettingsStore(*store, exportFile(), SettingsTransferCommands::exportSchema()).ok());
    }
    // Puts the program's own version back, so that at import time only the file carries 2.9.
    SettingsStore::open()->setValue(u"Version/ProductVersion"_s, frame().workspaceStore().productVersion());
    packetsEdit()->setEditText(u"5"_s);
    logBar()->show();

    importSettings();
    // The two results come from different sides: 77 is the file's value, while the visible log bar
    // is the window's current layout, as the bar was hidden when the file was made.
    EXPECT_EQ(packetsEdit()->editText(), "77");
    EXPECT_FALSE(logBar()->isHidden());
    EXPECT_EQ(storeContents().value(u"Version/ProductVersion"_s).toString(),
              frame().workspaceStore().productVersion());
}

TEST_F(SettingsTransferTest, AnImportSetsTheLoggingFlagAndPathButLeavesAnOpenLogAsItIs)
{
    exportSettings(); // logging off, path log.rtf
    const QString other = m_dir.filePath(u"other.rtf"_s);
    QLineEdit *path = frame().findChild<QLineEdit *>(controlName(ControlId::LogPath));
    path->setText(other);
    frame().commands().issue(CommandId::StartLogging);
    // The rest of the test says something only if a log is open on other.rtf while the import
    // changes the path back to log.rtf.
    ASSERT_TRUE(frame().logCommands().isLogOpen());

    importSettings();
    EXPECT_FALSE(frame().controller().settings().m_bLogging);
    EXPECT_EQ(frame().controller().settings().logPath(), m_dir.filePath(u"log.rtf"_s));
    EXPECT_EQ(path->text(), m_dir.filePath(u"log.rtf"_s));
    EXPECT_TRUE(frame().logCommands().isLogOpen());

    // Starting again writes into the file that is open.
    const qint64 before = QFileInfo(other).size();
    frame().commands().issue(CommandId::StartLogging);
    EXPECT_GT(QFileInfo(other).size(), before);
    // The path setting names log.rtf by now. That no such file exists shows that starting again
    // did not follow the setting while another log was open.
    EXPECT_FALSE(QFile::exists(m_dir.filePath(u"log.rtf"_s)));
}

// Files made to hurt: each is refused with one "Import Error" box before
// anything changes, the store's file stays byte for byte as it was, and the
// window keeps its values. None may crash, hang or allocate without bound.
TEST_F(SettingsTransferTest, HostileExportFilesAreRefusedAndTheStoreStaysAsItWas)
{
    packetsEdit()->setEditText(u"77"_s);
    exportSettings();
    const QVariantMap good = valuesOf(fileBytes(exportFile()));
    const QString layoutKey = WorkspaceStore::layoutKey(WorkspaceStore::Section::Workspace);
    // Without this key in the real export, the layout rows would add an entry instead of replacing
    // one, and would test something else.
    ASSERT_TRUE(good.contains(layoutKey));
    packetsEdit()->setEditText(u"12"_s);
    frame().RefreshBars();

    // Starts from the good export and adds or replaces a single key, so a refusal can be put down
    // to that key.
    const auto with = [&good](const QString &key, const QVariant &value) {
        QVariantMap values = good;
        values.insert(key, value);
        return exportOf(values);
    };
    QByteArray changedLayout = good.value(layoutKey).toByteArray();
    // Four bytes in the middle are changed, indexes 50 to 53 in a layout of 100 bytes. The XOR
    // value is not zero, so each of them really differs. The export is built around them
    // afterwards, which leaves the damage to be found in the layout itself.
    for (qsizetype i = changedLayout.size() / 2; i < changedLayout.size() / 2 + 4; ++i)
        changedLayout[i] = char(changedLayout[i] ^ 0x5a);
    // 50,000 lists, each holding the next, as a QDataStream writes them.
    QByteArray nested;
    // One level takes nine bytes: four for the type, one for the null flag and four for the count.
    // The whole is 450,000 bytes, small as a file, but a reader that calls itself for each level
    // would go 50,000 calls deep.
    for (int i = 0; i < 50000; ++i)
        nested += ExportFileBuilder::bigEndian(quint32(QMetaType::QVariantList)) + QByteArray(1, '\0')
            + ExportFileBuilder::bigEndian(quint32(1));
    // A map that claims 4,294,967,295 entries and holds none.
    const QByteArray hugeCount = ExportFileBuilder::bigEndian(quint32(0xffffffffu));
    const QByteArray whole = exportOf(good);

    struct Row {
        const char *name;
        QByteArray file;
    };
    // Rows made by with() are complete exports with one bad entry, while those made by
    // ExportFileBuilder::file() hold nothing but the bad part. The huge text claims 0xfffffff0, or
    // 4,294,967,280, bytes and brings one, so a reader must compare a length with what is left
    // before reserving memory for it.
    const Row rows[] = {
        {"layout bytes changed, file checksum made to match", with(layoutKey, changedLayout)},
        {"layout re-wrapped around garbage", with(layoutKey, LayoutEnvelope::wrap("not a layout"))},
        {"layout re-wrapped around a state that is not QMainWindow's",
         with(layoutKey, layoutAround(QByteArray(64, '\x7f')))},
        {"recovery layout forged", with(WorkspaceStore::layoutKey(WorkspaceStore::Section::GUIRecovery),
                                        layoutAround(QByteArray(64, '\x7f')))},
        {"50,000-deep nesting", ExportFileBuilder::file(nested)},
        {"50,000-deep nesting in the old format", ExportFileBuilder::file(nested, 1)},
        {"huge count", ExportFileBuilder::file(hugeCount)},
        {"huge count in the old format", ExportFileBuilder::file(hugeCount, 1)},
        {"huge text length", ExportFileBuilder::file(ExportFileBuilder::record(
                                 2, "Options/Log String", ExportFileBuilder::sized("x", 0xfffffff0)))},
        {"unexpected type", ExportFileBuilder::file(ExportFileBuilder::text(u"Options/Packets"_s, u"99"_s))},
        {"number where the layout goes", ExportFileBuilder::file(ExportFileBuilder::integer(layoutKey, 1))},
        {"unknown key", with(u"Options/Not A Setting"_s, 1)},
        {"balloon tip switch", with(DesktopSwitches::BalloonTipsKey, 1)},
        {"truncated", whole.chopped(5)},
    };

    // One window serves all rows. Each refusal has to leave the store and the edit untouched,
    // which gives the next row the same starting point.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        expectImportRefused(row.file);
        EXPECT_EQ(packetsEdit()->editText(), "12");
    }
}

TEST_F(SettingsTransferTest, AnImportFromAPipeIsRefusedWithoutWaitingForAWriter)
{
    // Opening a pipe for reading normally blocks until somebody opens it for writing, and nobody
    // does here. An import that simply opened the path would hang, so the kind of file has to be
    // found out without waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(exportFile()).constData(), 0600), 0);
    const QByteArray storeBytes = fileBytes(SettingsStore::open()->fileName());
    importSettings();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].caption, "Import Error");
    EXPECT_EQ(boxes()[0].text, "Import: Restore failed with error code 22: The file is not a regular file");
    EXPECT_EQ(fileBytes(SettingsStore::open()->fileName()), storeBytes);
}

TEST_F(SettingsTransferTest, TheBalloonTipSwitchIsNeitherExportedNorReplaced)
{
    SettingsStore::open()->setValue(DesktopSwitches::BalloonTipsKey, 0);
    exportSettings();
    const QVariantMap exported = valuesOf(fileBytes(exportFile()));
    EXPECT_FALSE(exported.contains(DesktopSwitches::BalloonTipsKey));
    EXPECT_TRUE(exported.contains(u"Options/Packets"_s));

    // The value now differs from the 0 present during the export. An import that took the switch
    // from the file, or removed it along with other keys, would make the last check read 0.
    SettingsStore::open()->setValue(DesktopSwitches::BalloonTipsKey, 1);
    importSettings();
    // The box of the export is still in the list, so the import's own is looked up as the last
    // one.
    ASSERT_EQ(boxes().constLast().caption, "Import Settings");
    EXPECT_EQ(SettingsStore::open()->value(DesktopSwitches::BalloonTipsKey).toInt(), 1);
}

// What happens to the names of a folder, as inotify reports it.
class FolderWatch {
public:
    // Both calls return -1 on failure, and isValid() then reports false. Only deletions and
    // renames into the folder are asked for, so creating or writing a temporary file leaves no
    // event.
    explicit FolderWatch(const QString &folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_DELETE | IN_MOVED_TO);
    }
    // Closing the descriptor also releases the watch that belongs to it.
    ~FolderWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isValid() const { return m_watch >= 0; }

    // "deleted NAME" and "renamed to NAME", in order.
    QStringList events()
    {
        // Reading takes the events out of the queue, so a second call would return only what
        // happened since the first.
        QStringList list;
        // The events are read in place through a cast pointer, hence the alignment. The buffer is
        // far larger than one event with the longest file name, and read() delivers whole events
        // only.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            // The descriptor is non-blocking: with the queue empty, read() returns -1 instead of
            // waiting, and that ends the loop.
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return list;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // The name is padded with zero bytes. Building the array from the pointer alone
                // stops at the first of them, where using event->len would keep the padding.
                const QString name = QFile::decodeName(QByteArray(event->name));
                list.append((event->mask & IN_DELETE ? u"deleted "_s : u"renamed to "_s) + name);
                // event->len counts the padding too. For ReRuzaExport.ztp, 16 characters and a
                // terminator are padded to 32, so the next event starts 48 bytes further on.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    int m_watch = -1;
};

TEST_F(SettingsTransferTest, ANewExportReplacesTheOldFileOnlyWhenComplete)
{
    exportSettings();
    const QByteArray old = fileBytes(exportFile());
    ASSERT_FALSE(old.isEmpty());
    packetsEdit()->setEditText(u"77"_s);
    boxes().clear();

    // The watch begins after the first export, so the events describe the replacement alone.
    FolderWatch watch(m_dir.path());
    ASSERT_TRUE(watch.isValid()) << std::strerror(errno);
    exportSettings();
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[1].caption, "Export Settings Success");
    // The file is never missing: a complete new one is renamed over it.
    const QStringList events = watch.events();
    EXPECT_FALSE(events.contains(u"deleted ReRuzaExport.ztp"_s)) << events.join(u", "_s).toStdString();
    // filter() matches parts of names, so the deletion of a temporary file whose name contains the
    // export's name would also be caught. Exactly one rename may remain.
    EXPECT_EQ(events.filter(u"ReRuzaExport.ztp"_s), QStringList{u"renamed to ReRuzaExport.ztp"_s});
    EXPECT_EQ(valuesOf(fileBytes(exportFile())).value(u"Options/Packets"_s).toInt(), 77);
}

} // namespace

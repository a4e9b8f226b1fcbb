#include "FrameRig.h"

#include "settings/SettingsExport.h"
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
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every key of the settings store with its value.
QVariantMap storeContents()
{
    const std::unique_ptr<QSettings> store = WorkspaceStore::openSettings();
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
    EXPECT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant value = actual.value(it.key());
        if (it.value().typeId() == QMetaType::QByteArray)
            EXPECT_EQ(value.toByteArray(), it.value().toByteArray()) << it.key().toStdString();
        else
            EXPECT_EQ(value.toString(), it.value().toString()) << it.key().toStdString();
    }
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window with its program folder in a folder of the test.
class SettingsTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        clearSettingsStore();
        WorkspaceStore::openSettings()->setValue(u"Options/Log String"_s, m_dir.filePath(u"log.rtf"_s));
        startProgram();
    }

    void startProgram()
    {
        start = std::make_unique<AppStart>();
        ASSERT_TRUE(start->started);
        frame().setProgramFolder(folder());
        frame().RefreshBars();
    }

    CMainFrame &frame() { return start->frame(); }
    QList<RecordingPresenter::Box> &boxes() { return *start->boxes; }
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
    CZtMFCToolBar *logBar() { return frame().toolBars().allBars().value(3); }

    void exportSettings()
    {
        button(ControlId::ExportSettings)->click();
        frame().RefreshBars();
    }
    void importSettings()
    {
        frame().settingsTransfer().OnImportSettings();
        frame().RefreshBars();
    }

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
    start->answer(1);
    frame().commands().issue(CommandId::DeleteAllHosts);
    frame().AddHostOnUse(u"gamma.test"_s);
    logBar()->show();
    WorkspaceStore::openSettings()->setValue(u"Options/Stray"_s, 1);
    boxes().clear();

    importSettings();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].caption, "Import Settings");
    EXPECT_EQ(boxes()[0].text, "Settings were successfully imported.");
    EXPECT_EQ(boxes()[0].kind, MessageKind::Information);
    expectSameStore(storeContents(), exported);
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
        QFile old(exportFile());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old export");
    }
    start->answer(2);
    exportSettings();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].caption, "Export File Delete Warning");
    EXPECT_EQ(boxes()[0].text, "A current export file exists. Are you sure you want to delete it and continue "
                               "creating a new export file?");
    EXPECT_EQ(boxes()[0].kind, MessageKind::Warning);
    EXPECT_EQ(fileBytes(exportFile()), "the old export");

    start->answer(1);
    boxes().clear();
    exportSettings();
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
    ASSERT_GT(good.size(), 60);
    packetsEdit()->setEditText(u"12"_s);
    WorkspaceStore::openSettings()->setValue(u"Options/Packets"_s, 12);

    QByteArray flipped = good;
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
    const std::unique_ptr<QSettings> store = WorkspaceStore::openSettings();
    store->sync();
    const QString storeFile = store->fileName();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        {
            QFile file(exportFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(row.bytes);
        }
        const QVariantMap before = storeContents();
        const QByteArray storeBytes = fileBytes(storeFile);
        boxes().clear();
        importSettings();
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes()[0].caption, "Import Error");
        EXPECT_TRUE(boxes()[0].text.startsWith(u"Import: Restore failed with error code 74: "_s))
            << boxes()[0].text.toStdString();
        EXPECT_GT(boxes()[0].text.size(), 45);
        expectSameStore(storeContents(), before);
        EXPECT_EQ(fileBytes(storeFile), storeBytes);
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
    WorkspaceStore::openSettings()->setValue(u"Version/ProductVersion"_s, u"2.9"_s);
    {
        const std::unique_ptr<QSettings> store = WorkspaceStore::openSettings();
        ASSERT_TRUE(QFile::remove(exportFile()));
        ASSERT_TRUE(exportSettingsStore(*store, exportFile()).ok());
    }
    WorkspaceStore::openSettings()->setValue(u"Version/ProductVersion"_s, frame().workspaceStore().productVersion());
    packetsEdit()->setEditText(u"5"_s);
    logBar()->show();

    importSettings();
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
    ASSERT_TRUE(frame().logCommands().isLogOpen());

    importSettings();
    EXPECT_FALSE(frame().controller().settings().m_bLogging);
    EXPECT_EQ(frame().controller().settings().m_strLogPath, m_dir.filePath(u"log.rtf"_s));
    EXPECT_EQ(path->text(), m_dir.filePath(u"log.rtf"_s));
    EXPECT_TRUE(frame().logCommands().isLogOpen());

    // Starting again writes into the file that is open.
    const qint64 before = QFileInfo(other).size();
    frame().commands().issue(CommandId::StartLogging);
    EXPECT_GT(QFileInfo(other).size(), before);
    EXPECT_FALSE(QFile::exists(m_dir.filePath(u"log.rtf"_s)));
}

} // namespace

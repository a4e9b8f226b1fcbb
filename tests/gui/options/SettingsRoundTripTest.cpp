/*
 * Plays starts and closes of the program to check that options survive the way from control to
 * record to store and back. A run loads the store into the record and shows it in the panes;
 * closing writes the record, not the controls, back to the store. A test that edits in one run and
 * reads in a second therefore covers both directions. The other tests start from a store with
 * nothing written to it and from one holding values out of range.
 */
#include "tests/gui/options/OptionsPaneRig.h"

#include "settings/SettingsPersistence.h"
#include "settings/SettingsStore.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryStore.h"
#include "ui/options/DigitsSpinEdit.h"
#include "ui/options/LimitedTextEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace {

// A start of the program as far as the options go: the panes, the store,
// LoadSettings and the panes showing the record.
struct OptionsRun {
    // Loading must come before showing, or the panes would show the record as it was built. The
    // path handler is connected last, so it hears only later changes. It captures `this`, so a run
    // must stay where it was created.
    OptionsRun()
    {
        LoadSettings(rig.settings, store);
        rig.showSettings();
        // The log path's handler (the log file's part of the frame).
        QObject::connect(&rig.log, &CZtLogOptionsPaneDialog::logPathChanged,
                         [this](const QString &path) { rig.settings.setLogPath(path); });
    }

    // The close.
    void close() { SaveSettings(rig.settings, store); }

    // The id must belong to a control of the requested type, because the result of the lookup is
    // used directly.
    QString editText(int id) { return rig.control<DigitsSpinEdit>(id)->editText(); }
    bool checked(int id) { return rig.control<QCheckBox>(id)->isChecked(); }

    void type(int id, const QString &text)
    {
        auto *edit = rig.control<DigitsSpinEdit>(id);
        // Selecting everything makes the first key replace the old value; otherwise "42" would be
        // added to the digits already there. Real key events take the same path as a user's
        // typing.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // A click flips the box and emits clicked, which setChecked does not, so handlers tied to
    // either signal run.
    void click(int id) { rig.control<QCheckBox>(id)->click(); }

    SettingsStore store;
    OptionsPaneRig rig;
};

class SettingsRoundTripTest : public ::testing::Test {
protected:
    // Lives for the whole test, so two runs in one test meet the same stored values.
    TemporaryStore temporary;
};

} // namespace

TEST_F(SettingsRoundTripTest, AFreshStoreShowsTheDefaults)
{
    OptionsRun run;
    EXPECT_EQ(run.editText(ControlId::Packets), QStringLiteral("5"));
    EXPECT_EQ(run.editText(ControlId::Timeout), QStringLiteral("5"));
    EXPECT_EQ(run.editText(ControlId::Hops), QStringLiteral("30"));
    EXPECT_EQ(run.editText(ControlId::ContinuousInterval), QStringLiteral("2"));
    EXPECT_EQ(run.editText(ControlId::GraphHistory), QStringLiteral("10"));
    EXPECT_EQ(run.editText(ControlId::PurgeResults), QStringLiteral("1"));
    EXPECT_EQ(run.editText(ControlId::PurgeLog), QStringLiteral("4"));
    // The size follows the length of the packet data: 64 here, 8 once "new data" is typed, 6000
    // for the long stored string.
    EXPECT_EQ(run.rig.control<QLineEdit>(ControlId::PacketDataSize)->text(), QStringLiteral("64"));
    EXPECT_EQ(run.rig.control<QLineEdit>(ControlId::LogPath)->text(), QStringLiteral("ZtPlog.rtf"));
    for (int on : {ControlId::Verbose, ControlId::Statistics, ControlId::FastTrace, ControlId::Autosort,
                   ControlId::WarnBeforeDelete})
        EXPECT_TRUE(run.checked(on)) << on;
    for (int off : {ControlId::Beep, ControlId::DontFragment, ControlId::ShowReturnedData, ControlId::TraceDns,
                    ControlId::TraceContinuous, ControlId::ContinuousEnable, ControlId::LogToggle})
        EXPECT_FALSE(run.checked(off)) << off;
}

TEST_F(SettingsRoundTripTest, EveryEditedControlShowsItsValueAfterARestart)
{
    {
        // The inner scope destroys the first run before the second starts, so only the store can
        // carry the values over.
        OptionsRun run;
        run.type(ControlId::Packets, QStringLiteral("42"));
        run.type(ControlId::Timeout, QStringLiteral("17"));
        run.type(ControlId::Hops, QStringLiteral("64"));
        run.type(ControlId::ContinuousInterval, QStringLiteral("9"));
        run.type(ControlId::GraphHistory, QStringLiteral("25"));
        run.type(ControlId::PurgeResults, QStringLiteral("3"));
        run.type(ControlId::PurgeLog, QStringLiteral("12"));
        auto *data = run.rig.control<LimitedTextEdit>(ControlId::PacketData);
        data->selectAll();
        QTest::keyClicks(data, QStringLiteral("new data"));
        auto *path = run.rig.control<QLineEdit>(ControlId::LogPath);
        path->selectAll();
        QTest::keyClicks(path, QStringLiteral("other.rtf"));
        // Each click inverts a default: Verbose, Statistics and FastTrace go from on to off, the
        // other six from off to on. The checks after the restart are thus the reverse of those for
        // a fresh store, and a value that was never saved would show up as its default.
        for (int id : {ControlId::Verbose, ControlId::Statistics, ControlId::Beep, ControlId::DontFragment,
                       ControlId::ShowReturnedData, ControlId::TraceDns, ControlId::FastTrace,
                       ControlId::TraceContinuous, ControlId::ContinuousEnable})
            run.click(id);
        // The log check box and the two host list switches belong to
        // handlers outside the panes; their members as those set them.
        run.rig.control<QCheckBox>(ControlId::LogToggle)->setChecked(true);
        // Closing saves the record, so a box changed only on screen would come back with its old
        // state.
        run.rig.settings.m_bLogging = true;
        run.click(ControlId::Autosort);
        run.rig.settings.m_bAutoSort = false;
        run.click(ControlId::WarnBeforeDelete);
        run.rig.settings.m_bWarnDelete = false;
        // Leaving the scope saves nothing by itself; the edits reach the store only through this
        // call.
        run.close();
    }
    OptionsRun restarted;
    EXPECT_EQ(restarted.editText(ControlId::Packets), QStringLiteral("42"));
    EXPECT_EQ(restarted.editText(ControlId::Timeout), QStringLiteral("17"));
    EXPECT_EQ(restarted.editText(ControlId::Hops), QStringLiteral("64"));
    EXPECT_EQ(restarted.editText(ControlId::ContinuousInterval), QStringLiteral("9"));
    EXPECT_EQ(restarted.editText(ControlId::GraphHistory), QStringLiteral("25"));
    EXPECT_EQ(restarted.editText(ControlId::PurgeResults), QStringLiteral("3"));
    EXPECT_EQ(restarted.editText(ControlId::PurgeLog), QStringLiteral("12"));
    EXPECT_EQ(restarted.rig.control<LimitedTextEdit>(ControlId::PacketData)->toPlainText(), QStringLiteral("new data"));
    EXPECT_EQ(restarted.rig.control<QLineEdit>(ControlId::PacketDataSize)->text(), QStringLiteral("8"));
    EXPECT_EQ(restarted.rig.control<QLineEdit>(ControlId::LogPath)->text(), QStringLiteral("other.rtf"));
    for (int off : {ControlId::Verbose, ControlId::Statistics, ControlId::FastTrace, ControlId::Autosort,
                    ControlId::WarnBeforeDelete})
        EXPECT_FALSE(restarted.checked(off)) << off;
    for (int on : {ControlId::Beep, ControlId::DontFragment, ControlId::ShowReturnedData, ControlId::TraceDns,
                   ControlId::TraceContinuous, ControlId::ContinuousEnable, ControlId::LogToggle})
        EXPECT_TRUE(restarted.checked(on)) << on;
    // Checks the loaded record as well as what the controls display.
    EXPECT_EQ(restarted.rig.settings.m_bBeep, 1);
    EXPECT_EQ(restarted.rig.settings.m_nPackets, 42);
}

TEST_F(SettingsRoundTripTest, StoredValuesOutOfRangeShowSettled)
{
    {
        // Written straight to the store, past the limits of the controls. The scope ends this
        // store object before the run opens its own.
        SettingsStore store;
        store.writeInt(SettingsSection::Options, QStringLiteral("Packets"), 9000);
        store.writeInt(SettingsSection::Options, QStringLiteral("Timeout"), 0);
        store.writeInt(SettingsSection::Options, QStringLiteral("Verbose"), 2);
        store.writeInt(SettingsSection::Options, QStringLiteral("ContPingInterval"), 150);
        store.writeString(SettingsSection::Options, QStringLiteral("Ping String"), QString(6000, QLatin1Char('z')));
    }
    OptionsRun run;
    // Numbers settle at the nearest limit: 9000 packets become 5000, a timeout of 0 becomes 1, an
    // interval of 150 becomes 50. For packets and timeout the record is checked too, so the limit
    // is not merely a matter of display. A flag stored as 2 counts as on.
    EXPECT_EQ(run.editText(ControlId::Packets), QStringLiteral("5000"));
    EXPECT_EQ(run.rig.settings.m_nPackets, 5000);
    EXPECT_EQ(run.editText(ControlId::Timeout), QStringLiteral("1"));
    EXPECT_EQ(run.rig.settings.m_nTimeout, 1);
    EXPECT_TRUE(run.checked(ControlId::Verbose));
    EXPECT_EQ(run.editText(ControlId::ContinuousInterval), QStringLiteral("50"));
    // The long string is not cut: the edit, the size field and the record agree on 6000
    // characters.
    EXPECT_EQ(run.rig.control<LimitedTextEdit>(ControlId::PacketData)->toPlainText().size(), 6000);
    EXPECT_EQ(run.rig.control<QLineEdit>(ControlId::PacketDataSize)->text(), QStringLiteral("6000"));
    EXPECT_EQ(run.rig.pingData().size(), 6000);
}

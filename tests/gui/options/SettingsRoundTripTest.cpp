/*
 * Follows option values through starts and closes of the program: from the store into the settings
 * record, on to the controls, through a user's edits, back to the store and into a second run. An
 * OptionsRun is one such start, and its close() is the only step that saves. The tests walk the
 * option table instead of naming each control, so an option added there with a control is covered
 * as well. Values are read from what the controls show, and where it matters from the record too.
 */
#include "tests/gui/options/OptionsPaneRig.h"

#include "settings/OptionTable.h"
#include "settings/SettingsPersistence.h"
#include "settings/SettingsStore.h"
#include "tests/support/OptionValues.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryStore.h"
#include "ui/options/DigitsSpinEdit.h"
#include "ui/options/LimitedTextEdit.h"
#include "ui/options/PaneOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// What a control shows, in its option's type.
QVariant shownValue(QWidget *control)
{
    // Takes the text in the edit, which is what the user sees; text that is no number reads as 0.
    if (auto *number = qobject_cast<DigitsSpinEdit *>(control))
        return number->editText().toInt();
    if (auto *box = qobject_cast<QCheckBox *>(control))
        return box->isChecked();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentIndex();
    if (auto *text = qobject_cast<QPlainTextEdit *>(control))
        return text->toPlainText();
    if (auto *line = qobject_cast<QLineEdit *>(control))
        return line->text();
    // An invalid variant differs from any real value, so a control of an unknown kind fails the
    // comparisons.
    return {};
}

// A start of the program as far as the options go: the panes, the store,
// LoadSettings and the panes showing the record.
struct OptionsRun {
    OptionsRun()
    {
        // The record has to be loaded before showSettings, which copies it to the controls.
        LoadSettings(rig.settings, store);
        rig.showSettings();
        // The log path's handler (the log file's part of the frame).
        QObject::connect(&rig.log, &CZtLogOptionsPaneDialog::logPathChanged,
                         [this](const QString &path) { rig.settings.setLogPath(path); });
    }

    // The close.
    void close() { SaveSettings(rig.settings, store); }

    QString editText(int id) { return rig.control<DigitsSpinEdit>(id)->editText(); }
    bool checked(int id) { return rig.control<QCheckBox>(id)->isChecked(); }

    // The options a control of the panes shows.
    std::vector<Option> shownOptions() const
    {
        std::vector<Option> shown;
        for (const Option &option : optionTable()) {
            // Options without a control have nothing to read or edit here.
            if (option.edit != OptionEdit::NoControl)
                shown.push_back(option);
        }
        return shown;
    }
    QWidget *controlOf(const Option &option) { return rig.control<QWidget>(PaneOptions::controlOf(option)); }

    // Changes the option's control as a user would, to a value other than
    // the default, and returns that value. What a handler outside the panes
    // does with a change (the log's and the host list's), the test does: its
    // member takes the control's value.
    QVariant edit(const Option &option)
    {
        QWidget *control = controlOf(option);
        if (auto *number = qobject_cast<DigitsSpinEdit *>(control)) {
            // A number with too many digits is replaced by nines: 12345 with a limit of 4 is typed
            // as 9999.
            QString typed = QString::number(otherValue(option).toInt());
            // Within what the edit lets one type.
            if (typed.size() > number->typedLengthLimit())
                typed = QString(number->typedLengthLimit(), QLatin1Char('9'));
            // With everything selected, the typed digits replace the old number instead of being
            // added to it.
            number->selectAll();
            QTest::keyClicks(number, typed);
        } else if (auto *box = qobject_cast<QCheckBox *>(control)) {
            // A click only flips the box, so it leads away from the default only when the box
            // showed the default before. Edits therefore belong in a run on a fresh store.
            box->click();
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            // Setting another index emits the combo's change signal just as a choice from its list
            // does.
            combo->setCurrentIndex(otherValue(option).toInt());
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(control)) {
            text->selectAll();
            QTest::keyClicks(text, otherValue(option).toString());
        } else if (auto *line = qobject_cast<QLineEdit *>(control)) {
            line->selectAll();
            QTest::keyClicks(line, otherValue(option).toString());
        } else {
            ADD_FAILURE() << "no way to edit " << nameOf(option);
        }
        // Reads the value back from the control, since the control may have limited what was
        // typed.
        const QVariant value = shownValue(control);
        if (option.edit == OptionEdit::ByHandler)
            option.setValue(rig.settings, value);
        // If an edit had no effect, the default would show before and after the restart, and the
        // comparison there would prove nothing.
        EXPECT_NE(value, option.defaultValue()) << nameOf(option);
        return value;
    }

    SettingsStore store;
    OptionsPaneRig rig;
};

class SettingsRoundTripTest : public ::testing::Test {
protected:
    // Built before the test body and destroyed after it, so it spans all the runs within one test.
    TemporaryStore temporary;
};

} // namespace

TEST_F(SettingsRoundTripTest, AFreshStoreShowsTheDefaults)
{
    OptionsRun run;
    for (const Option &option : run.shownOptions())
        EXPECT_EQ(shownValue(run.controlOf(option)), option.defaultValue()) << nameOf(option);
    // The restart test expects this field to hold the length of the ping string; 64 is that length
    // for the default text.
    EXPECT_EQ(run.rig.control<QLineEdit>(ControlId::PacketDataSize)->text(), QStringLiteral("64"));
}

TEST_F(SettingsRoundTripTest, EveryEditedControlShowsItsValueAfterARestart)
{
    // Keyed by option id, because the first run's controls are gone by the time the values are
    // compared.
    QMap<OptionId, QVariant> edited;
    {
        // This run ends with its scope, so the second one can get the values only from the store.
        OptionsRun run;
        for (const Option &option : run.shownOptions())
            edited.insert(option.id, run.edit(option));
        run.close();
    }
    OptionsRun restarted;
    for (const Option &option : restarted.shownOptions()) {
        EXPECT_EQ(shownValue(restarted.controlOf(option)), edited.value(option.id)) << nameOf(option);
        // The record is checked as well as the control, because either could hold the right value
        // without the other.
        EXPECT_EQ(option.value(restarted.rig.settings), edited.value(option.id)) << nameOf(option);
    }
    EXPECT_EQ(restarted.rig.control<QLineEdit>(ControlId::PacketDataSize)->text(),
              QString::number(edited.value(OptionId::PingString).toString().size()));
}

TEST_F(SettingsRoundTripTest, StoredValuesOutOfRangeShowSettled)
{
    {
        SettingsStore store;
        // Each number lies outside what its control accepts: 9000 packets settle at 5000, a
        // timeout of 0 at 1, and an interval of 150 at 50.
        store.writeInt(SettingsSection::Options, QStringLiteral("Packets"), 9000);
        store.writeInt(SettingsSection::Options, QStringLiteral("Timeout"), 0);
        // Neither 0 nor 1, yet the box has to show it as checked.
        store.writeInt(SettingsSection::Options, QStringLiteral("Verbose"), 2);
        store.writeInt(SettingsSection::Options, QStringLiteral("ContPingInterval"), 150);
        store.writeString(SettingsSection::Options, QStringLiteral("Ping String"), QString(6000, QLatin1Char('z')));
    }
    OptionsRun run;
    EXPECT_EQ(run.editText(ControlId::Packets), QStringLiteral("5000"));
    EXPECT_EQ(run.rig.settings.m_nPackets, 5000);
    EXPECT_EQ(run.editText(ControlId::Timeout), QStringLiteral("1"));
    EXPECT_EQ(run.rig.settings.m_nTimeout, 1);
    EXPECT_TRUE(run.checked(ControlId::Verbose));
    EXPECT_EQ(run.editText(ControlId::ContinuousInterval), QStringLiteral("50"));
    // The long text is not shortened like the numbers: all 6000 characters have to reach the edit,
    // the size field and the record.
    EXPECT_EQ(run.rig.control<LimitedTextEdit>(ControlId::PacketData)->toPlainText().size(), 6000);
    EXPECT_EQ(run.rig.control<QLineEdit>(ControlId::PacketDataSize)->text(), QStringLiteral("6000"));
    EXPECT_EQ(run.rig.pingData().size(), 6000);
}

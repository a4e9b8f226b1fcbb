/*
 * Tests the balloon tip that warns at an edit field, from the stored switch that allows it to the
 * choice between balloon and error box. The switch tests write a value into the settings store and
 * ask DesktopSwitches for it; the balloon tests show a real window through EditRig and check how a
 * balloon appears, closes and is replaced. The last group joins both through warnAtEdit(), with a
 * presenter that records instead of opening a box. The store outlives each test, so tests that
 * write the switch remove it again.
 */
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "tests/support/QtPrinters.h"
#include "ui/dialogs/MessagePresenter.h"
#include "ui/tray/DesktopSwitches.h"
#include "ui/tray/EditBalloonTip.h"
#include "ui/tray/EditWarning.h"

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

#include <optional>

namespace {

// Writes the switch into the program's settings store, which main() points
// into a folder of the run.
void setBalloonSwitch(const std::optional<QVariant> &value)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, loadString(StringId::CompanyName),
                    loadString(StringId::AppTitle));
    // No value removes the key, which is a different case from storing 0.
    if (value)
        store.setValue(DesktopSwitches::BalloonTipsKey, *value);
    else
        store.remove(DesktopSwitches::BalloonTipsKey);
    // Writes the change out before the caller goes on to read the switch.
    store.sync();
}

struct SwitchRow {
    // Also becomes the end of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char *name;
    std::optional<QVariant> value;
    bool enabled;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SwitchRow. Failures then show the row's name instead of its bytes.
void PrintTo(const SwitchRow &row, std::ostream *out)
{
    *out << row.name;
}

class BalloonSwitchTest : public ::testing::TestWithParam<SwitchRow> {
protected:
    // Runs after a failed check too, so a row's value cannot leak into the next test.
    void TearDown() override { setBalloonSwitch(std::nullopt); }
};

TEST_P(BalloonSwitchTest, OnlyOneSwitchesBalloonTipsOn)
{
    setBalloonSwitch(GetParam().value);
    EXPECT_EQ(DesktopSwitches::BalloonTipsEnabled(), GetParam().enabled);
}

// Two and MinusOne show that the switch is not a test for nonzero: 1 alone turns balloons on, and
// a missing key counts as off.
INSTANTIATE_TEST_SUITE_P(
    Values, BalloonSwitchTest,
    ::testing::Values(SwitchRow{"Missing", std::nullopt, false}, SwitchRow{"One", QVariant(1), true},
                      SwitchRow{"Zero", QVariant(0), false}, SwitchRow{"Two", QVariant(2), false},
                      SwitchRow{"MinusOne", QVariant(-1), false},
                      SwitchRow{"NotANumber", QVariant(QStringLiteral("yes")), false}),
    [](const ::testing::TestParamInfo<SwitchRow> &testInfo) { return std::string(testInfo.param.name); });

// A plain TEST does not use the fixture class despite the shared name, so TearDown() above does
// not run here. The last step, which checks the missing key, also cleans the store.
TEST(BalloonSwitchTest, IsReadAfreshAtEveryCall)
{
    setBalloonSwitch(QVariant(1));
    EXPECT_TRUE(DesktopSwitches::BalloonTipsEnabled());
    setBalloonSwitch(QVariant(0));
    EXPECT_FALSE(DesktopSwitches::BalloonTipsEnabled());
    setBalloonSwitch(std::nullopt);
    EXPECT_FALSE(DesktopSwitches::BalloonTipsEnabled());
}

// A shown window with an edit field, as the host box or the log path.
struct EditRig {
    EditRig()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        window.resize(300, 80);
        window.show();
        window.activateWindow();
        edit->setFocus();
        // Lets the show, activation and focus requests take effect before a test looks at
        // visibility or the focus widget.
        QApplication::processEvents();
    }

    // Must be declared before edit: members are initialized in this order, and edit takes the
    // window as its parent. The window also deletes the edit, so no test may.
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
};

TEST(EditBalloonTipTest, PointsAtTheEditWithTitleAndText)
{
    EditRig rig;
    EditBalloonTip *balloon = EditBalloonTip::showBalloon(rig.edit, loadString(StringId::CaptionInputError),
                                                          loadString(StringId::MsgEnterHostFirst));
    // Stops the test here on null, since the balloon is dereferenced below.
    ASSERT_NE(balloon, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(EditBalloonTip::balloonOn(rig.edit), balloon);
    EXPECT_EQ(balloon->title(), QStringLiteral("Input Error"));
    EXPECT_EQ(balloon->text(), QStringLiteral("Please enter a Host Name or IP Address first."));
    EXPECT_TRUE(balloon->isVisible());
    // Its point touches the edit's lower edge, near its left end.
    const QRect edit(rig.edit->mapToGlobal(QPoint(0, 0)), rig.edit->size());
    // Both rectangles are in screen coordinates. The point is taken 18 pixels from the balloon's
    // left on its top row: with the edit's left side at 100, the balloon may start no further left
    // than 82.
    EXPECT_TRUE(edit.contains(balloon->geometry().topLeft() + QPoint(18, 0))) << balloon->y() << " " << edit.bottom();
    // The user types on: the focus stays in the edit.
    EXPECT_EQ(QApplication::focusWidget(), rig.edit);
}

TEST(EditBalloonTipTest, TypingClosesItAndTheKeyReachesTheEdit)
{
    EditRig rig;
    ASSERT_NE(EditBalloonTip::showBalloon(rig.edit, QStringLiteral("Title"), QStringLiteral("Text")), nullptr);
    QTest::keyClick(rig.edit, Qt::Key_A);
    // Asked without processing events in between, so the balloon must count as gone as soon as the
    // key has been delivered.
    EXPECT_EQ(EditBalloonTip::balloonOn(rig.edit), nullptr);
    EXPECT_EQ(rig.edit->text(), QStringLiteral("a"));
}

TEST(EditBalloonTipTest, AClickClosesIt)
{
    EditRig rig;
    EditBalloonTip *balloon = EditBalloonTip::showBalloon(rig.edit, QStringLiteral("Title"), QStringLiteral("Text"));
    ASSERT_NE(balloon, nullptr);
    // The position is relative to the balloon, so the click lands on the tip and not on the edit.
    QTest::mouseClick(balloon, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(EditBalloonTip::balloonOn(rig.edit), nullptr);
}

TEST(EditBalloonTipTest, ANewBalloonReplacesTheOldOne)
{
    EditRig rig;
    EditBalloonTip *first = EditBalloonTip::showBalloon(rig.edit, QStringLiteral("First"), QStringLiteral("Text"));
    EditBalloonTip *second = EditBalloonTip::showBalloon(rig.edit, QStringLiteral("Second"), QStringLiteral("Text"));
    ASSERT_NE(second, nullptr);
    // Compares addresses only; first must not be dereferenced any more, as its balloon has been
    // replaced.
    EXPECT_NE(first, second);
    EXPECT_EQ(EditBalloonTip::balloonOn(rig.edit), second);
}

TEST(EditBalloonTipTest, CannotBeShownOnAnEditThatIsNotVisible)
{
    EditRig rig;
    EXPECT_EQ(EditBalloonTip::showBalloon(nullptr, QStringLiteral("Title"), QStringLiteral("Text")), nullptr);
    // The window hidden in the tray.
    rig.window.hide();
    // The edit was never hidden itself; it is invisible because its window is, and that is enough
    // to refuse the balloon.
    EXPECT_EQ(EditBalloonTip::showBalloon(rig.edit, QStringLiteral("Title"), QStringLiteral("Text")), nullptr);
}

TEST(EditBalloonTipTest, HidingTheWindowClosesIt)
{
    EditRig rig;
    ASSERT_NE(EditBalloonTip::showBalloon(rig.edit, QStringLiteral("Title"), QStringLiteral("Text")), nullptr);
    rig.window.hide();
    EXPECT_EQ(EditBalloonTip::balloonOn(rig.edit), nullptr);
}

// Records the message boxes instead of showing them.
class RecordingPresenter : public MessagePresenter {
public:
    // Joins caption, text and the kind's number with bars, so one string comparison checks all
    // three, and the list's length shows how many boxes were asked for.
    void showMessage(QWidget *, const QString &caption, const QString &text, MessageKind kind) override
    {
        messages.append(caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(int(kind)));
    }
    ConfirmAnswer askConfirmation(QWidget *, const QString &, const QString &, MessageKind, bool) override
    {
        return ConfirmAnswer::Cancel;
    }
    void showPlainMessage(QWidget *, const QString &, PlainBoxIcon) override {}

    QStringList messages;
};

struct WarningRow {
    const char *name;
    std::optional<QVariant> balloonSwitch;
    bool editVisible;
    // Whether a balloon is expected; false means the error box instead.
    bool balloon;
};

void PrintTo(const WarningRow &row, std::ostream *out)
{
    *out << row.name;
}

class EditWarningTest : public ::testing::TestWithParam<WarningRow> {
protected:
    void TearDown() override { setBalloonSwitch(std::nullopt); }
};

TEST_P(EditWarningTest, ABalloonWhereAllowedAndShownElseTheErrorBox)
{
    setBalloonSwitch(GetParam().balloonSwitch);
    EditRig rig;
    // Hides only the edit and leaves its window shown, so this case differs from a window hidden
    // as a whole.
    if (!GetParam().editVisible)
        rig.edit->hide();
    RecordingPresenter presenter;
    const QString caption = loadString(StringId::CaptionLogError);
    const QString text = loadString(StringId::MsgLogPathMissing);

    // The return value tells whether a balloon was shown; the next check confirms it on the edit
    // itself.
    EXPECT_EQ(warnAtEdit(rig.edit, caption, text, presenter, &rig.window), GetParam().balloon);
    EXPECT_EQ(EditBalloonTip::balloonOn(rig.edit) != nullptr, GetParam().balloon);
    const QStringList box{QStringLiteral("Log Error|You must provide a log file path to open the log.|3")};
    // Compares the whole list, so a box in addition to the balloon fails, and so does a second
    // box.
    EXPECT_EQ(presenter.messages, GetParam().balloon ? QStringList() : box);
}

// A balloon needs both conditions: the switch at 1 and a visible edit. Each other row breaks one
// of them and must end in the error box.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditWarningTest,
    ::testing::Values(WarningRow{"SwitchMissing", std::nullopt, true, false},
                      WarningRow{"SwitchOff", QVariant(0), true, false},
                      WarningRow{"SwitchOn", QVariant(1), true, true},
                      WarningRow{"SwitchOnEditHidden", QVariant(1), false, false}),
    [](const ::testing::TestParamInfo<WarningRow> &testInfo) { return std::string(testInfo.param.name); });

} // namespace

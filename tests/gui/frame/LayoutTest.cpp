/*
 * Starts the program one or more times on a controlled settings store and checks which window
 * layout comes up and what is stored afterwards. Most tests follow one path: a first start is
 * customised and closed, the store is left alone or altered, and a second start is compared with
 * the set-up layout or the customised one. The starts share nothing but the stored settings and
 * the crash mark, so each has to be destroyed before the next is made. The last test exercises the
 * envelope around stored layouts without a window.
 */
#include "FrameRig.h"

#include "settings/SettingsStore.h"
#include "tests/support/Noise.h"
#include "ui/CZtMFCToolBar.h"
#include "ui/CommandIds.h"
#include "ui/CMFCFriendlyStatusbar.h"
#include "ui/LayoutCrashGuard.h"
#include "ui/LayoutEnvelope.h"
#include "ui/OptionsContainer.h"
#include "ui/ToolBars.h"
#include "ui/WorkspaceLayout.h"

#include <QComboBox>
#include <QDockWidget>
#include <QStatusBar>

namespace {

using Section = WorkspaceStore::Section;

// Item ids in bar order. The tests depend on the positions: customise() removes index 0 here,
// which is 400, and the restored bar is then compared with mid(1), the list from 401 on.
const QList<int> ToolkitSetUp = {400, 401, 402, 0, 405, 0, 57665};
const QList<int> HostsSetUp = {502, 503, 504};
const QList<int> LogSetUp = {431, 433, 432};

QByteArray storedLayout(Section section)
{
    // Builds a new store object on each call, so the bytes are those stored at that moment, under
    // the current product version.
    return WorkspaceStore(CReRuzaApp::productVersion()).layout(section);
}

// The ASSERT inside leaves this helper but not the calling test, which goes on with its own checks
// after a failure here.
void expectSetUpButtons(CMainFrame &frame)
{
    ToolBars &bars = frame.toolBars();
    EXPECT_EQ(bars.toolkit()->items(), ToolkitSetUp);
    EXPECT_EQ(bars.hosts()->items(), HostsSetUp);
    EXPECT_EQ(bars.log()->items(), LogSetUp);
    EXPECT_TRUE(bars.menuBarToolBar()->items().isEmpty());
    EXPECT_TRUE(bars.userBars().isEmpty());
    ASSERT_NE(frame.FindHostCombo(), nullptr);
    // The item lists alone do not show where the one host box widget sits; its parent changes when
    // the item moves to another bar.
    EXPECT_EQ(frame.FindHostCombo()->parentWidget(), bars.hosts());
}

// Changes a started window away from its set-up layout in every way the
// layout records.
void customise(CMainFrame &frame)
{
    ToolBars &bars = frame.toolBars();
    // Moves the host box to the front of the log bar: 431, 433, 432 becomes 503, 431, 433, 432.
    bars.placeItem(bars.log(), 0, CommandId::HostCombo);
    bars.toolkit()->removeItemAt(0);
    // A new user bar already holds one item, 126, so inserting at index 1 puts the ping entry
    // behind it: 126, 11000.
    bars.createUserToolBar(QStringLiteral("Mine"))->insertItem(1, CommandId::MenuPing);
    bars.toolkit()->hide();
    frame.options().logOptions()->hide();
    resultsDock(frame)->setFloating(true);
}

// Clears the store but starts nothing, because the tests here choose the version, the number of
// starts and what is stored between them.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override { clearSettingsStore(); }
};

TEST_F(LayoutTest, FirstStartOpensMaximisedAndWritesVersionAndRecoveryLayout)
{
    AppStart start;
    ASSERT_TRUE(start.started);
    EXPECT_TRUE(start.frame().isMaximized());
    // Until the local host's name is known, when it gets that too.
    EXPECT_TRUE(start.frame().windowTitle().startsWith("ReRuza 3.0"));

    const auto settings = SettingsStore::open();
    EXPECT_EQ(settings->value("Version/ProductVersion").toString(), CReRuzaApp::productVersion());
    EXPECT_TRUE(LayoutEnvelope::unwrap(storedLayout(Section::GUIRecovery)).has_value());
    EXPECT_TRUE(LayoutEnvelope::unwrap(storedLayout(Section::Workspace)).has_value());
    // The look written at creation went with the old "Workspace" section.
    EXPECT_FALSE(settings->contains("Workspace/ApplicationLook"));
    // The look is in effect in the window although no key for it is stored.
    EXPECT_EQ(start.frame().currentLook(), 214);
    expectSetUpButtons(start.frame());
}

TEST_F(LayoutTest, SecondStartRestoresTheSavedPlacementAndBars)
{
    const QRect placement(40, 50, 760, 540);
    {
        // The inner scope destroys the first program before the second is created.
        AppStart first;
        // A first start is maximised, so the window has to be made normal before a geometry is set
        // that the next start can restore.
        first.frame().showNormal();
        first.frame().setGeometry(placement);
        customise(first.frame());
        first.frame().close();
    }
    AppStart second;
    CMainFrame &frame = second.frame();
    EXPECT_FALSE(frame.isMaximized());
    EXPECT_EQ(frame.geometry(), placement);

    ToolBars &bars = frame.toolBars();
    EXPECT_EQ(bars.log()->items(), QList<int>({503, 431, 433, 432}));
    EXPECT_EQ(frame.FindHostCombo()->parentWidget(), bars.log());
    // Without its first item, 400, the bar holds 401, 402, 0, 405, 0, 57665.
    EXPECT_EQ(bars.toolkit()->items(), ToolkitSetUp.mid(1));
    ASSERT_EQ(bars.userBars().size(), 1);
    EXPECT_EQ(bars.userBars().first()->windowTitle(), "Mine");
    EXPECT_EQ(bars.userBars().first()->items(), QList<int>({126, 11000}));
    EXPECT_TRUE(bars.toolkit()->isHidden());
    EXPECT_FALSE(OptionsContainer::isOpen(frame.options().logOptions()));
    EXPECT_TRUE(resultsDock(frame)->isFloating());
}

// Where a start that died inside restoreState left its mark: this
// version's mark file, or the key an earlier version kept in the store.
enum class MarkLeftIn { File, StoreOfAnEarlierVersion };

// Takes the parameter through WithParamInterface, since LayoutTest already derives from Test and
// TestWithParam would bring in a second Test base.
class LayoutCrashMarkTest : public LayoutTest, public ::testing::WithParamInterface<MarkLeftIn> {};

INSTANTIATE_TEST_SUITE_P(Marks, LayoutCrashMarkTest,
                         ::testing::Values(MarkLeftIn::File, MarkLeftIn::StoreOfAnEarlierVersion));

TEST_P(LayoutCrashMarkTest, AStartAfterOneThatEndedWhileApplyingTheLayoutUsesTheDefaultAndSaysSo)
{
    {
        // Stores a customised layout first; with nothing but defaults stored, the second start
        // would look the same whether or not it heeded the mark.
        AppStart first;
        customise(first.frame());
        first.frame().close();
    }
    // A normal start leaves no mark behind.
    EXPECT_FALSE(LayoutCrashGuard::wasInterrupted());
    // The mark is set by hand after an orderly end, which leaves the state a start would leave if
    // it died while restoring.
    if (GetParam() == MarkLeftIn::File)
        LayoutCrashGuard::arm();
    else
        SettingsStore::open()->setValue(QStringLiteral("LayoutGuard/RestoreInProgress"), 1);
    // Proves that the guard sees either kind of mark; otherwise the second start would be an
    // ordinary one.
    ASSERT_TRUE(LayoutCrashGuard::wasInterrupted());

    AppStart second;
    ASSERT_TRUE(second.started);
    expectSetUpButtons(second.frame());
    EXPECT_FALSE(second.frame().toolBars().toolkit()->isHidden());
    EXPECT_FALSE(resultsDock(second.frame())->isFloating());
    second.frame().RefreshBars();
    EXPECT_EQ(statusPanes(second.frame()).paneText(PaneId::Status),
              "Status: The saved window layout was not used: the last start ended while applying it. "
              "The default layout is shown.");
    // The mark is used up by the start that reports it, so one interrupted start costs one
    // fallback.
    EXPECT_FALSE(LayoutCrashGuard::wasInterrupted());
    // The layouts that stopped the last start are gone, so the next start
    // does not meet them again.
    EXPECT_FALSE(LayoutEnvelope::unwrap(storedLayout(Section::Workspace)).has_value());
    EXPECT_FALSE(LayoutEnvelope::unwrap(storedLayout(Section::GUIRecovery)).has_value());
}

// Stored "Workspace" values that must not be applied.
struct Corruption {
    const char *name;
    // Gets the valid stored value and returns the one to store in its place. A plain function
    // pointer is enough because the lambdas below capture nothing.
    QByteArray (*damage)(const QByteArray &good);
};

const Corruption Corruptions[] = {
    {"OneByteFlippedInThePayload", [](const QByteArray &good) {
         QByteArray bad = good;
         // XOR with a nonzero mask is certain to change the byte, whatever its value was.
         bad[bad.size() / 2] = char(bad[bad.size() / 2] ^ 0x40);
         return bad;
     }},
    {"Truncated", [](const QByteArray &good) { return good.left(good.size() - 7); }},
    {"Empty", [](const QByteArray &) { return QByteArray(); }},
    {"RandomBytes", [](const QByteArray &good) { return noise(int(good.size()), 12345); }},
    {"BareQtStateWithoutEnvelope", [](const QByteArray &) {
         // Takes real state bytes from another complete start. That start may write to the store
         // as well, which does no harm: the test reads the good value before calling damage() and
         // stores the bad one after it.
         AppStart other;
         return other.frame().saveState(1);
     }},
    {"VerifiedEnvelopeAroundGarbage", [](const QByteArray &) {
         // The envelope check passes here, so the content has to be turned down later, when the
         // layout is applied.
         return LayoutEnvelope::wrap(QByteArray("not a layout at all"));
     }},
};

// Lets GoogleTest print the row's name in its messages instead of the raw bytes of the struct.
void PrintTo(const Corruption &row, std::ostream *out)
{
    *out << row.name;
}

class CorruptLayoutTest : public ::testing::TestWithParam<Corruption> {
protected:
    void SetUp() override { clearSettingsStore(); }
};

TEST_P(CorruptLayoutTest, GivesTheDefaultLayoutWithTextButtons)
{
    {
        AppStart first;
        customise(first.frame());
        first.frame().close();
    }
    const QByteArray good = storedLayout(Section::Workspace);
    // Makes sure the row damages a value that was valid, so that the fallback below is due to the
    // damage.
    ASSERT_TRUE(LayoutEnvelope::unwrap(good).has_value());
    const QByteArray bad = GetParam().damage(good);
    WorkspaceStore(CReRuzaApp::productVersion()).setLayout(Section::Workspace, bad);

    AppStart second;
    ASSERT_TRUE(second.started);
    expectSetUpButtons(second.frame());
    EXPECT_FALSE(second.frame().toolBars().toolkit()->isHidden());
    EXPECT_FALSE(resultsDock(second.frame())->isFloating());
    EXPECT_TRUE(OptionsContainer::isOpen(second.frame().options().logOptions()));
}

// The row names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(StoredWorkspace, CorruptLayoutTest, ::testing::ValuesIn(Corruptions),
                         [](const ::testing::TestParamInfo<Corruption> &testInfo) { return testInfo.param.name; });

TEST_F(LayoutTest, ResetGuiRestoresBarsAndPanesAndKeepsTheWindowWhereItIs)
{
    AppStart start;
    CMainFrame &frame = start.frame();
    frame.showNormal();
    const QRect placement(30, 40, 820, 600);
    frame.setGeometry(placement);
    customise(frame);
    // customise() leaves the status bar alone, so it is hidden here to have the reset bring it
    // back too.
    frame.statusBar()->hide();

    frame.OnResetGui();

    expectSetUpButtons(frame);
    EXPECT_FALSE(frame.toolBars().toolkit()->isHidden());
    EXPECT_FALSE(resultsDock(frame)->isFloating());
    EXPECT_FALSE(resultsDock(frame)->isHidden());
    for (QDockWidget *pane : frame.options().panes())
        EXPECT_TRUE(OptionsContainer::isOpen(pane)) << pane->objectName().toStdString();
    EXPECT_FALSE(frame.statusBar()->isHidden());
    EXPECT_EQ(frame.geometry(), placement);
    EXPECT_FALSE(frame.isMaximized());

    // Exactly one box since the start: the start itself showed none, and the reset showed its
    // message once.
    ASSERT_EQ(start.boxes->size(), 1);
    EXPECT_EQ(start.boxes->at(0).caption, "Reset GUI");
    EXPECT_EQ(start.boxes->at(0).text, "The GUI was successfully reset.");
    EXPECT_EQ(start.boxes->at(0).kind, MessageKind::Information);
    // The reset layout is the one stored for the next start.
    EXPECT_EQ(storedLayout(Section::Workspace), frame.workspaceLayout().save());
}

TEST_F(LayoutTest, ResetGuiWithAnUnreadableRecoveryLayoutFallsBackToTheDefault)
{
    AppStart start;
    customise(start.frame());
    // Has to come after the start, which writes a valid recovery layout of its own and would
    // replace the junk.
    WorkspaceStore(CReRuzaApp::productVersion()).setLayout(Section::GUIRecovery, QByteArray("junk"));
    start.frame().OnResetGui();
    expectSetUpButtons(start.frame());
    EXPECT_FALSE(resultsDock(start.frame())->isFloating());
}

TEST_F(LayoutTest, NewProductVersionDropsTheSavedLayoutAndLook)
{
    {
        AppStart old(QStringLiteral("2.9"));
        customise(old.frame());
        // 216 differs from the 214 that a first start shows, so the stored look is a real change.
        old.frame().OnApplicationLook(216);
        old.frame().close();
    }
    // Confirms that the old version stored the key, without which its absence after the update
    // would prove nothing.
    ASSERT_EQ(SettingsStore::open()->value("Workspace/ApplicationLook").toInt(), 216);

    AppStart updated;
    EXPECT_TRUE(updated.frame().isMaximized());
    EXPECT_EQ(SettingsStore::open()->value("Version/ProductVersion").toString(),
              CReRuzaApp::productVersion());
    EXPECT_FALSE(SettingsStore::open()->contains("Workspace/ApplicationLook"));
    // The old layout is not shown, and not written back as "Workspace".
    expectSetUpButtons(updated.frame());
    EXPECT_FALSE(resultsDock(updated.frame())->isFloating());
    EXPECT_FALSE(updated.frame().toolBars().toolkit()->isHidden());
    EXPECT_FALSE(updated.frame().options().logOptions()->isHidden());
    // Hiding the bar makes the next restore visible: the stored layout has to bring it back. Had
    // the customised layout been stored, the bar would stay hidden and the item lists would
    // differ.
    updated.frame().toolBars().toolkit()->hide();
    EXPECT_TRUE(updated.frame().workspaceLayout().restore(storedLayout(Section::Workspace), false));
    expectSetUpButtons(updated.frame());
    EXPECT_FALSE(updated.frame().toolBars().toolkit()->isHidden());
    // "GUIRecovery" holds the layout the creation built, not the old one.
    const QByteArray recovery = storedLayout(Section::GUIRecovery);
    ASSERT_TRUE(LayoutEnvelope::unwrap(recovery).has_value());
    EXPECT_TRUE(updated.frame().workspaceLayout().restore(recovery, false));
    expectSetUpButtons(updated.frame());
}

TEST(LayoutEnvelopeTest, RoundTripsAndRejectsEveryDamagedByte)
{
    const QByteArray payload("toolbar items and dock positions");
    const QByteArray stored = LayoutEnvelope::wrap(payload);
    ASSERT_EQ(LayoutEnvelope::unwrap(stored), payload);
    // The payload has 32 bytes, and the envelope adds just the header and the hash to them.
    EXPECT_EQ(stored.size(), LayoutEnvelope::HeaderSize + payload.size() + LayoutEnvelope::HashSize);

    // Flips the lowest bit of one byte at a time on a new copy, so header, payload and hash are
    // each covered.
    for (qsizetype at = 0; at < stored.size(); ++at) {
        QByteArray damaged = stored;
        damaged[at] = char(damaged[at] ^ 0x01);
        EXPECT_FALSE(LayoutEnvelope::unwrap(damaged).has_value()) << "byte " << at;
    }
    // Tries each shorter prefix, from the empty array up to one byte less than the whole.
    for (qsizetype length = 0; length < stored.size(); ++length)
        EXPECT_FALSE(LayoutEnvelope::unwrap(stored.left(length)).has_value()) << "length " << length;
    EXPECT_FALSE(LayoutEnvelope::unwrap(stored + 'x').has_value());
    // An empty payload is valid: unwrap() returns an optional that holds an empty array, which is
    // not the same as the empty optional of a rejection.
    EXPECT_EQ(LayoutEnvelope::unwrap(LayoutEnvelope::wrap(QByteArray())), QByteArray());
}

} // namespace

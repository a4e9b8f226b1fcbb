/*
 * Drives the host drop-down's history through a real combo box, settings store and command
 * handlers, with only the message boxes replaced. HostRun ties one set of these together, and the
 * fixture holds the temporary store beneath them, so ending one run and starting another plays a
 * restart. The presenter also belongs to the fixture: its recorded boxes add up over the runs of a
 * test, and its answer holds until the test changes it. Most checks compare the items in the box,
 * the text it shows and the hosts read back from the store.
 */
#include "settings/HostHistory.h"

#include "res/StringIds.h"
#include "res/StringTable.h"
#include "settings/HostHistoryStore.h"
#include "settings/ProbeSettings.h"
#include "settings/SettingsStore.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TemporaryStore.h"
#include "ui/HostHistoryCommands.h"
#include "ui/dialogs/MessagePresenter.h"
#include "ui/options/ComboHostListView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>

#include <memory>

#include <gtest/gtest.h>

namespace {

// The window's confirmation box, answering as the test says and recording
// each box and whether the nag note was asked for.
class ConfirmingPresenter : public MessagePresenter {
public:
    struct Box {
        QString caption;
        QString text;
        MessageKind kind;
    };

    // Deliberately records nothing, so an empty message list means that no confirmation was asked,
    // not that no box of another kind was shown.
    void showMessage(QWidget *, const QString &, const QString &, MessageKind) override {}
    ConfirmAnswer askConfirmation(QWidget *, const QString &caption, const QString &text, MessageKind kind,
                                  bool showNote) override
    {
        messages.append({caption, text, kind});
        // Filled in step with messages, so the same index in both lists describes the same box.
        notes.append(showNote);
        return confirmationAnswer;
    }
    void showPlainMessage(QWidget *, const QString &, PlainBoxIcon) override {}

    QList<Box> messages;
    QList<bool> notes;
    // Ok by default, so a test that leaves this alone lets deletions through.
    ConfirmAnswer confirmationAnswer = ConfirmAnswer::Ok;
};

constexpr ConfirmAnswer Ok = ConfirmAnswer::Ok;
constexpr ConfirmAnswer Cancel = ConfirmAnswer::Cancel;

// One run of the program as far as the host list goes: the host box on its
// toolbar, the settings store and the history over them. A new run over the
// same temporary store is a restart.
struct HostRun {
    HostRun(ConfirmingPresenter &boxes, bool autoSort)
        : presenter(boxes)
    {
        combo.setEditable(true);
        // Keeps the combo box from adding typed text by itself on Enter; list entries then come
        // from the history alone.
        combo.setInsertPolicy(QComboBox::NoInsert);
        // Must be set before the load, because the loaded order depends on it.
        settings.m_bAutoSort = autoSort;
        history.LoadHostList();
    }

    QStringList items() const
    {
        QStringList list;
        for (int i = 0; i < combo.count(); ++i)
            list.append(combo.itemText(i));
        return list;
    }
    // In an editable box this is the text of the edit, which may differ from the selected item
    // once the user has typed.
    QString shown() const { return combo.currentText(); }
    // The user types into the host box.
    void type(const QString &text) { combo.lineEdit()->setText(text); }
    // Reads the store directly, so a difference between the list and what was saved shows up.
    QStringList stored() const { return HostHistoryStore::loadHosts(store); }

    // Owned by the fixture and must outlive the run, as the commands reach it through this
    // reference.
    ConfirmingPresenter &presenter;
    QComboBox combo;
    ComboHostListView view{[this] { return &combo; }};
    SettingsStore store;
    ProbeSettings settings;
    // The host text of the last operation, which deleting every host forgets.
    QString hostText;
    // Members are built in the order of their declaration, so the view, store and settings must
    // stand above the history that is built over them, and the history above the commands.
    HostHistory history{view, store, settings};
    HostHistoryCommands commands{history, settings,
                                 {nullptr, [this]() -> MessagePresenter & { return presenter; },
                                  [this] { hostText.clear(); }}};
};

class HostHistoryTest : public ::testing::Test {
protected:
    std::unique_ptr<HostRun> start(bool autoSort = true)
    {
        // Held by pointer because the lambdas inside HostRun capture its address and the history
        // is built over its members; the object must stay where it was made.
        return std::make_unique<HostRun>(presenter, autoSort);
    }

    // One store for the whole test, so each run started in it finds what the runs before it saved.
    TemporaryStore temporary;
    ConfirmingPresenter presenter;
};

} // namespace

TEST_F(HostHistoryTest, AutosortListsUpperCaseFirst)
{
    auto run = start(true);
    for (const char *host : {"beta", "Gamma", "alpha"})
        run->history.AddHostOnUse(QString::fromLatin1(host));
    // The order is that of the character codes: 'G' is 71 and 'a' is 97, so "Gamma" comes before
    // "alpha".
    EXPECT_EQ(run->items(), (QStringList{"Gamma", "alpha", "beta"}));
    // The host used last is selected, although sorting put it in the middle of the list.
    EXPECT_EQ(run->shown(), QStringLiteral("alpha"));
    EXPECT_EQ(run->stored().size(), 3);
}

TEST_F(HostHistoryTest, AHostInOtherLetterCaseAddsNothingAndShowsTheListedOne)
{
    auto run = start(true);
    run->history.AddHostOnUse(QStringLiteral("Alpha"));
    run->history.AddHostOnUse(QStringLiteral("beta"));
    // Matches "Alpha" without regard to case: the selection moves from "beta" to the listed item,
    // whose spelling stays as first entered.
    run->history.AddHostOnUse(QStringLiteral("ALPHA"));
    EXPECT_EQ(run->items(), (QStringList{"Alpha", "beta"}));
    EXPECT_EQ(run->shown(), QStringLiteral("Alpha"));
    // The store overwrites the value it compares equal without case.
    EXPECT_EQ(run->stored().size(), 2);
}

TEST_F(HostHistoryTest, AHostUsedTwiceIsListedAndStoredOnce)
{
    // Autosort is off here, so the check for duplicates cannot rest on the sorted reload.
    auto run = start(false);
    run->history.AddHostOnUse(QStringLiteral("alpha"));
    run->history.AddHostOnUse(QStringLiteral("alpha"));
    EXPECT_EQ(run->items(), QStringList{"alpha"});
    EXPECT_EQ(run->stored(), QStringList{"alpha"});
}

TEST_F(HostHistoryTest, WithoutAutosortHostsKeepTheirFirstUseAndAfterARestartTheStoresOrder)
{
    {
        // The inner scope ends this run before the next one opens the same store.
        auto run = start(false);
        for (const char *host : {"beta", "Gamma", "alpha", "beta"})
            run->history.AddHostOnUse(QString::fromLatin1(host));
        EXPECT_EQ(run->items(), (QStringList{"beta", "Gamma", "alpha"}));
        // A host already listed changes nothing, not even the selection.
        EXPECT_EQ(run->shown(), QStringLiteral("alpha"));
    }
    auto restarted = start(false);
    // The store may return hosts in an order other than that of their use, so the list is compared
    // with the store itself, and a sorted copy with the known names.
    EXPECT_EQ(restarted->items(), restarted->stored());
    QStringList sorted = restarted->items();
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"Gamma", "alpha", "beta"}));
    // The first item is selected after a load.
    EXPECT_EQ(restarted->shown(), restarted->items().first());
}

TEST_F(HostHistoryTest, SwitchingAutosortOffKeepsTheOrderAndOnSortsAtOnce)
{
    auto run = start(false);
    for (const char *host : {"beta", "Gamma", "alpha"})
        run->history.AddHostOnUse(QString::fromLatin1(host));
    // Inverts the setting, here from off to on, and reloads the list in sorted order.
    run->commands.OnAutosort();
    EXPECT_TRUE(run->settings.m_bAutoSort);
    EXPECT_EQ(run->items(), (QStringList{"Gamma", "alpha", "beta"}));
    // The selected item stays selected across the reload.
    EXPECT_EQ(run->shown(), QStringLiteral("alpha"));

    run->commands.OnAutosort();
    EXPECT_FALSE(run->settings.m_bAutoSort);
    // Sorted, this name would come first, as 'A' (65) is below 'G' (71). Its place at the end
    // shows that new hosts are appended again, while the rest keep the order they had.
    run->history.AddHostOnUse(QStringLiteral("Aardvark"));
    EXPECT_EQ(run->items(), (QStringList{"Gamma", "alpha", "beta", "Aardvark"}));
}

TEST_F(HostHistoryTest, DeleteThisHostAsksAndOnCancelChangesNothing)
{
    auto run = start(true);
    run->history.AddHostOnUse(QStringLiteral("alpha"));
    run->history.AddHostOnUse(QStringLiteral("beta"));
    // Set after the hosts are added and before the command, which asks at once and acts on the
    // answer.
    presenter.confirmationAnswer = Cancel;

    run->commands.OnDeleteThisHost();

    ASSERT_EQ(presenter.messages.size(), 1);
    EXPECT_EQ(presenter.messages[0].caption, QStringLiteral("Confirm Delete Host"));
    EXPECT_EQ(presenter.messages[0].text, QStringLiteral("Are you sure you want to delete 'beta' from the list?"));
    EXPECT_EQ(presenter.messages[0].kind, MessageKind::Warning);
    // The confirmation was asked for together with its note.
    EXPECT_EQ(presenter.notes, QList<bool>{true});
    EXPECT_EQ(run->items(), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(run->shown(), QStringLiteral("beta"));
    // A second run reads the store afresh, which shows that cancelling left the saved hosts alone
    // and not just the visible list.
    EXPECT_EQ(start(true)->items(), (QStringList{"alpha", "beta"}));
}

TEST_F(HostHistoryTest, DeleteThisHostWithOkRemovesItFromListAndStore)
{
    auto run = start(true);
    run->history.AddHostOnUse(QStringLiteral("alpha"));
    run->history.AddHostOnUse(QStringLiteral("beta"));
    presenter.confirmationAnswer = Ok;

    run->commands.OnDeleteThisHost();

    EXPECT_EQ(run->items(), QStringList{"alpha"});
    // The deleted item was the last: the one before it shows.
    EXPECT_EQ(run->shown(), QStringLiteral("alpha"));
    // Without this check a deletion that cleared the box but left the host in the store would
    // pass.
    EXPECT_EQ(start(true)->items(), QStringList{"alpha"});
}

TEST_F(HostHistoryTest, WithoutTheWarningNothingIsAsked)
{
    auto run = start(true);
    run->history.AddHostOnUse(QStringLiteral("alpha"));
    // Inverts a setting that starts out on, so from here on deletions are not confirmed.
    run->commands.OnWarnBeforeDelete();
    EXPECT_FALSE(run->settings.m_bWarnDelete);
    // A trap: if a box were asked after all, this answer would keep the host and the empty list
    // below would not be reached.
    presenter.confirmationAnswer = Cancel;

    run->commands.OnDeleteThisHost();

    EXPECT_TRUE(presenter.messages.isEmpty());
    EXPECT_TRUE(run->items().isEmpty());
}

TEST_F(HostHistoryTest, DeletingTheSelectedHostShowsItsNeighbour)
{
    auto run = start(true);
    for (const char *host : {"a", "b", "c"})
        run->history.AddHostOnUse(QString::fromLatin1(host));
    run->commands.OnWarnBeforeDelete();

    // Selects "b". Deleting it moves "c" from index 2 to index 1, so the selection stays at the
    // same index and shows the next host.
    run->combo.setCurrentIndex(1);
    run->commands.OnDeleteThisHost();
    EXPECT_EQ(run->items(), (QStringList{"a", "c"}));
    EXPECT_EQ(run->shown(), QStringLiteral("c"));
    EXPECT_EQ(run->combo.currentIndex(), 1);

    // "c" is now the last item and has no successor, so the selection falls back to "a".
    run->commands.OnDeleteThisHost();
    EXPECT_EQ(run->shown(), QStringLiteral("a"));

    // Deleting the only host left must clear the edit too, not leave its name standing there.
    run->commands.OnDeleteThisHost();
    EXPECT_TRUE(run->items().isEmpty());
    EXPECT_EQ(run->shown(), QString());
}

TEST_F(HostHistoryTest, DeletingAnItemThatIsNotSelectedKeepsTheBoxAsItWas)
{
    auto run = start(true);
    for (const char *host : {"a", "b", "c"})
        run->history.AddHostOnUse(QString::fromLatin1(host));
    run->commands.OnWarnBeforeDelete();
    run->combo.setCurrentIndex(2);
    // Typing changes the edit but not the selection: the box shows "a" while item 2, "c", stays
    // selected.
    run->type(QStringLiteral("a"));

    // The command goes by the shown text, not by the selected index, so it removes "a".
    run->commands.OnDeleteThisHost();

    EXPECT_EQ(run->items(), (QStringList{"b", "c"}));
    // The typed text survives although it is no longer listed, and the selection follows "c" from
    // index 2 to index 1.
    EXPECT_EQ(run->shown(), QStringLiteral("a"));
    EXPECT_EQ(run->combo.itemText(run->combo.currentIndex()), QStringLiteral("c"));
}

TEST_F(HostHistoryTest, DeleteAllHostsAsksAndOnCancelChangesNothing)
{
    auto run = start(true);
    run->history.AddHostOnUse(QStringLiteral("alpha"));
    // The last host is stored apart from the host list, and deleting all hosts clears it as well,
    // so cancelling has to spare both.
    run->store.writeString(SettingsSection::MRU, QStringLiteral("Address"), QStringLiteral("alpha"));
    presenter.confirmationAnswer = Cancel;

    run->commands.OnDeleteAllHosts();

    ASSERT_EQ(presenter.messages.size(), 1);
    EXPECT_EQ(presenter.messages[0].text,
              QStringLiteral("Are you sure you want to delete all the hosts in the 'Hosts:' dropdown list?"));
    EXPECT_EQ(run->items(), QStringList{"alpha"});
    EXPECT_EQ(run->stored(), QStringList{"alpha"});
    EXPECT_TRUE(run->store.contains(SettingsSection::MRU, QStringLiteral("Address")));
}

TEST_F(HostHistoryTest, DeleteAllHostsEmptiesListStoreLastHostAndTheHostText)
{
    {
        auto run = start(true);
        run->history.AddHostOnUse(QStringLiteral("alpha"));
        run->history.AddHostOnUse(QStringLiteral("beta"));
        run->store.writeString(SettingsSection::MRU, QStringLiteral("Address"), QStringLiteral("beta"));
        // Stands for the text of the last operation, which the commands clear through the callback
        // given to them by HostRun.
        run->hostText = QStringLiteral("beta");
        presenter.confirmationAnswer = Ok;

        run->commands.OnDeleteAllHosts();

        EXPECT_TRUE(run->items().isEmpty());
        EXPECT_EQ(run->shown(), QString());
        EXPECT_EQ(run->hostText, QString());
    }
    // The restart shows that nothing comes back from the store, neither as a list entry nor as the
    // last host.
    auto restarted = start(true);
    EXPECT_TRUE(restarted->items().isEmpty());
    EXPECT_EQ(restarted->shown(), QString());
    EXPECT_FALSE(restarted->store.contains(SettingsSection::MRU, QStringLiteral("Address")));
}

TEST_F(HostHistoryTest, DeleteAllHostsOnAnEmptyListDoesNothing)
{
    auto run = start(true);
    run->commands.OnDeleteAllHosts();
    // With nothing to delete the command ends before the question, even though the warning is on.
    EXPECT_TRUE(presenter.messages.isEmpty());
}

TEST_F(HostHistoryTest, TheDeleteCommandsNameTheShownHostWhileItIsListed)
{
    auto run = start(true);
    EXPECT_FALSE(run->history.hasHosts());
    EXPECT_FALSE(run->history.shownHostListed());
    // With no shown host to name, the button falls back to its text for deleting all, even while
    // the list is empty.
    EXPECT_EQ(run->commands.deleteHostButtonText(), QStringLiteral("Delete All Hosts"));

    run->history.AddHostOnUse(QStringLiteral("alpha"));
    EXPECT_TRUE(run->history.hasHosts());
    EXPECT_TRUE(run->history.shownHostListed());
    EXPECT_EQ(run->commands.deleteThisHostText(), QStringLiteral("Delete 'alpha'"));
    // The blanks are part of the expected text: three before and four after.
    EXPECT_EQ(run->commands.deleteHostButtonText(), QStringLiteral("   Delete Host    "));

    // Another letter case, or a host not yet used, is not listed.
    run->type(QStringLiteral("ALPHA"));
    // This comparison respects case, unlike AddHostOnUse, which takes "ALPHA" and "Alpha" for the
    // same host.
    EXPECT_FALSE(run->history.shownHostListed());
    EXPECT_EQ(run->commands.deleteThisHostText(), QStringLiteral("Delete This Host"));
    EXPECT_EQ(run->commands.deleteHostButtonText(), QStringLiteral("Delete All Hosts"));
}

TEST_F(HostHistoryTest, TheDeleteHostButtonDeletesTheShownHostOrElseAll)
{
    auto run = start(true);
    run->history.AddHostOnUse(QStringLiteral("alpha"));
    run->history.AddHostOnUse(QStringLiteral("beta"));
    presenter.confirmationAnswer = Ok;

    // "beta" was used last and is shown, so the button deletes that one host; "alpha" is shown
    // afterwards.
    run->commands.OnDeleteHostButton();
    EXPECT_EQ(run->items(), QStringList{"alpha"});
    EXPECT_EQ(presenter.messages.last().text, QStringLiteral("Are you sure you want to delete 'beta' from the list?"));

    // With a text that is not in the list the same button means all hosts, so "alpha" goes too.
    run->type(QStringLiteral("not listed"));
    run->commands.OnDeleteHostButton();
    EXPECT_TRUE(run->items().isEmpty());
    EXPECT_EQ(presenter.messages.last().text,
              QStringLiteral("Are you sure you want to delete all the hosts in the 'Hosts:' dropdown list?"));
}

TEST_F(HostHistoryTest, AHostWithSeparatorsIsRememberedUnchangedAndCanBeDeleted)
{
    // Slashes, a backslash and a percent sequence are characters a settings key may treat
    // specially. They must come back literally: "%20" must not turn into a blank.
    const QString host = QStringLiteral("a/b\\c%20d");
    {
        auto run = start(true);
        run->history.AddHostOnUse(host);
        // Does the same for the brackets and equals sign of INI syntax and for a letter outside
        // ASCII.
        run->history.AddHostOnUse(QStringLiteral(u"x=[y] ü"));
    }
    {
        auto restarted = start(true);
        EXPECT_TRUE(restarted->items().contains(host));
        EXPECT_TRUE(restarted->items().contains(QStringLiteral(u"x=[y] ü")));
        // A load selects the first item, so the host is selected by name before the command
        // deletes what is shown.
        restarted->combo.setCurrentIndex(restarted->combo.findText(host));
        presenter.confirmationAnswer = Ok;
        restarted->commands.OnDeleteThisHost();
        EXPECT_FALSE(restarted->items().contains(host));
    }
    EXPECT_EQ(start(true)->items(), QStringList{QStringLiteral(u"x=[y] ü")});
}

TEST_F(HostHistoryTest, TheLastHostIsSelectedOrAppendedWithoutBeingStored)
{
    {
        auto run = start(true);
        run->history.AddHostOnUse(QStringLiteral("beta"));
        run->history.AddHostOnUse(QStringLiteral("delta"));
    }
    {
        auto run = start(true);
        // Found without regard to case; the box shows the listed spelling, and no second entry is
        // added.
        run->history.selectLastHost(QStringLiteral("BETA"));
        EXPECT_EQ(run->shown(), QStringLiteral("beta"));
    }
    {
        // Appended even with autosort on, and not written to the host list.
        auto run = start(true);
        run->history.selectLastHost(QStringLiteral("alpha"));
        // Sorted, "alpha" would stand first; its place at the end shows that it was appended
        // without a reload.
        EXPECT_EQ(run->items(), (QStringList{"beta", "delta", "alpha"}));
        EXPECT_EQ(run->shown(), QStringLiteral("alpha"));
        EXPECT_EQ(run->stored().size(), 2);
    }
    auto run = start(true);
    // An empty last host adds no blank item and leaves the selection the load made, which is the
    // first host.
    run->history.selectLastHost(QString());
    EXPECT_EQ(run->items(), (QStringList{"beta", "delta"}));
    EXPECT_EQ(run->shown(), QStringLiteral("beta"));
}

TEST_F(HostHistoryTest, ChangesRaiseNoNotificationsOfTheBox)
{
    auto run = start(true);
    // Attached after the load, so the spy counts just what the calls below cause.
    QSignalSpy indexChanges(&run->combo, &QComboBox::currentIndexChanged);
    run->history.AddHostOnUse(QStringLiteral("alpha"));
    run->history.AddHostOnUse(QStringLiteral("beta"));
    run->commands.OnWarnBeforeDelete();
    run->commands.OnDeleteThisHost();
    // Adding and deleting do move the selection, so a count of 0 means that the history silences
    // the box while changing it. Code that reacts to the user's choice in the box is then not set
    // off by these changes.
    EXPECT_EQ(indexChanges.count(), 0);
}

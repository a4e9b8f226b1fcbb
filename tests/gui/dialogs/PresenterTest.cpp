/*
 * Checks that HtmlMessagePresenter builds the right box for each kind of request and turns the
 * box's result code into the caller's answer. A test can hand the presenter a callback that takes
 * the place of the modal run: it gets the finished dialog, copies what matters into captured
 * locals and returns a result code at once. Without a callback a real modal box opens, and a key
 * press queued beforehand answers it.
 */
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "tests/gui/dialogs/DialogRig.h"
#include "ui/dialogs/CHTMLDialogOKCancelBox.h"
#include "ui/dialogs/CHTMLMessageBox.h"
#include "ui/dialogs/HtmlMessagePresenter.h"

#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

namespace {

TEST(PresenterTest, ShowMessageRunsTheHtmlMessageBox)
{
    QString seen;
    // A box of another class fails the cast and leaves `seen` empty, so the comparison below fails
    // too.
    HtmlMessagePresenter presenter([&seen](QDialog &dialog) {
        auto *box = qobject_cast<CHTMLMessageBox *>(&dialog);
        if (box)
            seen = box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|')
                   + QString::number(int(box->kind()));
        return 1;
    });
    presenter.showMessage(nullptr, QStringLiteral("Log Error"), QStringLiteral("Could not open the log file."),
                          MessageKind::Error);
    // The trailing 3 is the box's kind as an int, so renumbering the kinds breaks this
    // expectation.
    EXPECT_EQ(seen, QStringLiteral("Log Error|Could not open the log file.|3"));
}

// `name` becomes the last part of the gtest name, so it must be unique among the rows and hold
// only letters, digits and underscores.
struct AnswerRow {
    const char *name;
    int dialogResult;
    ConfirmAnswer answer;
};

// gtest finds this overload through the argument's namespace and prints the row's name in failures
// instead of its raw bytes.
void PrintTo(const AnswerRow &row, std::ostream *out)
{
    *out << row.name;
}

class PresenterAnswerTest : public ::testing::TestWithParam<AnswerRow> {};

TEST_P(PresenterAnswerTest, AskConfirmationGivesOkOnlyForOK)
{
    bool showsNag = false;
    HtmlMessagePresenter presenter([&](QDialog &dialog) {
        auto *box = qobject_cast<CHTMLDialogOKCancelBox *>(&dialog);
        // A box of the wrong class leaves the flag false, which the last expectation reports.
        showsNag = box && box->showsNag();
        return GetParam().dialogResult;
    });
    EXPECT_EQ(presenter.askConfirmation(nullptr, QStringLiteral("Confirm Delete Host"), QStringLiteral("Sure?"),
                                        MessageKind::Warning, true),
              GetParam().answer);
    EXPECT_TRUE(showsNag);
}

// Two codes mean Cancel: the box's own 2, and 0, the value of QDialog::Rejected.
INSTANTIATE_TEST_SUITE_P(Results, PresenterAnswerTest,
                         ::testing::Values(AnswerRow{"OK", 1, ConfirmAnswer::Ok},
                                           AnswerRow{"Cancel", 2, ConfirmAnswer::Cancel},
                                           AnswerRow{"RejectedByQt", 0, ConfirmAnswer::Cancel}),
                         [](const ::testing::TestParamInfo<AnswerRow> &testInfo) { return std::string(testInfo.param.name); });

// Presses a key in whatever modal box is up once the event loop runs.
void pressInModalBox(Qt::Key key)
{
    // The zero timer waits for an event loop, and askConfirmation blocks in the box's own loop, so
    // the press must be queued before that call.
    QTimer::singleShot(0, [key] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        // The key goes where typing would go; the box itself takes it when nothing inside has the
        // focus.
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, key);
    });
}

TEST(PresenterTest, TheRealModalRunAnswersEscWithCancelAndEnterWithOK)
{
    QWidget parent;
    parent.show();
    HtmlMessagePresenter presenter;
    pressInModalBox(Qt::Key_Escape);
    EXPECT_EQ(presenter.askConfirmation(&parent, QStringLiteral("Caption"), QStringLiteral("Text"),
                                        MessageKind::Warning, false),
              ConfirmAnswer::Cancel);
    pressInModalBox(Qt::Key_Return);
    EXPECT_EQ(presenter.askConfirmation(&parent, QStringLiteral("Caption"), QStringLiteral("Text"),
                                        MessageKind::Warning, false),
              ConfirmAnswer::Ok);
}

TEST(PresenterTest, ThePlainBoxHasTheApplicationTitle)
{
    QString seen;
    HtmlMessagePresenter presenter([&seen](QDialog &dialog) {
        auto *box = qobject_cast<QMessageBox *>(&dialog);
        if (box)
            seen = box->windowTitle() + QLatin1Char('|') + box->text() + QLatin1Char('|')
                   + QString::number(int(box->icon()));
        return int(QMessageBox::Ok);
    });
    presenter.showPlainMessage(nullptr, QStringLiteral("Failed to create the Main Frame."), PlainBoxIcon::Warning);
    // The caller passes no caption, so the title has to come from the string table.
    EXPECT_EQ(seen, loadString(StringId::AppTitle) + QStringLiteral("|Failed to create the Main Frame.|")
                        + QString::number(int(QMessageBox::Warning)));
}

} // namespace

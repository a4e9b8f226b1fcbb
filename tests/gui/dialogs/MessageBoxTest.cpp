#include "res/StringIds.h"
#include "res/StringTable.h"
#include "tests/gui/dialogs/DialogRig.h"
#include "ui/dialogs/CHTMLMessageBox.h"
#include "ui/dialogs/PageImages.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace {

TEST(MessageBoxTest, ShowsTheCaptionAndTheTextAsTyped)
{
    // Markup, entities and quotes as a host name or path could bring them.
    const QString text = QStringLiteral("Host <b>a&amp;b</b> & \"x\"\nnext line");
    CHTMLMessageBox box(QStringLiteral("Input Error"), text, MessageKind::Error);
    DialogRig::show(box);

    EXPECT_EQ(box.windowTitle(), QStringLiteral("Input Error"));
    // The line break breaks the line.
    EXPECT_TRUE(DialogRig::pageText(box).contains(QLatin1String("Host <b>a&amp;b</b> & \"x\"\nnext line")))
        << DialogRig::pageText(box).toStdString();
    EXPECT_FALSE(DialogRig::isBold(box.browser()->document(), QStringLiteral("a&amp;b")));
}

struct KindRow {
    const char *name;
    // A plain int, so that rows can also carry 0 and 7, for which there is no image; the test
    // casts it to MessageKind.
    int kind;
    QString image;
};

void PrintTo(const KindRow &row, std::ostream *out)
{
    *out << row.name;
}

class MessageKindTest : public ::testing::TestWithParam<KindRow> {};

TEST_P(MessageKindTest, ShowsTheStatusImageOfTheKind)
{
    CHTMLMessageBox box(QStringLiteral("Caption"), QStringLiteral("Text"), static_cast<MessageKind>(GetParam().kind));
    DialogRig::show(box);
    // An empty name stands for a page without a status image. The whole list is compared, so an
    // extra image fails too; statusImages has already dropped the pictures of the buttons.
    const QStringList expected = GetParam().image.isEmpty() ? QStringList() : QStringList{GetParam().image};
    EXPECT_EQ(DialogRig::statusImages(box.browser()->document()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageKindTest,
    ::testing::Values(KindRow{"Information", 1, QStringLiteral("qrc:/dialogs/images/status-information.png")},
                      KindRow{"Warning", 2, QStringLiteral("qrc:/dialogs/images/status-warning.png")},
                      KindRow{"Error", 3, QStringLiteral("qrc:/dialogs/images/status-error.png")},
                      KindRow{"KindSevenHasNoImage", 7, QString()},
                      KindRow{"KindZeroHasNoImage", 0, QString()}),
    [](const ::testing::TestParamInfo<KindRow> &testInfo) { return std::string(testInfo.param.name); });

TEST(MessageBoxTest, IsSizedToItsContent)
{
    CHTMLMessageBox reset(loadString(StringId::ResetGui), loadString(StringId::MsgGuiReset), MessageKind::Information);
    DialogRig::show(reset);
    const QSize templateSize = CHTMLDialog::dialogUnitsToPixels(CHTMLMessageBox::TemplateUnits, reset.font());
    // The width comes from the template, and only the height follows the content; the two boxes
    // below rely on the same split.
    EXPECT_EQ(reset.width(), templateSize.width());
    // No scroll bar: the whole page shows, the OK button inside it.
    EXPECT_FALSE(reset.browser()->verticalScrollBar()->isVisible());
    // Button and viewport rectangles are compared directly, which works because the button's
    // position is counted from the viewport.
    const QRect ok = reset.pageButton(QStringLiteral("ButtonOK"))->geometry();
    EXPECT_TRUE(reset.browser()->viewport()->rect().contains(ok)) << ok.y() << " " << reset.height();

    // A word longer than the box, such as a long path, is broken where it
    // must be: the box keeps its width and grows downwards.
    CHTMLMessageBox wide(QStringLiteral("Caption"), QString(120, QLatin1Char('W')), MessageKind::Warning);
    DialogRig::show(wide);
    EXPECT_EQ(wide.width(), templateSize.width());
    // The 120 letters hold no blank to break at, so the extra height shows that the word was
    // broken inside.
    EXPECT_GT(wide.height(), reset.height());
    EXPECT_FALSE(wide.browser()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(wide.browser()->verticalScrollBar()->isVisible());

    // A long text makes it higher.
    CHTMLMessageBox tall(QStringLiteral("Caption"), QStringLiteral("Many words. ").repeated(60), MessageKind::Warning);
    DialogRig::show(tall);
    // The phrase has 12 characters, so 60 repeats give 720, enough to need many more lines than
    // the reset message.
    EXPECT_GT(tall.height(), reset.height());
}

struct CloseRow {
    const char *name;
    // Run on the shown box; it must close the box by itself, as the test does nothing further to
    // end it.
    std::function<void(CHTMLDialog &)> close;
    int result;
};

void PrintTo(const CloseRow &row, std::ostream *out)
{
    *out << row.name;
}

class MessageCloseTest : public ::testing::TestWithParam<CloseRow> {};

TEST_P(MessageCloseTest, EndsWithItsResult)
{
    CHTMLMessageBox box(QStringLiteral("Caption"), QStringLiteral("Text"), MessageKind::Information);
    DialogRig::show(box);
    GetParam().close(box);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), GetParam().result);
}

// Esc is sent once to the button and once to the page, since either may have the focus and both
// must end with 2. That is not QDialog::Rejected, which is 0, so the box has to set its result on
// purpose. The close() call stands for the window's close button.
INSTANTIATE_TEST_SUITE_P(
    Ways, MessageCloseTest,
    ::testing::Values(
        CloseRow{"ButtonOK", [](CHTMLDialog &d) { QTest::mouseClick(d.pageButton(QStringLiteral("ButtonOK")), Qt::LeftButton); }, 1},
        CloseRow{"Enter", [](CHTMLDialog &d) { QTest::keyClick(d.pageButton(QStringLiteral("ButtonOK")), Qt::Key_Return); }, 1},
        CloseRow{"Esc", [](CHTMLDialog &d) { QTest::keyClick(d.pageButton(QStringLiteral("ButtonOK")), Qt::Key_Escape); }, 2},
        CloseRow{"EscInThePage", [](CHTMLDialog &d) { QTest::keyClick(d.browser(), Qt::Key_Escape); }, 2},
        CloseRow{"CloseBox", [](CHTMLDialog &d) { d.close(); }, 2}),
    [](const ::testing::TestParamInfo<CloseRow> &testInfo) { return std::string(testInfo.param.name); });

TEST(MessageBoxTest, ThePointerOverAButtonSwapsItsFaceAndBack)
{
    CHTMLMessageBox box(QStringLiteral("Caption"), QStringLiteral("Text"), MessageKind::Information);
    DialogRig::show(box);
    PageButton *ok = box.pageButton(QStringLiteral("ButtonOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->face(), PageButton::Face::Normal);
    // The style sheet is checked beside face(), so the state and the picture drawn for it cannot
    // drift apart unnoticed.
    EXPECT_TRUE(ok->styleSheet().contains(PageImages::facePath()));

    // The event is built by hand and sent directly, so the real pointer stays put. sendEvent
    // returns after the button has handled it, which is why the face can be read at once.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), ok->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(ok, &enter);
    EXPECT_EQ(ok->face(), PageButton::Face::Hover);
    EXPECT_TRUE(ok->styleSheet().contains(PageImages::hoverFacePath()));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(ok, &leave);
    EXPECT_EQ(ok->face(), PageButton::Face::Normal);
    EXPECT_TRUE(ok->styleSheet().contains(PageImages::facePath()));
}

TEST(MessageBoxTest, TheButtonsTipComesFromThePage)
{
    CHTMLMessageBox box(QStringLiteral("Caption"), QStringLiteral("Text"), MessageKind::Information);
    DialogRig::show(box);
    // Tip and label are compared with the string table and not with literal wording, so rewording
    // an entry there does not break this test.
    EXPECT_EQ(box.pageButton(QStringLiteral("ButtonOK"))->toolTip(), loadString(StringId::TipMessageOkButton));
    EXPECT_EQ(box.pageButton(QStringLiteral("ButtonOK"))->text(), loadString(StringId::PageButtonOk));
}

TEST(MessageBoxTest, SwallowsRefreshAndNewWindowKeys)
{
    CHTMLMessageBox box(QStringLiteral("Caption"), QStringLiteral("Text"), MessageKind::Information);
    // Commands on these keys stand for what a browser would do with them;
    // F6 shows that such a command would fire if the key got through.
    int fired = 0;
    QList<QAction *> actions;
    for (const QKeySequence &key : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::Key_F6)}) {
        auto *action = new QAction(&box);
        action->setShortcut(key);
        // A window shortcut fires whichever child has the focus, so it would react to keys sent to
        // the button and to the page alike.
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, [&fired] { ++fired; });
        box.addAction(action);
    }
    DialogRig::show(box);
    // Shortcuts work only in the active window. Without this the count would stay 0 for the wrong
    // reason, and the F6 check at the end would fail.
    box.activateWindow();
    QApplication::processEvents();
    const QString before = box.browser()->toHtml();

    // Button and page receive keys separately, so both are tried. The casts give the list one
    // element type.
    for (QWidget *target : {static_cast<QWidget *>(box.pageButton(QStringLiteral("ButtonOK"))),
                            static_cast<QWidget *>(box.browser())}) {
        QTest::keyClick(target, Qt::Key_F5);
        QTest::keyClick(target, Qt::Key_N, Qt::ControlModifier);
    }
    // Covers four key presses, two on each target.
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.browser()->toHtml(), before);

    QTest::keyClick(box.pageButton(QStringLiteral("ButtonOK")), Qt::Key_F6);
    // Exactly one: F6 got through to its action, so the zero above means that the other keys were
    // swallowed and not that shortcuts were dead.
    EXPECT_EQ(fired, 1);
}

TEST(MessageBoxTest, ARightClickShowsNoMenu)
{
    CHTMLMessageBox box(QStringLiteral("Caption"), QStringLiteral("Text"), MessageKind::Information);
    DialogRig::show(box);
    // The viewport is listed beside the browser because a scroll area gets its mouse input there,
    // while an event can also reach the outer widget.
    for (QWidget *target : {box.browser()->viewport(), static_cast<QWidget *>(box.browser()),
                            static_cast<QWidget *>(box.pageButton(QStringLiteral("ButtonOK")))}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), target->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(target, &event);
        // Gives a menu that opens with a delay the chance to appear before the check.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << target->metaObject()->className();
    }
}

TEST(MessageBoxTest, DroppedFilesAndNavigationLeaveThePage)
{
    CHTMLMessageBox box(QStringLiteral("Caption"), QStringLiteral("Text"), MessageKind::Information);
    DialogRig::show(box);
    // Taken once the box is laid out; the drop and the navigation attempts are all measured
    // against this copy at the end.
    const QString before = box.browser()->toHtml();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/etc/hosts"))});
    QWidget *viewport = box.browser()->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_FALSE(enter.isAccepted());
    // In a real drag a refused enter keeps the drop from arriving. It is sent here regardless, so
    // that the page has to withstand it as well.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);

    // The About page exists among the resources, so a browser that followed this call would show
    // different content.
    box.browser()->setSource(QUrl(QStringLiteral("qrc:/dialogs/about.html")));
    box.browser()->reload();
    // Alt+Left is the key for going back in QTextBrowser.
    QTest::keyClick(box.browser(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(box.browser()->toHtml(), before);
}

} // namespace

// The message and confirmation boxes are sized to their page: short and
// long texts, texts with line breaks, a path without blanks and a text
// higher than the screen, in the application's font and a large one.
// CMakeLists.txt runs these tests once more with QT_SCALE_FACTOR=2, which
// halves the offscreen screen.

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"
#include "tests/gui/dialogs/DialogRig.h"
#include "ui/dialogs/CHTMLDialogOKCancelBox.h"
#include "ui/dialogs/CHTMLMessageBox.h"

#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <tuple>

namespace {

// How high a text's page is against the box's cap (three quarters of the
// screen's height).
enum class PageHeight {
    Lower,         // on every screen the tests run on
    ScreenBound,   // lower on the full-size screen only
    Higher,        // than any screen
};

struct TextRow {
    const char *name;
    std::function<QString()> text;
    PageHeight height;
};

QString settingsNotSaved()
{
    return formatString(loadString(StringId::MsgSettingsNotSaved),
                        {QStringLiteral("/tmp/x.SQHNlp/cfg/Ondrel Software/ReRuza.conf"),
                         QStringLiteral("Permission denied")});
}

const TextRow textRows[] = {
    {"Short", [] { return loadString(StringId::MsgGuiReset); }, PageHeight::Lower},
    // Wraps to about four lines in the template's width.
    {"LongLine", [] { return settingsNotSaved().replace(QLatin1Char('\n'), QLatin1Char(' ')); },
     PageHeight::Lower},
    {"LineBreaks", settingsNotSaved, PageHeight::Lower},
    // Seven lines, some of them long: higher than the cap on a small screen.
    {"ManyLines",
     [] {
         return loadString(StringId::MsgEchoHandleFailed) + QStringLiteral("\n\n")
             + formatString(loadString(StringId::MsgEchoSocketNotPermitted),
                            {QStringLiteral("Permission denied"), QStringLiteral("1 0"),
                             QStringLiteral("/usr/bin/reruza")});
     },
     PageHeight::ScreenBound},
    {"PathWithoutBlanks", [] { return QStringLiteral("/tmp/") + QStringLiteral("folder.of.results/").repeated(12); },
     PageHeight::Lower},
    // Some 1 600 pixels of lines, more than any screen's height.
    {"TallerThanTheScreen",
     [] {
         QStringList lines;
         for (int line = 1; line <= 100; ++line)
             lines.append(QStringLiteral("Line %1 of a report that goes on.").arg(line));
         return lines.join(QLatin1Char('\n'));
     },
     PageHeight::Higher},
};

struct BoxRow {
    const char *name;
    std::function<std::unique_ptr<CHTMLDialog>(const QString &text)> make;
};

const BoxRow boxRows[] = {
    {"Message",
     [](const QString &text) {
         return std::make_unique<CHTMLMessageBox>(QStringLiteral("Settings Not Saved"), text, MessageKind::Warning);
     }},
    {"ConfirmationWithNote",
     [](const QString &text) {
         return std::make_unique<CHTMLDialogOKCancelBox>(QStringLiteral("Confirm Delete Host"), text,
                                                         MessageKind::Warning, true);
     }},
};

// The application's font as it is, or in this point size.
struct FontRow {
    const char *name;
    int pointSize;
};

const FontRow fontRows[] = {{"AppFont", 0}, {"LargeFont", 16}};

using FitParam = std::tuple<BoxRow, TextRow, FontRow>;

void PrintTo(const FitParam &param, std::ostream *out)
{
    *out << std::get<0>(param).name << '/' << std::get<1>(param).name << '/' << std::get<2>(param).name;
}

class FitToContentTest : public ::testing::TestWithParam<FitParam> {
protected:
    void SetUp() override
    {
        m_appFont = QApplication::font();
        const FontRow &font = std::get<2>(GetParam());
        if (font.pointSize > 0) {
            QFont large = m_appFont;
            large.setPointSize(font.pointSize);
            QApplication::setFont(large);
        }
    }

    void TearDown() override { QApplication::setFont(m_appFont); }

private:
    QFont m_appFont;
};

QStringList buttonIds(const CHTMLDialog &dialog)
{
    QStringList ids;
    for (const PageButton *button : dialog.findChildren<PageButton *>())
        ids.append(button->objectName());
    return ids;
}

// The text with each line's leading blanks taken off: the page is HTML,
// which makes nothing of them (the lines are centred).
QString withoutIndents(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        qsizetype indent = 0;
        while (indent < line.size() && line.at(indent) == QLatin1Char(' '))
            ++indent;
        line.remove(0, indent);
    }
    return lines.join(QLatin1Char('\n'));
}

QRect inDialog(const QWidget &widget, const CHTMLDialog &dialog)
{
    return QRect(widget.mapTo(&dialog, QPoint(0, 0)), widget.size());
}

// Every page button shows whole: inside the box and its own parent (the
// browser's viewport clips its children), clear of the scroll bar.
void expectButtonsInView(const CHTMLDialog &dialog, const char *when)
{
    const QScrollBar *vertical = dialog.browser()->verticalScrollBar();
    for (const QString &id : buttonIds(dialog)) {
        const PageButton *button = dialog.pageButton(id);
        const QRect rect = inDialog(*button, dialog);
        EXPECT_TRUE(button->isVisible()) << qPrintable(id) << ' ' << when;
        EXPECT_TRUE(button->geometry().isValid() && button->parentWidget()->rect().contains(button->geometry())
                    && dialog.rect().contains(rect))
            << qPrintable(id) << ' ' << when << " at " << ::testing::PrintToString(rect) << " in "
            << ::testing::PrintToString(button->parentWidget()->rect()) << ", box "
            << ::testing::PrintToString(dialog.size());
        if (vertical->isVisible()) {
            EXPECT_FALSE(rect.intersects(inDialog(*vertical, dialog))) << qPrintable(id) << ' ' << when;
        }
    }
}

TEST_P(FitToContentTest, TheWholePageShowsUnlessItIsHigherThanTheCap)
{
    const TextRow &row = std::get<1>(GetParam());
    const QString text = row.text();
    const std::unique_ptr<CHTMLDialog> box = std::get<0>(GetParam()).make(text);
    DialogRig::show(*box);

    const QRect screen = box->screen()->availableGeometry();
    const int capHeight = screen.height() * 3 / 4;
    EXPECT_LE(box->width(), screen.width() * 3 / 4);
    EXPECT_LE(box->height(), capHeight);
    EXPECT_TRUE(screen.contains(box->geometry()))
        << ::testing::PrintToString(box->geometry()) << " on " << ::testing::PrintToString(screen);
    const QScrollBar *vertical = box->browser()->verticalScrollBar();
    EXPECT_EQ(box->browser()->horizontalScrollBar()->maximum(), 0);
    ASSERT_FALSE(buttonIds(*box).isEmpty());
    if (row.height == PageHeight::Lower) {
        EXPECT_LT(box->height(), capHeight) << "box " << ::testing::PrintToString(box->size());
    } else if (row.height == PageHeight::Higher) {
        EXPECT_EQ(box->height(), capHeight) << "box " << ::testing::PrintToString(box->size());
    }

    if (box->height() < capHeight) {
        EXPECT_EQ(vertical->maximum(), 0)
            << "box " << ::testing::PrintToString(box->size()) << ", document "
            << ::testing::PrintToString(box->browser()->document()->size().toSize());
        EXPECT_FALSE(vertical->isVisible());
        expectButtonsInView(*box, "without scrolling");
    } else {
        // At the cap the page scrolls, and the buttons stay in view from its
        // start to its end.
        EXPECT_TRUE(vertical->isVisible());
        EXPECT_GT(vertical->maximum(), 0);
        expectButtonsInView(*box, "at the start");
        box->browser()->verticalScrollBar()->setValue(vertical->maximum());
        QApplication::processEvents();
        expectButtonsInView(*box, "at the end");
    }
    // Every word of the message is on the page, in its order, and its line
    // breaks break the page's lines.
    EXPECT_TRUE(DialogRig::pageText(*box).contains(withoutIndents(text))) << DialogRig::pageText(*box).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, FitToContentTest,
                         ::testing::Combine(::testing::ValuesIn(boxRows), ::testing::ValuesIn(textRows),
                                            ::testing::ValuesIn(fontRows)),
                         [](const ::testing::TestParamInfo<FitParam> &testInfo) {
                             return std::string(std::get<0>(testInfo.param).name) + "_"
                                 + std::get<1>(testInfo.param).name + "_" + std::get<2>(testInfo.param).name;
                         });

} // namespace

// The message and confirmation boxes are sized to their page: short and
// long texts, texts with line breaks and a path without blanks, in the
// application's font and a large one. CMakeLists.txt runs these tests
// once more with QT_SCALE_FACTOR=2.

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

struct TextRow {
    const char *name;
    std::function<QString()> text;
};

QString settingsNotSaved()
{
    return formatString(loadString(StringId::MsgSettingsNotSaved),
                        {QStringLiteral("/tmp/x.SQHNlp/cfg/Ondrel Software/ReRuza.conf"),
                         QStringLiteral("Permission denied")});
}

const TextRow textRows[] = {
    {"Short", [] { return loadString(StringId::MsgGuiReset); }},
    // Wraps to about four lines in the template's width.
    {"LongLine", [] { return settingsNotSaved().replace(QLatin1Char('\n'), QLatin1Char(' ')); }},
    {"LineBreaks", settingsNotSaved},
    // Seven lines, some of them long: higher than the cap on a small screen.
    {"ManyLines",
     [] {
         return loadString(StringId::MsgEchoHandleFailed) + QStringLiteral("\n\n")
             + formatString(loadString(StringId::MsgEchoSocketNotPermitted),
                            {QStringLiteral("Permission denied"), QStringLiteral("1 0"),
                             QStringLiteral("/usr/bin/reruza")});
     }},
    {"PathWithoutBlanks", [] { return QStringLiteral("/tmp/") + QStringLiteral("folder.of.results/").repeated(12); }},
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

// Every page button lies wholly inside the browser's viewport.
void expectButtonsInView(const CHTMLDialog &dialog)
{
    const QRect view = dialog.browser()->viewport()->rect();
    for (const QString &id : buttonIds(dialog)) {
        const QRect button = dialog.pageButton(id)->geometry();
        EXPECT_TRUE(button.isValid() && view.contains(button))
            << qPrintable(id) << " at " << ::testing::PrintToString(button) << " in "
            << ::testing::PrintToString(view) << ", box " << ::testing::PrintToString(dialog.size());
    }
}

TEST_P(FitToContentTest, TheWholePageShowsUnlessItIsHigherThanTheCap)
{
    const QString text = std::get<1>(GetParam()).text();
    const std::unique_ptr<CHTMLDialog> box = std::get<0>(GetParam()).make(text);
    DialogRig::show(*box);

    const QRect screen = box->screen()->availableGeometry();
    const int capHeight = screen.height() * 3 / 4;
    EXPECT_LE(box->width(), screen.width() * 3 / 4);
    EXPECT_LE(box->height(), capHeight);
    const QScrollBar *vertical = box->browser()->verticalScrollBar();
    EXPECT_EQ(box->browser()->horizontalScrollBar()->maximum(), 0);
    ASSERT_FALSE(buttonIds(*box).isEmpty());

    if (box->height() < capHeight) {
        EXPECT_EQ(vertical->maximum(), 0)
            << "box " << ::testing::PrintToString(box->size()) << ", document "
            << ::testing::PrintToString(box->browser()->document()->size().toSize());
        EXPECT_FALSE(vertical->isVisible());
        expectButtonsInView(*box);
    } else {
        // At the cap the page scrolls; its end brings the buttons into view.
        EXPECT_TRUE(vertical->isVisible());
        EXPECT_GT(vertical->maximum(), 0);
        box->browser()->verticalScrollBar()->setValue(vertical->maximum());
        QApplication::processEvents();
        expectButtonsInView(*box);
    }
    // Every word of the message is on the page, in its order.
    EXPECT_TRUE(DialogRig::pageText(*box).simplified().contains(text.simplified()))
        << DialogRig::pageText(*box).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Pages, FitToContentTest,
                         ::testing::Combine(::testing::ValuesIn(boxRows), ::testing::ValuesIn(textRows),
                                            ::testing::ValuesIn(fontRows)),
                         [](const ::testing::TestParamInfo<FitParam> &testInfo) {
                             return std::string(std::get<0>(testInfo.param).name) + "_"
                                 + std::get<1>(testInfo.param).name + "_" + std::get<2>(testInfo.param).name;
                         });

} // namespace

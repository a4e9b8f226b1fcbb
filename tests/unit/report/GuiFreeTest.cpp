#include "output/report/ReportCommandLine.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The report command line runs before any application object and without a
// display, so the report library must not bring a GUI library along. This
// program links the library and Qt Core alone, and looks at what is mapped.
TEST(GuiFreeTest, NoGuiLibraryIsLoadedWithTheReports)
{
    ASSERT_TRUE(asksForReport({QStringLiteral("reruza"), QStringLiteral("--report")}));
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray mapped = maps.readAll();
    ASSERT_TRUE(mapped.contains("libQt6Core")) << "the map does not name libraries";
    EXPECT_FALSE(mapped.contains("libQt6Gui"));
    EXPECT_FALSE(mapped.contains("libQt6Widgets"));
}

} // namespace

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// The Graph pane is a widget: a QApplication on the offscreen platform,
// which needs no display.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

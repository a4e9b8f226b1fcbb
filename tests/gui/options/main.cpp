#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// The option panes are widgets: a QApplication on the offscreen platform,
// which needs no display. Test mode keeps the user's settings out of reach.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include <QGuiApplication>

#include <gtest/gtest.h>

// QTextDocument needs a QGuiApplication for its fonts; the offscreen platform
// needs no display.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include <QCoreApplication>

#include <gtest/gtest.h>

// GoogleTest main with a Qt application object, so tests can run the
// event loop that workers report through.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

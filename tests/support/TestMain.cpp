// The GoogleTest main of every test program, built once per Qt application
// class (see HeadlessApp.h).

#include "tests/support/HeadlessApp.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    prepareHeadless();
#if defined(RERUZA_APP_WIDGETS)
    // The window's settings store (options, host history, layout, balloon-tip
    // switch) goes into a folder of this run; the folder outlives the
    // application object.
    QTemporaryDir settingsDir;
    if (!settingsDir.isValid())
        return 2;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
#endif
    HeadlessApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

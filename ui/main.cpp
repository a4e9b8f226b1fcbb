#include "res/StringIds.h"
#include "res/StringTable.h"
#include "ui/CMainFrame.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(loadString(StringId::CompanyName));
    QApplication::setApplicationName(loadString(StringId::AppTitle));

    CMainFrame frame;
    frame.show();
    frame.ReturnFocusToHostBox();
    return app.exec();
}

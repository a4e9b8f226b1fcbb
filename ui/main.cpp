#include "ui/CReRuzaApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    CReRuzaApp reruza;
    if (!reruza.InitInstance())
        return 1;
    return app.exec();
}

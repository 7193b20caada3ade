#include "app/interfacescale.h"
#include "app/mainwindow.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    InterfaceScale::prepareEnvironment();

    QApplication app(argc, argv);
    InterfaceScale::apply(app);
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/resources/icons/quorvel.icns")));

    MainWindow window;
    window.show();
    return app.exec();
}

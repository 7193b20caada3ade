#include "app/editorcommandline.h"
#include "app/interfacescale.h"
#include "app/mainwindow.h"
#include "document/recoverykeeper.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Help and version are printed without a display, as on a remote shell.
    if (EditorCommandLine::asksForText(arguments)) {
        QCoreApplication textOnly(argc, argv);
        EditorCommandLine().process(QCoreApplication::arguments());
        return 0;
    }

    InterfaceScale::prepareEnvironment();

    QApplication app(argc, argv);
    InterfaceScale::apply(app);
    // Wayland finds the window's desktop entry, and so its icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvel-entry-edit"));
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/resources/icons/quorvel.icns")));

    // After the application object, which takes its own options out.
    EditorCommandLine commandLine;
    commandLine.process(QCoreApplication::arguments());

    MainWindow window;
    window.keepRecoveryCopies(RecoveryKeeper::defaultFolder());
    window.show();
    // Over the shown window, before the file on the command line: the work
    // an ended editor left comes first.
    QMetaObject::invokeMethod(&window, &MainWindow::offerRecoveryCopies, Qt::QueuedConnection);
    commandLine.startIn(&window);
    return app.exec();
}

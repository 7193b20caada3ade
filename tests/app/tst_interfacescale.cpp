/*
 * Checks that a QT_SCALE_FACTOR from the environment is removed before the application object is
 * made, and that fonts are then enlarged by InterfaceScale::factor while the device pixel ratio
 * stays at 1.
 */
#include "app/interfacescale.h"

#include <QApplication>
#include <QTest>

// Runs its own application object: the scale is decided before one exists.
class TestInterfaceScale : public QObject
{
    Q_OBJECT

private slots:
    void userScaleIsOverriddenAndFontScaled();
};

void TestInterfaceScale::userScaleIsOverriddenAndFontScaled()
{
    qputenv("QT_SCALE_FACTOR", "2");
    InterfaceScale::prepareEnvironment();
    QVERIFY(!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"));

    // QApplication keeps references to argc and argv, so both have to outlive it.
    int argc = 1;
    char name[] = "tst_interfacescale";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // Read before apply() changes the font.
    const double normalPointSize = QApplication::font().pointSizeF();
    InterfaceScale::apply(app);

    QCOMPARE(qApp->devicePixelRatio(), 1.0);
    QCOMPARE(QApplication::font().pointSizeF(), normalPointSize * InterfaceScale::factor);
    QWidget widget;
    QCOMPARE(widget.font().pointSizeF(), normalPointSize * InterfaceScale::factor);
}

int main(int argc, char* argv[])
{
    TestInterfaceScale test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_interfacescale.moc"

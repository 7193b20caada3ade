#include "app/mainwindow.h"

#include "spectrum/spectrumwindow.h"
#include "tests/support/clipboardtext.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/isolatedsettings.h"
#include "tests/support/messageboxcatcher.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Text still being typed, with the cursor in its field, when the user saves,
// copies or closes: it reaches the file, the clipboard or the save prompt.
class TestPendingField : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveTakesTheFocusedField();
    void closeAsksForTheFocusedField();
    void copyTakesTheFocusedSpectrumField();

private:
    void typeInto(const QString& fieldName, const QString& text);
    QAction* action(const char* name) const
    {
        return window->findChild<QAction*>(QLatin1String(name));
    }

    const IsolatedSettings settings;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<MainWindow> window;
};

void TestPendingField::initTestCase()
{
    QVERIFY(settings.isValid());
}

void TestPendingField::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    window = std::make_unique<MainWindow>();
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestPendingField::cleanup()
{
    // Nothing left to prompt for when the window goes.
    window->updateWindowTitle(false);
    window.reset();
    folder.reset();
}

void TestPendingField::typeInto(const QString& fieldName, const QString& text)
{
    auto* field = window->findChild<QWidget*>(fieldName);
    QVERIFY(field);
    // A file dialog may have had the activation last.
    QApplication::setActiveWindow(window.get());
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, text);
}

void TestPendingField::saveTakesTheFocusedField()
{
    const QString path = folder->filePath(QStringLiteral("benzene.json"));
    {
        const FileDialogAnswerer answer(path);
        action("actionSaveSpecies")->trigger();
    }
    // Saved under its name now, Save asks nothing, so the field keeps the focus.
    typeInto(QStringLiteral("lineEditSpecies"), QStringLiteral("Benzene"));
    action("actionSaveSpecies")->trigger();

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject species =
        QJsonDocument::fromJson(file.readAll()).object().value("Species").toObject();
    QCOMPARE(species.value("Name").toString(), QStringLiteral("Benzene"));
    QVERIFY(!window->windowTitle().endsWith(QLatin1String(" *")));
}

void TestPendingField::closeAsksForTheFocusedField()
{
    typeInto(QStringLiteral("lineEditSpecies"), QStringLiteral("Benzene"));
    QVERIFY(!window->windowTitle().endsWith(QLatin1String(" *")));
    // The catcher answers the prompt with Cancel: the window stays open.
    const MessageBoxCatcher catcher;
    QVERIFY(!window->close());
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().text, QStringLiteral("The species has been modified."));
    QVERIFY(window->windowTitle().endsWith(QLatin1String(" *")));
}

void TestPendingField::copyTakesTheFocusedSpectrumField()
{
    action("actionNew")->trigger();
    auto* spectrum = window->findChild<SpectrumWindow*>();
    QVERIFY(spectrum);
    auto* title = spectrum->findChild<QWidget*>(QStringLiteral("lineEditTitle"));
    QVERIFY(title);
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("He I TPES"));
    action("actionCopy")->trigger();
    const QJsonObject copied = QJsonDocument::fromJson(ClipboardText::get().toUtf8()).object();
    QCOMPARE(copied.value("Title").toString(), QStringLiteral("He I TPES"));
}

QTEST_MAIN(TestPendingField)
#include "tst_pendingfield.moc"

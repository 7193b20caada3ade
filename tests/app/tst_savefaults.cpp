#include "app/mainwindow.h"
#include "tests/app/mainwindowdriver.h"

#include "spectrum/spectrumwindow.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/isolatedsettings.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const QString speciesWriter = QStringLiteral("species file");
const QString spectrumWriter = QStringLiteral("spectrum file");

// Far more than the small disk holds once indented.
QString manyPoints()
{
    QString points;
    for (int i = 0; i < 4000; ++i)
        points += QStringLiteral("%1 %2\n").arg(10 + i * 0.001, 0, 'f', 3).arg(i % 997);
    return points;
}

QJsonObject savedDocument(const QString& path)
{
    return QJsonDocument::fromJson(TestFiles::read(path)).object();
}
} // namespace

// Every document writer of the window under a save that cannot succeed: a
// full disk, a folder that is gone, a folder where the file should be, a
// file where its folder should be. The old file stays as it was, nothing is
// left behind, the user is told, the document stays marked, and the next
// save to a good place works.
class TestSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();

private:
    void trigger(const char* action) { MainWindowDriver::trigger(window.get(), action); }
    // Saves with the writer's action, the dialog (if any) answered with path.
    void save(const QString& writer, const QString& path);
    SpectrumWindow* spectrum() const;

    const IsolatedSettings settings;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<MainWindow> window;
};

void TestSaveFaults::initTestCase()
{
    QVERIFY(settings.isValid());
}

void TestSaveFaults::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    MainWindowDriver::editName(window.get(), QStringLiteral("Methane"));
    trigger("actionNew");
    spectrum()
        ->findChild<QPlainTextEdit*>(QStringLiteral("textEditSpect"))
        ->setPlainText(QStringLiteral("12.6 1\n12.7 2\n"));
}

void TestSaveFaults::cleanup()
{
    window.reset();
    folder.reset();
    QSettings(QStringLiteral("Oxtavia"), QStringLiteral("QUORVEL")).clear();
}

SpectrumWindow* TestSaveFaults::spectrum() const
{
    const QList<SpectrumWindow*> windows = MainWindowDriver::spectrumWindows(window.get());
    return windows.isEmpty() ? nullptr : windows.first();
}

void TestSaveFaults::save(const QString& writer, const QString& path)
{
    const FileDialogAnswerer answerer(path);
    trigger(writer == speciesWriter ? "actionSaveSpeciesAs" : "actionSaveSpectrumAs");
    QCOMPARE(answerer.dialogs().size(), 1);
}

void TestSaveFaults::failedSaveChangesNothing_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");

    const QString noSpace = QStringLiteral("Cannot write %1: No space left on device");
    for (const QString& writer : {speciesWriter, spectrumWriter}) {
        // The box of a file that cannot be opened is each writer's own.
        const QString cannotOpen = writer == speciesWriter
                                       ? QStringLiteral("Could not open file for writing.")
                                       : QStringLiteral("Could not open file for writing");
        const QByteArray name = writer.toLatin1();
        QTest::addRow("%s, disk full", name.constData()) << writer << "disk full" << noSpace;
        QTest::addRow("%s, folder missing", name.constData())
            << writer << "folder missing" << cannotOpen;
        QTest::addRow("%s, target is a folder", name.constData())
            << writer << "target is a folder" << cannotOpen;
        QTest::addRow("%s, parent is a file", name.constData())
            << writer << "parent is a file" << cannotOpen;
    }
}

void TestSaveFaults::failedSaveChangesNothing()
{
    QFETCH(QString, writer);
    QFETCH(QString, fault);
    QFETCH(QString, text);

    std::unique_ptr<SmallDisk> disk;
    QString oldPath = folder->filePath(QStringLiteral("CH4.json"));
    QString target;
    if (fault == "disk full") {
        disk = std::make_unique<SmallDisk>();
        if (!disk->problem().isEmpty())
            QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(disk->problem())));
        // The old file is the one overwritten.
        oldPath = target = QDir(disk->path()).filePath(QStringLiteral("CH4.json"));
    } else if (fault == "folder missing") {
        target = folder->filePath(QStringLiteral("gone/CH4.json"));
    } else if (fault == "target is a folder") {
        target = folder->filePath(QStringLiteral("folder.json"));
        QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("folder.json")));
        QVERIFY(TestFiles::write(folder->filePath(QStringLiteral("folder.json/inside")), "kept"));
    } else {
        QVERIFY(TestFiles::write(folder->filePath(QStringLiteral("plain")), "text"));
        target = folder->filePath(QStringLiteral("plain/CH4.json"));
    }

    {
        const MessageBoxCatcher catcher;
        save(writer, oldPath);
        QVERIFY(catcher.boxes().isEmpty());
    }
    const QByteArray old = TestFiles::read(oldPath);
    QVERIFY(!old.isEmpty());
    if (fault == "disk full") {
        MainWindowDriver::editName(window.get(), QString(70 * 1024, u'x'));
        spectrum()
            ->findChild<QPlainTextEdit*>(QStringLiteral("textEditSpect"))
            ->setPlainText(manyPoints());
    } else {
        MainWindowDriver::editName(window.get(), QStringLiteral("Methane, edited"));
    }
    const QMap<QString, QByteArray> filesBefore = TestFiles::tree(folder->path());
    const QMap<QString, QByteArray> diskBefore =
        disk ? TestFiles::tree(disk->path()) : QMap<QString, QByteArray>();

    {
        const MessageBoxCatcher catcher;
        save(writer, target);
        QCOMPARE(catcher.boxes().size(), 1);
        const MessageBoxCatcher::Box& box = catcher.boxes().first();
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.text, text.contains("%1") ? text.arg(target) : text);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.parent.data(), window.get());
    }
    QCOMPARE(TestFiles::read(oldPath), old);
    // No temporary file beside the old one or the target, and nothing made.
    QCOMPARE(TestFiles::tree(folder->path()), filesBefore);
    if (disk)
        QCOMPARE(TestFiles::tree(disk->path()), diskBefore);
    QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));

    const QString good = folder->filePath(QStringLiteral("good.json"));
    {
        const MessageBoxCatcher catcher;
        save(writer, good);
        QVERIFY(catcher.boxes().isEmpty());
    }
    const QJsonObject saved = savedDocument(good);
    if (writer == speciesWriter) {
        QCOMPARE(saved.value("Type").toString(), QStringLiteral("Species v1"));
        QCOMPARE(saved.value("Species").toObject().value("Name"),
                 QJsonValue(MainWindowDriver::nameShown(window.get())));
        QCOMPARE(window->windowTitle(), MainWindowDriver::title(QStringLiteral("good.json")));
    } else {
        QCOMPARE(saved.value("Type").toString(), QStringLiteral("Spectrum v1"));
        QCOMPARE(saved.value("E").toArray().size(), fault == "disk full" ? 4000 : 2);
        // A spectrum file is no save of the document.
        QVERIFY(window->windowTitle().endsWith(QStringLiteral(" *")));
    }
}

QTEST_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"

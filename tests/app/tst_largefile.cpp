#include "app/mainwindow.h"
#include "tests/app/hostilefiles.h"
#include "tests/app/mainwindowdriver.h"
#include "tests/app/progresswatcher.h"

#include "spectrum/spectrumwindow.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/isolatedsettings.h"
#include "tests/support/testfiles.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
using HostileFiles::speciesFile;
using HostileFiles::spectrumRecord;

const QString readingLabel = QStringLiteral("Reading %1...");
const QString spectraLabel = QStringLiteral("Opening the spectra...");

// About 200 MB: sixty spectra of 250,000 points.
constexpr int largeSpectrumCount = 60;
QByteArray largeSpeciesFile()
{
    const QByteArray record = spectrumRecord(250000);
    return speciesFile(R"({"Name":"Large"})", QList<QByteArray>(largeSpectrumCount, record));
}
} // namespace

// A species file of 200 MB through Open: it takes long enough to show the
// progress of reading it and of opening its spectra; it opens, or, when
// cancelled in either step, the document open before stays as it was, with
// its mark or without.
class TestLargeFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void largeFile_data();
    void largeFile();

private:
    void open(const QString& path);

    const IsolatedSettings settings;
    // The large file, made once.
    QTemporaryDir largeFolder;
    QString largePath;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<MainWindow> window;
};

void TestLargeFile::initTestCase()
{
    QVERIFY(settings.isValid());
    QVERIFY(largeFolder.isValid());
    largePath = largeFolder.filePath(QStringLiteral("large.json"));
    QVERIFY(TestFiles::write(largePath, largeSpeciesFile()));
    QVERIFY(QFileInfo(largePath).size() > 200 * 1000 * 1000);
}

void TestLargeFile::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestLargeFile::cleanup()
{
    window.reset();
    folder.reset();
    settings.clear();
}

void TestLargeFile::open(const QString& path)
{
    const FileDialogAnswerer answerer(path);
    MainWindowDriver::trigger(window.get(), "actionLoadSpecies");
    QCOMPARE(answerer.dialogs().size(), 1);
}

void TestLargeFile::largeFile_data()
{
    QTest::addColumn<QString>("cancelAt");
    QTest::addColumn<bool>("edited");

    QTest::newRow("opened") << QString() << true;
    for (const bool edited : {true, false}) {
        const char* document = edited ? "edited" : "unchanged";
        QTest::addRow("cancelled while reading, %s", document) << readingLabel << edited;
        QTest::addRow("cancelled while opening the spectra, %s", document)
            << spectraLabel << edited;
    }
}

void TestLargeFile::largeFile()
{
    QFETCH(QString, cancelAt);
    QFETCH(bool, edited);

    HostileFiles::openDocument(window.get(), folder->path(), edited);
    const QString& path = largePath;
    const QString cancelLabel = cancelAt.contains("%1") ? cancelAt.arg(path) : cancelAt;

    QStringList labels;
    {
        // Changes are dropped at the prompt, before the file is read.
        const ProgressWatcher watcher(cancelLabel);
        open(path);
        labels = watcher.labels();
        QVERIFY2(watcher.boxes().isEmpty(), qPrintable(watcher.boxes().join('\n')));
    }

    // Both the reading and the building of the spectra take long enough to
    // show their progress.
    QVERIFY2(labels.contains(readingLabel.arg(path)), qPrintable(labels.join('\n')));
    if (cancelAt.isEmpty()) {
        QVERIFY2(labels.contains(spectraLabel), qPrintable(labels.join('\n')));
        QCOMPARE(window->windowTitle(), MainWindowDriver::title(QStringLiteral("large.json")));
        QCOMPARE(MainWindowDriver::nameShown(window.get()), QStringLiteral("Large"));
        QCOMPARE(MainWindowDriver::spectrumWindows(window.get()).size(), largeSpectrumCount);
    } else {
        QCOMPARE(labels.last(), cancelLabel);
        HostileFiles::verifyDocumentKept(window.get(), edited);
    }
}

QTEST_MAIN(TestLargeFile)
#include "tst_largefile.moc"

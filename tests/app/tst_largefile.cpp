#include "app/mainwindow.h"
#include "tests/app/hostilefiles.h"
#include "tests/app/progresswatcher.h"
#include "tests/support/mainwindowdriver.h"

#include "spectrum/spectrumwindow.h"
#include "tests/support/clipboardtext.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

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
// its mark or without. A document of as many spectra as a document may hold
// opens whole, takes no more and closes whole.
class TestLargeFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void largeFile_data();
    void largeFile();
    void thousandSpectra();

private:
    void open(const QString& path);

    MainWindowFixture fixture;
    // The large file, made once.
    QTemporaryDir largeFolder;
    QString largePath;
};

void TestLargeFile::initTestCase()
{
    QVERIFY(largeFolder.isValid());
    largePath = largeFolder.filePath(QStringLiteral("large.json"));
    QVERIFY(TestFiles::write(largePath, largeSpeciesFile()));
    QVERIFY(QFileInfo(largePath).size() > 200 * 1000 * 1000);
}

void TestLargeFile::init()
{
    QVERIFY(fixture.start());
}

void TestLargeFile::cleanup()
{
    fixture.stop();
}

void TestLargeFile::open(const QString& path)
{
    const FileDialogAnswerer answerer(path);
    fixture.trigger("actionLoadSpecies");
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

    HostileFiles::openDocument(fixture.window(), fixture.folderPath(), edited);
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
        QCOMPARE(fixture.window()->windowTitle(),
                 MainWindowDriver::title(QStringLiteral("large.json")));
        QCOMPARE(fixture.nameShown(), QStringLiteral("Large"));
        QCOMPARE(fixture.spectrumWindows().size(), largeSpectrumCount);
    } else {
        QCOMPARE(labels.last(), cancelLabel);
        HostileFiles::verifyDocumentKept(fixture.window(), edited);
    }
}

// One document of 1,000 spectra serves every step, as opening it takes a while.
void TestLargeFile::thousandSpectra()
{
    QList<QByteArray> records;
    QStringList keys;
    for (int number = 1; number <= 1000; ++number) {
        records.append(R"({"Title":"Band )" + QByteArray::number(number) +
                       R"(","SpectType":2,"E":[9],"I":[1]})");
        keys.append(QStringLiteral("Dataset%1").arg(number));
    }
    // The spectra come in the order of their numbers.
    QStringList titles;
    for (const QString& key : std::as_const(keys))
        titles.append(QStringLiteral("Band ") + key.mid(7));
    const QString path = fixture.filePath(QStringLiteral("many.json"));
    QVERIFY(TestFiles::write(path, speciesFile(R"({"Name":"Many"})", records)));
    {
        // The save prompt, where the test before left changes.
        const bool modified = fixture.window()->windowTitle().endsWith(QStringLiteral(" *"));
        const MessageBoxCatcher catcher(QMessageBox::Discard);
        open(path);
        QCOMPARE(catcher.boxes().size(), modified ? 1 : 0);
    }

    const QString opened = MainWindowDriver::title(QStringLiteral("many.json"));
    QCOMPARE(fixture.window()->windowTitle(), opened);
    QStringList spectrumTitles;
    const QList<SpectrumWindow*> spectra = fixture.spectrumWindows();
    for (const SpectrumWindow* spectrum : spectra)
        spectrumTitles.append(spectrum->toJson().value("Title").toString());
    QCOMPARE(spectrumTitles, titles);
    auto* area = fixture.window()->findChild<QMdiArea*>();
    const auto* tabs = area->findChild<QTabBar*>();
    QVERIFY(tabs);
    QStringList tabTexts;
    for (int tab = 0; tab < tabs->count(); ++tab)
        tabTexts.append(tabs->tabText(tab));
    QCOMPARE(tabTexts, titles);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(area->activeSubWindow()->widget(), spectra.first());
    QVERIFY(area->activeSubWindow()->isMaximized());

    // Each way to one more spectrum, with a spectrum file to open and one on
    // the clipboard, refuses it before anything else.
    const QString spectrumPath = fixture.filePath(QStringLiteral("one.json"));
    QVERIFY(
        TestFiles::write(spectrumPath, R"({"Type":"Spectrum v1","Title":"One","E":[9],"I":[1]})"));
    ClipboardText::set(QStringLiteral(R"({"Type":"Spectrum v1","Title":"Two","E":[9],"I":[1]})"));
    for (const char* action : {"actionNew", "actionLoadSpectrum", "actionPaste"}) {
        const FileDialogAnswerer answerer(spectrumPath);
        const MessageBoxCatcher catcher;
        fixture.trigger(action);
        QVERIFY2(answerer.dialogs().isEmpty(), action);
        QCOMPARE(catcher.boxes().size(), 1);
        const MessageBoxCatcher::Box& box = catcher.boxes().first();
        QCOMPARE(box.title, QStringLiteral("Too Many Spectra"));
        QCOMPARE(box.text, QStringLiteral("The document already holds 1,000 spectra, as many as a "
                                          "document may hold."));
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.parent.data(), fixture.window());
        QCOMPARE(fixture.spectrumWindows().size(), 1000);
        QCOMPARE(fixture.window()->windowTitle(), opened);
    }

    fixture.trigger("actionClean");
    QVERIFY(fixture.spectrumWindows().isEmpty());
    QVERIFY(fixture.window()->findChildren<SpectrumWindow*>().isEmpty());
    QCOMPARE(area->findChild<QTabBar*>()->count(), 0);
    // The area takes a spectrum as before: its one tab, in front.
    fixture.trigger("actionNew");
    QCOMPARE(fixture.spectrumWindows().size(), 1);
    QCOMPARE(area->findChild<QTabBar*>()->count(), 1);
    QVERIFY(area->activeSubWindow()->isMaximized());
}

QTEST_MAIN(TestLargeFile)
#include "tst_largefile.moc"

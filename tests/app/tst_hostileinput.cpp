#include "app/mainwindow.h"
#include "tests/app/hostilefiles.h"
#include "tests/app/mainwindowdriver.h"

#include "species/speciesmodel.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/isolatedsettings.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
using HostileFiles::speciesFile;
using HostileFiles::spectrumRecord;

const QString tooLarge = QStringLiteral("Spectrum Too Large");
const QString invalid = QStringLiteral("Invalid Species File");

} // namespace

// Hostile files on the way a user opens them, with Open or by stepping
// through a folder: each is opened or refused with a box that says why,
// never a crash, and the document open before stays as it was when the
// file is refused. The files are made here, at run time.
class TestHostileInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hostileFile_data();
    void hostileFile();
    void hostileFileOpens_data();
    void hostileFileOpens();
    void hostileFolder_data();
    void hostileFolder();

private:
    void trigger(const char* action) { MainWindowDriver::trigger(window.get(), action); }
    void open(const QString& path);
    SpeciesModel* model() const { return window->findChild<SpeciesModel*>(); }

    const IsolatedSettings settings;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<MainWindow> window;
};

void TestHostileInput::initTestCase()
{
    QVERIFY(settings.isValid());
}

void TestHostileInput::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    HostileFiles::openEditedDocument(window.get(), folder->path());
}

void TestHostileInput::cleanup()
{
    window.reset();
    folder.reset();
    settings.clear();
}

void TestHostileInput::open(const QString& path)
{
    const FileDialogAnswerer answerer(path);
    trigger("actionLoadSpecies");
    QCOMPARE(answerer.dialogs().size(), 1);
}

void TestHostileInput::hostileFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString notValid = QStringLiteral("The file %1 is not a valid species file.");
    QTest::newRow("spectrum of 10 million lines")
        << speciesFile(R"({"Name":"Long"})", {spectrumRecord(10 * 1000 * 1000)}) << tooLarge
        << "A spectrum of this file has 10,000,000 points; the editor opens spectra of up to "
           "5,000,000 points.";
    QTest::newRow("earlier form beyond the limit")
        << speciesFile("{}", {"{\"Spectrum\":[" +
                              QByteArray("{\"E\":1,\"I\":2},").repeated(5000000) + "{}]}"})
        << tooLarge
        << "A spectrum of this file has 5,000,001 points; the editor opens spectra of up to "
           "5,000,000 points.";
    QTest::newRow("1,001 spectra")
        << speciesFile(R"({"Name":"Many"})", QList<QByteArray>(1001, spectrumRecord(1)))
        << QStringLiteral("Too Many Spectra")
        << "This file has 1,001 spectra; the editor opens documents of up to 1,000 spectra.";
    QTest::newRow("JSON nested 10,000 deep")
        << speciesFile("{\"Name\":" + QByteArray(10000, '[') + QByteArray(10000, ']') + "}")
        << invalid << notValid;
    QTest::newRow("not UTF-8") << speciesFile("{\"Name\":\"Caf\xe9\"}") << invalid << notValid;
    static const char utf16[] = "\xff\xfe{\0\"\0T\0y\0p\0e\0\"\0:\0\"\0S\0}\0";
    QTest::newRow("UTF-16") << QByteArray(utf16, sizeof utf16 - 1) << invalid << notValid;
}

void TestHostileInput::hostileFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, title);
    QFETCH(QString, text);

    const QString path = folder->filePath(QStringLiteral("hostile.json"));
    QVERIFY(TestFiles::write(path, bytes));
    {
        const MessageBoxCatcher catcher(QMessageBox::Discard);
        open(path);
        QCOMPARE(catcher.boxes().size(), 2);
        const MessageBoxCatcher::Box& box = catcher.boxes().last();
        QCOMPARE(box.title, title);
        QCOMPARE(box.text, text.contains("%1") ? text.arg(path) : text);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.parent.data(), window.get());
    }
    HostileFiles::verifyEditedDocumentKept(window.get());
}

void TestHostileInput::hostileFileOpens_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("spectra");

    const QByteArray fiftyMegabytes(50 * 1000 * 1000, '!');
    QTest::newRow("picture of 50 MB, not Base64")
        << speciesFile("{\"Name\":\"P\",\"StructuralFormula\":\"" + fiftyMegabytes + "\"}") << "P"
        << 0;
    QTest::newRow("picture of 50 MB, Base64 but not an image")
        << speciesFile("{\"Name\":\"Q\",\"StructuralFormula\":\"" +
                       QByteArray(fiftyMegabytes.size(), 'Q') + "\"}")
        << "Q" << 0;
    // The readers take a value of the wrong type as the default of the
    // right one.
    QTest::newRow("every value of the wrong type")
        << speciesFile(R"({"Name":1,"Aliases":[],"Mass":"heavy","CAS":{},"StructuralFormula":7})",
                       {R"({"Title":[1],"SpectType":"2","LineSpectrum":"yes","E":"1,2","I":{}})",
                        R"({"Spectrum":{"E":1},"T":null})", "3", "[]"})
        << "" << 4;
}

void TestHostileInput::hostileFileOpens()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(int, spectra);

    const QString path = folder->filePath(QStringLiteral("hostile.json"));
    QVERIFY(TestFiles::write(path, bytes));
    {
        const MessageBoxCatcher catcher(QMessageBox::Discard);
        open(path);
        QCOMPARE(catcher.boxes().size(), 1);
    }
    QCOMPARE(window->windowTitle(), MainWindowDriver::title(QStringLiteral("hostile.json")));
    QCOMPARE(MainWindowDriver::nameShown(window.get()), name);
    QVERIFY(model()->getImage().isNull());
    const QList<SpectrumWindow*> windows = MainWindowDriver::spectrumWindows(window.get());
    QCOMPARE(windows.size(), spectra);
    for (const SpectrumWindow* spectrum : windows)
        QVERIFY(spectrum->toJson().value("E").toArray().isEmpty());
}

void TestHostileInput::hostileFolder_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("symbolic link loops") << "symbolic link loops";
    QTest::newRow("20,000 files") << "20,000 files";
}

void TestHostileInput::hostileFolder()
{
    QFETCH(QString, kind);

    QDir steps(folder->path());
    QVERIFY(steps.mkdir(QStringLiteral("steps")));
    QVERIFY(steps.cd(QStringLiteral("steps")));
    QVERIFY(TestFiles::write(steps.filePath("a.json"), speciesFile(R"({"Name":"A"})")));
    QVERIFY(TestFiles::write(steps.filePath("z.json"), speciesFile(R"({"Name":"Z"})")));
    if (kind == "symbolic link loops") {
        // A link to itself, two links to each other, and a folder link
        // back to the folder, all named as species files.
        QVERIFY(QFile::link(QStringLiteral("self.json"), steps.filePath("self.json")));
        QVERIFY(QFile::link(QStringLiteral("m.json"), steps.filePath("l.json")));
        QVERIFY(QFile::link(QStringLiteral("l.json"), steps.filePath("m.json")));
        QVERIFY(QFile::link(QStringLiteral("."), steps.filePath("n.json")));
    } else {
        // Everything between a and z is JSON but no species file.
        for (int i = 0; i < 19998; ++i) {
            QFile file(steps.filePath(QStringLiteral("n%1.json").arg(i, 5, 10, QLatin1Char('0'))));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write("{}"), 2);
        }
        QCOMPARE(steps.entryList(QDir::Files).size(), 20000);
    }

    {
        const MessageBoxCatcher catcher(QMessageBox::Discard);
        QVERIFY(window->loadSpeciesFile(steps.filePath("a.json")));
        QCOMPARE(catcher.boxes().size(), 1);
    }
    for (const char* expected : {"z.json", "a.json", "z.json"}) {
        const MessageBoxCatcher catcher;
        trigger(qstrcmp(expected, "a.json") == 0 ? "actionNextFile" : "actionPreviousFile");
        QVERIFY(catcher.boxes().isEmpty());
        QCOMPARE(window->windowTitle(), MainWindowDriver::title(QString::fromLatin1(expected)));
    }
}

QTEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"

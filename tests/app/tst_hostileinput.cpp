#include "app/mainwindow.h"
#include "tests/app/hostilefiles.h"
#include "tests/support/mainwindowdriver.h"

#include "species/speciesmodel.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/clipboardtext.h"
#include "tests/support/completespecies.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {
using HostileFiles::speciesFile;
using HostileFiles::spectrumRecord;

const QString tooLarge = QStringLiteral("Spectrum Too Large");
const QString invalid = QStringLiteral("Invalid Species File");

// The number is passed as the box shows it, commas included, such as "5,000,001".
QString tooLargeText(const char* points)
{
    return QStringLiteral("A spectrum has %1 points; the editor takes spectra of up to 5,000,000 "
                          "points.")
        .arg(QLatin1String(points));
}

// A spectrum file, as Spectrum > Save as writes one, of pointCount points.
QByteArray spectrumFile(qsizetype pointCount)
{
    // mid(1) drops the opening brace of the record, as the text put before it brings its own along
    // with the Type key.
    return R"({"Type":"Spectrum v1",)" + spectrumRecord(pointCount).mid(1);
}

// 1,048,576, counted in the 16-bit units of a QString and not in bytes.
constexpr qsizetype longestText = 1 << 20;
const QString textTooLarge = QStringLiteral("Text Too Large");

// The refusal of a text one character beyond the limit; field is "The field
// Name of this file".
QString textBeyondLimit(const QString& field)
{
    // The counts are fixed, so this fits only a text that is counted as longestText + 1
    // characters.
    return field + QStringLiteral(" holds 1.0 MB of text (1,048,577 characters); the editor takes "
                                  "texts of up to 1 MB (1,048,576 characters).");
}

// A spectrum record whose two arrays hold these many numbers.
QByteArray unequalRecord(qsizetype energies, qsizetype intensities)
{
    // The last number is written apart, so that no comma is left before the bracket: a count of 3
    // gives "1," twice and then "1]", which is [1,1,1]. The count has to be at least 1, as 0 would
    // still give [1].
    const auto numbers = [](qsizetype count) {
        return '[' + QByteArray("1,").repeated(count - 1) + "1]";
    };
    return "{\"E\":" + numbers(energies) + ",\"I\":" + numbers(intensities) + '}';
}

} // namespace

// Hostile files on the way a user opens them, with Open, by stepping
// through a folder, with Spectrum > Open or by pasting a spectrum: each is
// opened or refused with a box that says why, never a crash, and the
// document open before stays as it was when the file is refused. The files
// are made here, at run time.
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
    void spectrumLimitOnEveryWayIn_data();
    void spectrumLimitOnEveryWayIn();
    void textLimit_data();
    void textLimit();
    void textLimitOnEveryWayIn_data();
    void textLimitOnEveryWayIn();

private:
    void open(const QString& path);
    SpeciesModel* model() const { return fixture.window()->findChild<SpeciesModel*>(); }

    MainWindowFixture fixture;
    // Spectrum files at and above the limit, made once: each is about 90 MB.
    QTemporaryDir spectrumFiles;
};

void TestHostileInput::initTestCase()
{
    QVERIFY(spectrumFiles.isValid());
    for (const qsizetype points : {5000000, 5000001}) {
        QVERIFY(TestFiles::write(spectrumFiles.filePath(QString::number(points) + ".json"),
                                 spectrumFile(points)));
    }
}

void TestHostileInput::init()
{
    QVERIFY(fixture.start());

    HostileFiles::openDocument(fixture.window(), fixture.folderPath(), true);
}

void TestHostileInput::cleanup()
{
    fixture.stop();
}

void TestHostileInput::open(const QString& path)
{
    const FileDialogAnswerer answerer(path);
    fixture.trigger("actionLoadSpecies");
    QCOMPARE(answerer.dialogs().size(), 1);
}

void TestHostileInput::hostileFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // When not empty, the kind of TestFiles::makeUnread made in its place.
    QTest::addColumn<QString>("unread");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // The %1 stays in the text for the path, which is known only when hostileFile() runs and fills
    // it in.
    const auto notValid = [](const char* reason) {
        return QStringLiteral("The file %1 is not a valid species file.\nit is not JSON (") +
               QLatin1String(reason) + ')';
    };
    QTest::newRow("spectrum of 10 million lines")
        << speciesFile(R"({"Name":"Long"})", {spectrumRecord(10 * 1000 * 1000)}) << QString()
        << tooLarge << tooLargeText("10,000,000");
    // The list closes with an empty object, which avoids a trailing comma and counts as a point:
    // 5,000,000 + 1 = 5,000,001.
    QTest::newRow("earlier form beyond the limit")
        << speciesFile("{}", {"{\"Spectrum\":[" +
                              QByteArray("{\"E\":1,\"I\":2},").repeated(5000000) + "{}]}"})
        << QString() << tooLarge << tooLargeText("5,000,001");
    // One spectrum above the limit, each of a single point, so that the number of spectra alone is
    // the reason for the refusal.
    QTest::newRow("1,001 spectra")
        << speciesFile(R"({"Name":"Many"})", QList<QByteArray>(1001, spectrumRecord(1)))
        << QString() << QStringLiteral("Too Many Spectra")
        << "This file has 1,001 spectra; the editor opens documents of up to 1,000 spectra.";
    // The brackets are balanced, so only the depth is at fault. The offset also counts what
    // speciesFile() writes before this object, so a change there moves it, here and in the next
    // row.
    QTest::newRow("JSON nested 10,000 deep")
        << speciesFile("{\"Name\":" + QByteArray(10000, '[') + QByteArray(10000, ']') + "}")
        << QString() << invalid << notValid("too deeply nested document at offset 1062");
    // In UTF-8 the byte e9 begins a sequence of three bytes, but a quotation mark follows it.
    QTest::newRow("not UTF-8") << speciesFile("{\"Name\":\"Caf\xe9\"}") << QString() << invalid
                               << notValid("invalid UTF8 string at offset 43");
    static const char utf16[] = "\xff\xfe{\0\"\0T\0y\0p\0e\0\"\0:\0\"\0S\0}\0";
    // The length is passed because the data holds NUL bytes: without it the QByteArray would end
    // after three bytes. The 1 taken off is the NUL that ends every string literal.
    QTest::newRow("UTF-16") << QByteArray(utf16, sizeof utf16 - 1) << QString() << invalid
                            << notValid("illegal value at offset 1");
    // Refused before a byte is read: none of them would end, or fit.
    for (const QString& kind : TestFiles::unreadKinds()) {
        // One kind is refused for its size, under a title of its own, the others for not being
        // regular files. These rows leave the bytes empty, and hostileFile() makes the file from
        // its kind.
        if (kind == QLatin1String("above 2 GB"))
            QTest::addRow("%s", qPrintable(kind))
                << QByteArray() << kind << "File Too Large"
                << "The file %1 is larger than the editor opens: it has 2,000,000,001 bytes, and "
                   "the editor opens files of up to 2,000,000,000 bytes (2 GB).";
        else
            QTest::addRow("%s", qPrintable(kind))
                << QByteArray() << kind << invalid
                << "The file %1 is not a valid species file.\nit is not a regular file";
    }
}

void TestHostileInput::hostileFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, unread);
    QFETCH(QString, title);
    QFETCH(QString, text);

    const QString path = fixture.filePath(QStringLiteral("hostile.json"));
    QVERIFY(unread.isEmpty() ? TestFiles::write(path, bytes) : TestFiles::makeUnread(path, unread));
    {
        const MessageBoxCatcher catcher(QMessageBox::Discard);
        open(path);
        QCOMPARE(catcher.boxes().size(), 2);
        const MessageBoxCatcher::Box& box = catcher.boxes().last();
        QCOMPARE(box.title, title);
        QCOMPARE(box.text, text.contains("%1") ? text.arg(path) : text);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.parent.data(), fixture.window());
    }
    HostileFiles::verifyDocumentKept(fixture.window(), true);
}

void TestHostileInput::hostileFileOpens_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("spectra");

    // The exclamation mark is outside the Base64 alphabet.
    const QByteArray fiftyMegabytes(50 * 1000 * 1000, '!');
    QTest::newRow("picture of 50 MB, not Base64")
        << speciesFile("{\"Name\":\"P\",\"StructuralFormula\":\"" + fiftyMegabytes + "\"}") << "P"
        << 0;
    // Q is in the Base64 alphabet and 50,000,000 is a multiple of 4, so the text decodes in full,
    // to 37,500,000 bytes that are no image.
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
    // Arrays of different lengths give no points, however long they are.
    QTest::newRow("energies beyond the limit, three intensities")
        << speciesFile(R"({"Name":"U"})", {unequalRecord(5000001, 3)}) << "U" << 1;
    // Each array alone is over 5,000,000, yet the file has to open with an empty spectrum: the
    // limit must not be applied to arrays that give no points.
    QTest::newRow("both arrays beyond the limit, of different lengths")
        << speciesFile(R"({"Name":"V"})", {unequalRecord(5000002, 5000001)}) << "V" << 1;
}

void TestHostileInput::hostileFileOpens()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(int, spectra);

    const QString path = fixture.filePath(QStringLiteral("hostile.json"));
    QVERIFY(TestFiles::write(path, bytes));
    {
        const MessageBoxCatcher catcher(QMessageBox::Discard);
        open(path);
        QCOMPARE(catcher.boxes().size(), 1);
    }
    QCOMPARE(fixture.window()->windowTitle(),
             MainWindowDriver::title(QStringLiteral("hostile.json")));
    QCOMPARE(fixture.nameShown(), name);
    QVERIFY(model()->getImage().isNull());
    const QList<SpectrumWindow*> windows = fixture.spectrumWindows();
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

    QDir steps(fixture.folderPath());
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
        QVERIFY(fixture.window()->loadSpeciesFile(steps.filePath("a.json")));
        QCOMPARE(catcher.boxes().size(), 1);
    }
    for (const char* expected : {"z.json", "a.json", "z.json"}) {
        const MessageBoxCatcher catcher;
        fixture.trigger(qstrcmp(expected, "a.json") == 0 ? "actionNextFile" : "actionPreviousFile");
        QVERIFY(catcher.boxes().isEmpty());
        QCOMPARE(fixture.window()->windowTitle(),
                 MainWindowDriver::title(QString::fromLatin1(expected)));
    }
}

// Spectrum > Open and Paste take what species Open takes, and refuse what
// it refuses, with the same box.
void TestHostileInput::spectrumLimitOnEveryWayIn_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("taken");

    for (const char* action : {"actionLoadSpectrum", "actionPaste"}) {
        QTest::addRow("%s, at the limit", action) << action << 5000000 << true;
        QTest::addRow("%s, one point beyond", action) << action << 5000001 << false;
    }
}

void TestHostileInput::spectrumLimitOnEveryWayIn()
{
    QFETCH(QString, action);
    QFETCH(int, points);
    QFETCH(bool, taken);

    // Saved, so that a change would show in the title.
    fixture.trigger("actionSaveSpecies");
    const QString unmarked = MainWindowDriver::title(QStringLiteral("CH4.json"));
    QCOMPARE(fixture.window()->windowTitle(), unmarked);
    const QString path = spectrumFiles.filePath(QString::number(points) + ".json");
    {
        const MessageBoxCatcher catcher;
        if (action == "actionPaste") {
            ClipboardText::set(QString::fromUtf8(TestFiles::read(path)));
            fixture.trigger("actionPaste");
            ClipboardText::set(QString());
        } else {
            const FileDialogAnswerer answerer(path);
            fixture.trigger("actionLoadSpectrum");
            QCOMPARE(answerer.dialogs().size(), 1);
        }
        if (taken) {
            QVERIFY(catcher.boxes().isEmpty());
        } else {
            QCOMPARE(catcher.boxes().size(), 1);
            const MessageBoxCatcher::Box& box = catcher.boxes().first();
            QCOMPARE(box.title, tooLarge);
            QCOMPARE(box.text, tooLargeText("5,000,001"));
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.parent.data(), fixture.window());
        }
    }

    const QList<SpectrumWindow*> windows = fixture.spectrumWindows();
    QCOMPARE(windows.size(), taken ? 2 : 1);
    QCOMPARE(fixture.window()->windowTitle(), taken ? unmarked + " *" : unmarked);
    if (taken)
        QCOMPARE(windows.last()->toJson().value("E").toArray().size(), points);
}

// A text of a species file longer than a field holds is refused with a box
// naming its field, whichever it is; one at the limit opens and is saved as
// it was.
void TestHostileInput::textLimit_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");

    for (const QString& path : CompleteSpecies::textPaths()) {
        const QStringList keys = path.split(u'/');
        // "Species/Name" gives "The field Name of this file", and "Dataset1/FurtherComments" gives
        // "The field FurtherComments of Dataset1 in this file".
        const QString field =
            keys.first() == "Species"
                ? QStringLiteral("The field %1 of this file").arg(keys.last())
                : QStringLiteral("The field %1 of %2 in this file").arg(keys.last(), keys.first());
        QTest::addRow("%s, one character beyond", qPrintable(path))
            << path << CompleteSpecies::words(longestText + 1) << textBeyondLimit(field);
    }
    // The line feed counts as four characters here: 1,048,573 + 4 = 1,048,577, one beyond the
    // limit, although the text itself has only 1,048,574.
    QTest::newRow("Species/Aliases, line feeds taking it beyond")
        << "Species/Aliases" << CompleteSpecies::words(longestText - 3) + "\n"
        << textBeyondLimit("The field Aliases of this file");
    // An empty refusal tells textLimit() that the file has to open.
    QTest::newRow("Species/Name, at the limit")
        << "Species/Name" << CompleteSpecies::words(longestText) << QString();
    // Counted in characters: this is 2 MB of UTF-8.
    QTest::newRow("Species/Name, two-byte characters at the limit")
        << "Species/Name" << QString(longestText, u'\u00e9') << QString();
    QTest::newRow("Dataset1/FurtherComments, at the limit")
        << "Dataset1/FurtherComments" << CompleteSpecies::words(longestText) << QString();
}

void TestHostileInput::textLimit()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, refusal);

    const QString file = fixture.filePath(QStringLiteral("long.json"));
    QVERIFY(TestFiles::write(
        file,
        QJsonDocument(CompleteSpecies::changed(CompleteSpecies::document(), path, text)).toJson()));
    {
        const MessageBoxCatcher catcher(QMessageBox::Discard);
        open(file);
        QCOMPARE(catcher.boxes().size(), refusal.isEmpty() ? 1 : 2);
        if (!refusal.isEmpty()) {
            const MessageBoxCatcher::Box& box = catcher.boxes().last();
            QCOMPARE(box.title, textTooLarge);
            QCOMPARE(box.text, refusal);
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.parent.data(), fixture.window());
        }
    }
    if (!refusal.isEmpty()) {
        HostileFiles::verifyDocumentKept(fixture.window(), true);
        return;
    }
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(QStringLiteral("long.json")));
    fixture.trigger("actionSaveSpecies");
    const QStringList keys = path.split(u'/');
    const QJsonObject saved = QJsonDocument::fromJson(TestFiles::read(file)).object();
    QCOMPARE(saved.value(keys.first()).toObject().value(keys.last()).toString(), text);
}

// Spectrum > Open and Paste refuse a text that Open refuses, naming where
// it comes from.
void TestHostileInput::textLimitOnEveryWayIn_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("Spectrum > Open, at the limit")
        << "actionLoadSpectrum" << longestText << QString();
    QTest::newRow("Spectrum > Open, one character beyond")
        << "actionLoadSpectrum" << longestText + 1
        << textBeyondLimit("The field FurtherComments of this spectrum file");
    QTest::newRow("Paste, at the limit") << "actionPaste" << longestText << QString();
    QTest::newRow("Paste, one character beyond")
        << "actionPaste" << longestText + 1
        << textBeyondLimit("The field FurtherComments of the spectrum on the clipboard");
}

void TestHostileInput::textLimitOnEveryWayIn()
{
    QFETCH(QString, action);
    QFETCH(qsizetype, length);
    QFETCH(QString, refusal);

    QJsonObject record = CompleteSpecies::experiment();
    record.insert("FurtherComments", CompleteSpecies::words(length));
    record.insert("Type", "Spectrum v1");
    const QByteArray bytes = QJsonDocument(record).toJson(QJsonDocument::Compact);
    {
        const MessageBoxCatcher catcher;
        if (action == "actionPaste") {
            ClipboardText::set(QString::fromUtf8(bytes));
            fixture.trigger("actionPaste");
            ClipboardText::set(QString());
        } else {
            const QString path = fixture.filePath(QStringLiteral("spectrum.json"));
            QVERIFY(TestFiles::write(path, bytes));
            const FileDialogAnswerer answerer(path);
            fixture.trigger("actionLoadSpectrum");
            QCOMPARE(answerer.dialogs().size(), 1);
        }
        QCOMPARE(catcher.boxes().size(), refusal.isEmpty() ? 0 : 1);
        if (!refusal.isEmpty()) {
            QCOMPARE(catcher.boxes().first().title, textTooLarge);
            QCOMPARE(catcher.boxes().first().text, refusal);
        }
    }
    const QList<SpectrumWindow*> windows = fixture.spectrumWindows();
    QCOMPARE(windows.size(), refusal.isEmpty() ? 2 : 1);
    if (refusal.isEmpty())
        QCOMPARE(windows.last()->toJson().value("FurtherComments").toString().size(), length);
}

QTEST_MAIN(TestHostileInput)
#include "tst_hostileinput.moc"

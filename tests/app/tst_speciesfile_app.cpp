#include "app/mainwindow.h"

#include "species/speciesmodel.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/clipboardtext.h"
#include "tests/support/completespecies.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/picturefiles.h"
#include "tests/support/testfiles.h"
#include "widgets/cleantextedit.h"

#include <QAction>
#include <QBuffer>
#include <QDockWidget>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

namespace {
// The path also decides whether the Python check takes place: roundTrip() is skipped without the
// interpreter, while reader() leaves out just its last check.
const QString python = QStringLiteral("/usr/bin/python3");

// Why Python's json module, a reader nobody here wrote, refuses the file;
// empty when it reads it.
QString pythonRefusal(const QString& path)
{
    QProcess process;
    // With -c the path arrives as sys.argv[1], and as no shell is involved it needs no quoting.
    // Opening in binary mode leaves it to the json module to detect the encoding.
    process.start(python,
                  {QStringLiteral("-c"),
                   QStringLiteral("import json,sys; json.load(open(sys.argv[1], 'rb'))"), path});
    // False stands for a process that never started as well as for one still running after 60
    // seconds; errorString() tells them apart.
    if (!process.waitForFinished(60000))
        return QStringLiteral("python3 did not finish: %1").arg(process.errorString());
    // An exit code means something only after a normal exit. Malformed JSON raises an exception in
    // Python, which ends with code 1 and the traceback on standard error, and that text then
    // appears in the failed comparison.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromUtf8(process.readAllStandardError());
    return QString();
}

// The buffer writes directly into the byte array, so the encoded picture is complete once save()
// returns. The format name is the one QImage knows, such as "PNG" or "JPG".
QString base64Of(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QString::fromLatin1(bytes.toBase64());
}

// A picture with colours and transparency, which a lossless format keeps.
QImage structurePicture()
{
    // At 48 by 32 pixels the largest channel values are 47 * 5 = 235 and 31 * 7 = 217, so none
    // leaves the range up to 255. Columns 0 to 3 are fully transparent, and this format still
    // keeps the colour stored beneath.
    QImage image(48, 32, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 5, y * 7, 200, x < 4 ? 0 : 255));
    }
    return image;
}

// The "Species" object the writer gives for a record holding only these
// values: every text key, Mass as a number, no picture.
QJsonObject savedSpecies(const QJsonObject& values)
{
    QJsonObject species{{"Name", ""},  {"Aliases", ""},     {"Mass", 0},        {"Formula", ""},
                        {"InChI", ""}, {"CAS", ""},         {"PubChem", ""},    {"AIE", ""},
                        {"VIE", ""},   {"AIE_Comment", ""}, {"VIE_Comment", ""}};
    // insert() replaces a key that exists and adds one that does not: {"Mass", 16.043} overwrites
    // the 0, while {"Charge", 1} becomes a twelfth member.
    for (auto it = values.begin(); it != values.end(); ++it)
        species.insert(it.key(), it.value());
    return species;
}

// The energies and intensities are the same for each spectrum, so the title alone tells which one
// a window or a saved record holds.
QJsonObject spectrum(const QString& title)
{
    return QJsonObject{{"Title", title}, {"E", QJsonArray{12.5, 12.6}}, {"I", QJsonArray{1, 2}}};
}
} // namespace

// Species files through the window's Open and Save: what a file holds shows
// in the form and the spectrum windows, and what is shown is written back.
class TestSpeciesFileApp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void reader_data();
    void reader();
    void picture_data();
    void picture();
    void firstSpectrumOfTheFileIsActive();
    void unreadKeysAreWrittenBack_data();
    void unreadKeysAreWrittenBack();

private:
    QMap<QString, QString> fieldsShown() const;
    SpeciesModel* model() const;
    QLabel* imageLabel() const;
    void open(const QString& path);
    QJsonObject saveAgain(const QString& path);

    MainWindowFixture fixture;
};

void TestSpeciesFileApp::init()
{
    // Only an active main window has an active sub-window.
    QVERIFY(fixture.start());
}

void TestSpeciesFileApp::cleanup()
{
    fixture.stop();
}

// Every field of the species form with the restricted rich text it shows.
QMap<QString, QString> TestSpeciesFileApp::fieldsShown() const
{
    QMap<QString, QString> shown;
    const QList<CleanTextEdit*> fields =
        fixture.window()
            ->findChild<QDockWidget*>(QStringLiteral("speciesDock"))
            ->findChildren<CleanTextEdit*>();
    for (const CleanTextEdit* field : fields)
        shown.insert(field->objectName(), field->extractAllowedHtmlFromDocument(field->document()));
    return shown;
}

SpeciesModel* TestSpeciesFileApp::model() const
{
    return fixture.window()->findChild<SpeciesModel*>();
}

QLabel* TestSpeciesFileApp::imageLabel() const
{
    return fixture.window()->findChild<QLabel*>(QStringLiteral("imageLabel"));
}

void TestSpeciesFileApp::open(const QString& path)
{
    const MessageBoxCatcher catcher;
    const FileDialogAnswerer answerer(path);
    fixture.trigger("actionLoadSpecies");
    QCOMPARE(answerer.dialogs().size(), 1);
    QVERIFY(catcher.boxes().isEmpty());
    QCOMPARE(fixture.window()->windowTitle(),
             QStringLiteral("QUORVEL Entry Edit - ") + QFileInfo(path).fileName());
}

// Save of the opened file, which asks for no name; the document written.
QJsonObject TestSpeciesFileApp::saveAgain(const QString& path)
{
    const MessageBoxCatcher catcher;
    const FileDialogAnswerer answerer(FileDialogAnswerer::Cancel);
    fixture.trigger("actionSaveSpecies");
    if (!answerer.dialogs().isEmpty() || !catcher.boxes().isEmpty())
        return QJsonObject();
    return QJsonDocument::fromJson(TestFiles::read(path)).object();
}

void TestSpeciesFileApp::roundTrip_data()
{
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<int>("spectra");

    QTest::addRow("fields only") << false << 0;
    QTest::addRow("picture and one spectrum") << true << 1;
    // Nine is the largest count for which sorting the keys as text and as numbers gives the same
    // order; from Dataset10 on the two differ.
    QTest::addRow("picture and nine spectra") << true << 9;
    // Dataset10 on: read in the order of the numbers, not of the texts.
    QTest::addRow("picture and twelve spectra") << true << 12;
}

void TestSpeciesFileApp::roundTrip()
{
    QFETCH(bool, withPicture);
    QFETCH(int, spectra);
    if (!QFileInfo::exists(python))
        QSKIP("No /usr/bin/python3 to read the written files");

    const QStringList values = {"CH<sub>4</sub><sup>+</sup>",
                                "Methane<br>R-50 &amp; marsh gas",
                                "16.043",
                                "CH<sub>4</sub>",
                                "InChI=1S/CH4/h1H4",
                                "74-82-8",
                                "297",
                                "12.61",
                                "13.6",
                                "± 0.01 eV",
                                "Jahn–Teller broadened"};
    for (int column = 0; column < values.size(); ++column)
        QVERIFY(model()->setData(model()->index(0, column), values.at(column)));
    if (withPicture)
        QVERIFY(model()->setData(model()->index(0, SpeciesModel::ImageColumn), structurePicture()));
    // Spectra of every type, pasted as another program would hand them over.
    for (int i = 0; i < spectra; ++i) {
        QJsonObject record = spectrum(QStringLiteral("Spectrum %1").arg(i + 1));
        record.insert("Type", "Spectrum v1");
        record.insert("SpectType", i % 6);
        record.insert("LineSpectrum", i % 2 == 1);
        record.insert("E", QJsonArray{10 + i, 10.5 + i, 11.25 + i});
        record.insert("I", QJsonArray{0.5, 999.99, i});
        ClipboardText::set(QString::fromUtf8(QJsonDocument(record).toJson()));
        fixture.trigger("actionPaste");
    }

    const QString path = fixture.filePath(QStringLiteral("CH4.json"));
    {
        const FileDialogAnswerer answerer(path);
        fixture.trigger("actionSaveSpeciesAs");
    }
    const QByteArray written = TestFiles::read(path);
    QCOMPARE(pythonRefusal(path), QString());
    // Numbered from 1 in the order the windows were made.
    const QJsonObject document = QJsonDocument::fromJson(written).object();
    QCOMPARE(written, QJsonDocument(document).toJson(QJsonDocument::Indented));
    QCOMPARE(document.size(), 2 + spectra);
    for (int i = 0; i < spectra; ++i)
        QCOMPARE(document.value(QStringLiteral("Dataset%1").arg(i + 1)).toObject().value("Title"),
                 QStringLiteral("Spectrum %1").arg(i + 1));

    const QMap<QString, QString> fields = fieldsShown();
    const QImage image = model()->getImage();
    QList<QJsonObject> records;
    for (const SpectrumWindow* spectrumWindow : fixture.spectrumWindows())
        records.append(spectrumWindow->toJson());
    QCOMPARE(records.size(), spectra);

    fixture.trigger("actionClean");
    QVERIFY(fixture.spectrumWindows().isEmpty());
    open(path);

    QCOMPARE(fieldsShown(), fields);
    QCOMPARE(model()->getImage().isNull(), !withPicture);
    QCOMPARE(model()->getImage().convertToFormat(QImage::Format_ARGB32),
             image.convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(!imageLabel()->pixmap().isNull(), withPicture);
    QList<QJsonObject> reopened;
    for (const SpectrumWindow* spectrumWindow : fixture.spectrumWindows())
        reopened.append(spectrumWindow->toJson());
    QCOMPARE(reopened, records);

    QVERIFY(!saveAgain(path).isEmpty());
    QCOMPARE(TestFiles::read(path), written);
    QCOMPARE(pythonRefusal(path), QString());
}

void TestSpeciesFileApp::reader_data()
{
    QTest::addColumn<QJsonObject>("document");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QVariantMap>("shown");
    QTest::addColumn<QJsonObject>("species");
    QTest::addColumn<QStringList>("kept");

    // "document" is written with "Type" "Species v1"; "titles" are the
    // spectra as opened and as saved again, Dataset1 on; "shown" are fields
    // of the form; "species" is what the next save writes beside the defaults;
    // "kept" are the top-level keys not read, which it writes as they were.
    QTest::addRow("Dataset1, Dataset10, Dataset2 in number order")
        << QJsonObject{{"Species", QJsonObject{{"Name", "Methane"}}},
                       {"Dataset1", spectrum("one")},
                       {"Dataset10", spectrum("ten")},
                       {"Dataset2", spectrum("two")}}
        << QStringList{"one", "two", "ten"} << QVariantMap{{"lineEditSpecies", "Methane"}}
        << QJsonObject{{"Name", "Methane"}} << QStringList();
    // The gaps are not kept: Dataset2 and Dataset5 open as two spectra and are saved as Dataset1
    // and Dataset2.
    QTest::addRow("gaps in the numbers")
        << QJsonObject{{"Dataset2", spectrum("two")}, {"Dataset5", spectrum("five")}}
        << QStringList{"two", "five"} << QVariantMap() << QJsonObject() << QStringList();
    // A leading zero is accepted, so Dataset07 opens and is saved as Dataset1. The other spellings
    // hold valid spectra but open no window; they stay in the file under their own keys.
    QTest::addRow("only Dataset and digits")
        << QJsonObject{{"Dataset07", spectrum("seven")},  {"dataset1", spectrum("lower case")},
                       {"Dataset1a", spectrum("suffix")}, {"Dataset", spectrum("no number")},
                       {"Dataset 3", spectrum("space")},  {"Comment", "kept"}}
        << QStringList{"seven"} << QVariantMap() << QJsonObject()
        << QStringList{"dataset1", "Dataset1a", "Dataset", "Dataset 3", "Comment"};
    // The key decides, not the value: an array under Dataset1 still opens a window, with an empty
    // title, and is saved as a spectrum object.
    QTest::addRow("spectrum not an object")
        << QJsonObject{{"Dataset1", QJsonArray{1, 2}}} << QStringList{""} << QVariantMap()
        << QJsonObject() << QStringList();
    // Text is not converted to a number: "16.04" shows as 0, and the next save writes 0.
    QTest::addRow("Mass as a string")
        << QJsonObject{{"Species", QJsonObject{{"Mass", "16.04"}}}} << QStringList()
        << QVariantMap{{"lineEditMass", "0"}} << QJsonObject{{"Mass", 0}} << QStringList();
    QTest::addRow("Mass as a number") << QJsonObject{{"Species", QJsonObject{{"Mass", 16.043}}}}
                                      << QStringList() << QVariantMap{{"lineEditMass", "16.043"}}
                                      << QJsonObject{{"Mass", 16.043}} << QStringList();
    // The opposite case to Mass: this field expects text, so the number 12.61 shows as empty and
    // is saved as an empty string, while "13.6" beside it is kept.
    QTest::addRow("AIE as a number")
        << QJsonObject{{"Species", QJsonObject{{"AIE", 12.61}, {"VIE", "13.6"}}}} << QStringList()
        << QVariantMap{{"lineEditAIE", ""}, {"lineEditVIE", "13.6"}} << QJsonObject{{"VIE", "13.6"}}
        << QStringList();
    // CR LF counts as one line break, not two, so both kinds end as a single <br> in the field and
    // in the file.
    QTest::addRow("Aliases with CR LF and LF")
        << QJsonObject{{"Species", QJsonObject{{"Aliases", "a\r\nb\nc"}}}} << QStringList()
        << QVariantMap{{"textEditAliases", "a<br>b<br>c"}}
        << QJsonObject{{"Aliases", "a<br>b<br>c"}} << QStringList();
    // Bold is not among the tags the fields keep, so its text stays and the tag goes, while the
    // subscripts of the formula survive unchanged.
    QTest::addRow("tags in Name")
        << QJsonObject{{"Species", QJsonObject{{"Name", "<b>Benzene</b>"},
                                               {"Formula", "C<sub>6</sub>H<sub>6</sub>"}}}}
        << QStringList()
        << QVariantMap{{"lineEditSpecies", "Benzene"},
                       {"lineEditSumFormula", "C<sub>6</sub>H<sub>6</sub>"}}
        << QJsonObject{{"Name", "Benzene"}, {"Formula", "C<sub>6</sub>H<sub>6</sub>"}}
        << QStringList();
    // The last list is empty because it names top-level keys; Charge belongs to the expected
    // Species object instead.
    QTest::addRow("unknown key in Species")
        << QJsonObject{{"Species", QJsonObject{{"Name", "Methane"}, {"Charge", 1}}}}
        << QStringList() << QVariantMap() << QJsonObject{{"Name", "Methane"}, {"Charge", 1}}
        << QStringList();
    QTest::addRow("no Species object")
        << QJsonObject{{"Dataset1", spectrum("kept")}} << QStringList{"kept"}
        << QVariantMap{{"lineEditSpecies", ""}, {"lineEditMass", "0"}, {"textEditAliases", ""}}
        << QJsonObject() << QStringList();
    // Text in place of the object is treated like a missing Species, and the next save replaces it
    // with an object of default values. The spectrum beside it opens all the same.
    QTest::addRow("Species not an object")
        << QJsonObject{{"Species", "Methane"}, {"Dataset1", spectrum("kept")}}
        << QStringList{"kept"} << QVariantMap{{"lineEditSpecies", ""}, {"lineEditMass", "0"}}
        << QJsonObject() << QStringList();
}

void TestSpeciesFileApp::reader()
{
    QFETCH(QJsonObject, document);
    QFETCH(QStringList, titles);
    QFETCH(QVariantMap, shown);
    QFETCH(QJsonObject, species);
    QFETCH(QStringList, kept);

    document.insert("Type", "Species v1");
    const QString path = fixture.filePath(QStringLiteral("given.json"));
    QVERIFY(TestFiles::write(path, QJsonDocument(document).toJson()));
    open(path);

    QStringList opened;
    for (const SpectrumWindow* spectrumWindow : fixture.spectrumWindows())
        opened.append(spectrumWindow->toJson().value("Title").toString());
    QCOMPARE(opened, titles);
    const QMap<QString, QString> fields = fieldsShown();
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        QCOMPARE(fields.value(it.key()), it.value().toString());
    QVERIFY(imageLabel()->pixmap().isNull());

    const QJsonObject saved = saveAgain(path);
    QStringList keys = QStringList{"Species", "Type"} + kept;
    QStringList savedTitles;
    for (qsizetype i = 1; i <= titles.size(); ++i) {
        keys.append(QStringLiteral("Dataset%1").arg(i));
        savedTitles.append(saved.value(keys.last()).toObject().value("Title").toString());
    }
    keys.sort();
    QCOMPARE(saved.keys(), keys);
    QCOMPARE(savedTitles, titles);
    QCOMPARE(saved.value("Type"), QStringLiteral("Species v1"));
    QCOMPARE(saved.value("Species").toObject(), savedSpecies(species));
    for (const QString& key : kept)
        QCOMPARE(saved.value(key), document.value(key));
    if (QFileInfo::exists(python))
        QCOMPARE(pythonRefusal(path), QString());
}

void TestSpeciesFileApp::picture_data()
{
    QTest::addColumn<QJsonValue>("given");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("fault");

    // "saved": the key absent, the empty string, a PNG of the picture, or the
    // given text unchanged.
    const QJsonValue missing(QJsonValue::Undefined);
    const QJsonValue icns(PictureFiles::base64("icns-16-by-16"));
    const QString icnsFault =
        QStringLiteral("ICNS is not one of the picture formats read (PNG, JPEG, GIF, BMP, WebP)");
    QTest::addRow("PNG") << QJsonValue(base64Of(structurePicture(), "PNG")) << false << true
                         << "PNG"
                         << "";
    // The format is not preserved: a JPEG that was read is written as PNG, without further loss.
    QTest::addRow("JPEG saved as PNG")
        << QJsonValue(base64Of(structurePicture(), "JPG")) << false << true << "PNG"
        << "";
    // Clearing leaves the key in the file with an empty string, unlike a file that never had the
    // key, where the save leaves it out.
    QTest::addRow("cleared after opening")
        << QJsonValue(base64Of(structurePicture(), "PNG")) << true << false << "empty"
        << "";
    QTest::addRow("no key") << missing << false << false << "absent"
                            << "";
    QTest::addRow("empty string") << QJsonValue("") << false << false << "empty"
                                  << "";
    // This is valid base64 whose content is no image. The user is told, and the original text goes
    // back into the file, so a save does not destroy data the editor cannot show.
    QTest::addRow("not a picture") << QJsonValue(QByteArray("not a picture").toBase64().data())
                                   << false << false << "unchanged"
                                   << "not a decodable image";
    // A number, unlike unreadable text, is neither reported nor kept: the save leaves the key out.
    QTest::addRow("not a string") << QJsonValue(12) << false << false << "absent"
                                  << "";
    QTest::addRow("ICNS") << icns << false << false << "unchanged" << icnsFault;
    QTest::addRow("ICNS declaring a 4 GB icon")
        << QJsonValue(PictureFiles::base64("icns-4-gb-icon")) << false << false << "unchanged"
        << icnsFault;
    // An explicit clear overrules the keeping of an unread picture: the old text is gone from the
    // next save.
    QTest::addRow("ICNS cleared after opening") << icns << true << false << "empty" << icnsFault;
    // At four bytes a pixel this picture takes just 80,000 bytes, far below 64 MB, so the row
    // tests the limit on the side length: 20000 is above 8192.
    QTest::addRow("PNG of 20000 × 1 pixels")
        << QJsonValue(PictureFiles::base64("png-20000-by-1")) << false << false << "unchanged"
        << "20000 × 1 pixels is more than a picture may have (8192 × 8192 and 64 MB decoded)";
}

void TestSpeciesFileApp::picture()
{
    QFETCH(QJsonValue, given);
    QFETCH(bool, clear);
    QFETCH(bool, shown);
    QFETCH(QString, saved);
    QFETCH(QString, fault);

    QJsonObject species{{"Name", "Methane"}};
    if (!given.isUndefined())
        species.insert("StructuralFormula", given);
    const QString path = fixture.filePath(QStringLiteral("CH4.json"));
    QVERIFY(TestFiles::write(
        path, QJsonDocument(QJsonObject{{"Type", "Species v1"}, {"Species", species}}).toJson()));
    open(path);
    // A picture not read is said without a box, which would stop a walk
    // through a folder.
    QCOMPARE(fixture.window()->statusBar()->currentMessage(),
             fault.isEmpty() ? QString()
                             : "Picture not read: " + fault +
                                   ". A save keeps it as it is in the file until it is replaced "
                                   "or cleared.");
    if (clear)
        QVERIFY(model()->setData(model()->index(0, SpeciesModel::ImageColumn), QImage()));
    QCOMPARE(!imageLabel()->pixmap().isNull(), shown);
    QCOMPARE(fixture.window()->windowTitle().endsWith(" *"), clear);

    const QJsonObject written = saveAgain(path).value("Species").toObject();
    if (saved == "absent") {
        QVERIFY(!written.contains("StructuralFormula"));
    } else if (saved == "empty") {
        QCOMPARE(written.value("StructuralFormula"), QStringLiteral(""));
    } else if (saved == "unchanged") {
        QCOMPARE(written.value("StructuralFormula"), given);
    } else {
        const QByteArray bytes =
            QByteArray::fromBase64(written.value("StructuralFormula").toString().toLatin1());
        QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));
        const QImage image = QImage::fromData(bytes, "PNG");
        QCOMPARE(image.size(), structurePicture().size());
        // The lossless file keeps every pixel; the JPEG keeps what it had.
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32),
                 QImage::fromData(QByteArray::fromBase64(given.toString().toLatin1()))
                     .convertToFormat(QImage::Format_ARGB32));
    }

    // Clean ends the document and what was said about its picture.
    fixture.trigger("actionClean");
    QCOMPARE(fixture.window()->statusBar()->currentMessage(), QString());
}

void TestSpeciesFileApp::firstSpectrumOfTheFileIsActive()
{
    // The old document's windows go with the Clean in front of the load;
    // the one made last would otherwise stay active.
    fixture.trigger("actionNew");
    fixture.trigger("actionNew");
    fixture.window()->updateWindowTitle(false);
    const QString path = fixture.filePath(QStringLiteral("C2H6.json"));
    QVERIFY(TestFiles::write(path, QJsonDocument(QJsonObject{{"Type", "Species v1"},
                                                             {"Dataset1", spectrum("first")},
                                                             {"Dataset2", spectrum("second")},
                                                             {"Dataset3", spectrum("third")}})
                                       .toJson()));
    open(path);

    const QMdiSubWindow* active = fixture.window()->findChild<QMdiArea*>()->activeSubWindow();
    QVERIFY(active);
    const auto* activeSpectrum = qobject_cast<SpectrumWindow*>(active->widget());
    QVERIFY(activeSpectrum);
    QCOMPARE(activeSpectrum->toJson().value("Title"), QStringLiteral("first"));
    QCOMPARE(fixture.spectrumWindows().size(), 3);
    QCOMPARE(fixture.spectrumWindows().first(), activeSpectrum);

    // One tab per spectrum in the same order, the first in front, maximized;
    // another tab brought to the front takes its place.
    auto* area = fixture.window()->findChild<QMdiArea*>();
    auto* tabs = area->findChild<QTabBar*>();
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 3);
    for (int tab = 0; tab < 3; ++tab)
        QCOMPARE(tabs->tabText(tab), QStringList({"first", "second", "third"}).at(tab));
    QCOMPARE(tabs->currentIndex(), 0);
    QVERIFY(active->isMaximized());
    tabs->setCurrentIndex(2);
    QCOMPARE(area->activeSubWindow()->widget(), fixture.spectrumWindows().last());
    QVERIFY(area->activeSubWindow()->isMaximized());
    QVERIFY(!active->isMaximized());
}

void TestSpeciesFileApp::unreadKeysAreWrittenBack_data()
{
    QTest::addColumn<QJsonObject>("unread");

    // "unread" holds the values by their place, "Key" or "Key/Member", in a
    // document as the editor writes it.
    const QJsonObject record = CompleteSpecies::experiment();
    // Three of the keys hold complete spectra under names that only resemble Dataset and a number,
    // so they must be kept without opening windows. Zeta shows that a null value is kept as null
    // and is not taken for a missing key.
    QTest::addRow("top-level keys")
        << QJsonObject{{"Comment", "checked by hand"},
                       {"dataset2", record},
                       {"Dataset 3", record},
                       {"DataSet4", record},
                       {"Provenance", QJsonObject{{"Tool", "import"}, {"Lines", QJsonArray{1, 2}}}},
                       {"Zeta", QJsonValue::Null}};
    // Keys are told apart by case: "name" is an unknown member and must neither fill nor replace
    // "Name".
    QTest::addRow("species members")
        << QJsonObject{{"Species/SMILES", "c1ccccc1"},
                       {"Species/Notes", QJsonArray{"planar", QJsonObject{{"D6h", true}}}},
                       {"Species/name", "lower case"}};
    // The extra members are spread over two spectra, so each record has to get back its own and
    // not those of its neighbour.
    QTest::addRow("spectrum members")
        << QJsonObject{{"Dataset1/Instrument", QJsonObject{{"Analyser", "hemispherical"}}},
                       {"Dataset1/title", "lower case"},
                       {"Dataset2/Code", "Gaussian"},
                       {"Dataset2/Type", "Spectrum v1"}};
    // Built from a QChar because a plain C string literal would end at the NUL. Names cut off
    // there would collide with real ones: "Dataset1" followed by NUL must not be read as Dataset1.
    const QString nul(QChar(0));
    QTest::addRow("keys holding NUL")
        << QJsonObject{{nul, "alone"},
                       {"Comment" + nul, "after"},
                       {"Dataset1" + nul, record},
                       {"Species/" + nul + "SMILES", "before"},
                       {"Dataset1/Title" + nul, "in a record"},
                       {"Dataset2/" + nul, QJsonObject{{"Inner" + nul, nul}}}};
}

// Open and Save with nothing edited give the file as it was, byte for byte;
// an edit changes only what was edited; a new document forgets them all.
void TestSpeciesFileApp::unreadKeysAreWrittenBack()
{
    QFETCH(QJsonObject, unread);

    QJsonObject document = CompleteSpecies::document();
    for (auto it = unread.begin(); it != unread.end(); ++it)
        document = CompleteSpecies::changed(document, it.key(), it.value());
    const QByteArray bytes = QJsonDocument(document).toJson(QJsonDocument::Indented);
    const QString path = fixture.filePath(QStringLiteral("C6H6.json"));
    QVERIFY(TestFiles::write(path, bytes));
    open(path);
    QCOMPARE(saveAgain(path), document);
    QCOMPARE(TestFiles::read(path), bytes);

    fixture.editName(QStringLiteral("Benzol"));
    auto* spectrumModel = fixture.spectrumWindows().first()->findChild<SpectrumModel*>();
    QVERIFY(spectrumModel->setData(spectrumModel->index(0, SpectrumModel::TitleColumn),
                                   QStringLiteral("Edited")));
    QCOMPARE(saveAgain(path),
             CompleteSpecies::changed(CompleteSpecies::changed(document, "Species/Name", "Benzol"),
                                      "Dataset1/Title", "Edited"));

    fixture.trigger("actionClean");
    const QString other = fixture.filePath(QStringLiteral("new.json"));
    {
        const FileDialogAnswerer answerer(other);
        fixture.trigger("actionSaveSpeciesAs");
    }
    const QJsonObject fresh = QJsonDocument::fromJson(TestFiles::read(other)).object();
    QCOMPARE(fresh.keys(), (QStringList{"Species", "Type"}));
    // A new document has no picture, whatever the one before had.
    QCOMPARE(fresh.value("Species").toObject(), savedSpecies({}));
}

QTEST_MAIN(TestSpeciesFileApp)
#include "tst_speciesfile_app.moc"

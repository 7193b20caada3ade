/*
 * Checks the round trip of a species record between JSON and SpeciesModel. loadFromJson puts the
 * members of an object into the columns, toJson builds the object again, and the tests compare
 * values, keys and, for the mass, the bytes that JsonFileWriter puts in a file. The model also
 * carries what its columns do not show: the text of a picture it could not read, members it has no
 * column for, and whether the file had a picture key. Several tests therefore load or clear more
 * than once, to see when that is kept and when it is dropped.
 */
#include "species/jsonfilewriter.h"
#include "species/speciesfile.h"
#include "species/speciesmodel.h"

#include "tests/support/picturefiles.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// An opaque picture, as Format_RGB32 has no alpha channel. The test class has a slot of the same
// name, which hides this function, hence the :: in the calls.
QImage picture()
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    return image;
}

// Encodes the image in memory and gives the text form that a species file holds under
// StructuralFormula. Tests compare this text exactly with what the model writes, so both must
// encode the picture alike.
QString base64Of(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QString::fromLatin1(bytes.toBase64());
}

QVariant stored(const SpeciesModel& model, int column)
{
    return model.data(model.index(0, column), Qt::EditRole);
}
} // namespace

// The "Species" object of a species file read into the model and written back.
class TestSpeciesRecord : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reading_data();
    void reading();
    void writing_data();
    void writing();
    void massIsAFiniteNumber_data();
    void massIsAFiniteNumber();
    void picture_data();
    void picture();
    void noPictureIsWrittenAsTheFileHadIt_data();
    void noPictureIsWrittenAsTheFileHadIt();
    void writtenRecordReadsBackTheSame();
    void unreadMembersAreWrittenBack();

private:
    std::unique_ptr<SpeciesModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

void TestSpeciesRecord::init()
{
    model = std::make_unique<SpeciesModel>();
    tester = std::make_unique<QAbstractItemModelTester>(
        model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestSpeciesRecord::cleanup()
{
    // The tester watches the model, so it has to go first.
    tester.reset();
    model.reset();
}

// The int() casts are needed: Qt Test checks the type of a value against its table column, and an
// enum value does not pass for an int.
void TestSpeciesRecord::reading_data()
{
    QTest::addColumn<QJsonObject>("species");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("expected");

    QTest::addRow("name with tags kept as stored")
        << QJsonObject{{"Name", "<b>Benzene</b>"}} << int(SpeciesModel::NameColumn)
        << QVariant(QStringLiteral("<b>Benzene</b>"));
    // CR LF is replaced as a pair: one <br> results, with no CR left in front of it.
    QTest::addRow("aliases with CR LF")
        << QJsonObject{{"Aliases", "a\r\nb"}} << int(SpeciesModel::AliasesColumn)
        << QVariant(QStringLiteral("a<br>b"));
    QTest::addRow("aliases with LF, a lone CR stays")
        << QJsonObject{{"Aliases", "a\nb\rc"}} << int(SpeciesModel::AliasesColumn)
        << QVariant(QStringLiteral("a<br>b\rc"));
    QTest::addRow("mass as a number")
        << QJsonObject{{"Mass", 78.11}} << int(SpeciesModel::MassColumn) << QVariant(78.11);
    // Text is not parsed as a number on loading, though writing() shows that mass text set through
    // setData is parsed when the record is written.
    QTest::addRow("mass as a string reads 0")
        << QJsonObject{{"Mass", "78.11"}} << int(SpeciesModel::MassColumn) << QVariant(0.0);
    QTest::addRow("missing mass reads 0")
        << QJsonObject{} << int(SpeciesModel::MassColumn) << QVariant(0.0);
    // The reverse holds for the text columns: a JSON number is not turned into text.
    QTest::addRow("AIE as a number reads empty")
        << QJsonObject{{"AIE", 9.24}} << int(SpeciesModel::AIEColumn) << QVariant(QString());
    QTest::addRow("comment key") << QJsonObject{{"VIE_Comment", "doi:10.1/x"}}
                                 << int(SpeciesModel::VIECommentColumn)
                                 << QVariant(QStringLiteral("doi:10.1/x"));
}

void TestSpeciesRecord::reading()
{
    QFETCH(QJsonObject, species);
    QFETCH(int, column);
    QFETCH(QVariant, expected);

    model->loadFromJson(species);
    const QVariant value = stored(*model, column);
    if (expected.typeId() == QMetaType::QString) {
        // An empty text is not stored over an empty column: both show an empty field.
        QCOMPARE(value.toString(), expected.toString());
    } else {
        // QVariant compares numbers across types, so an int 0 would equal the expected 0.0; the
        // type is checked apart for that reason.
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
    }
}

void TestSpeciesRecord::writing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("expected");

    // Cleaning drops the <b> pair but keeps <sub>, which carries meaning in a formula. It happens
    // on writing: reading_data shows that a loaded name keeps its tags in the model.
    QTest::addRow("name tag-cleaned")
        << int(SpeciesModel::NameColumn) << QVariant(QStringLiteral("<b>CH<sub>4</sub></b>"))
        << "Name" << QJsonValue("CH<sub>4</sub>");
    // The entity has to stay escaped, since a bare < in the written name could be taken for the
    // start of a tag.
    QTest::addRow("escaped less kept")
        << int(SpeciesModel::NameColumn) << QVariant(QStringLiteral("T &lt; 300 K")) << "Name"
        << QJsonValue("T &lt; 300 K");
    QTest::addRow("mass text that is a number")
        << int(SpeciesModel::MassColumn) << QVariant(QStringLiteral("16.04")) << "Mass"
        << QJsonValue(16.04);
    QTest::addRow("mass text that is not a number")
        << int(SpeciesModel::MassColumn) << QVariant(QStringLiteral("about 16")) << "Mass"
        << QJsonValue(0);
    QTest::addRow("empty column") << int(SpeciesModel::CASColumn) << QVariant() << "CAS"
                                  << QJsonValue("");
}

void TestSpeciesRecord::writing()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QString, key);
    QFETCH(QJsonValue, expected);

    // The result is not checked, because the "empty column" row sets an invalid value over
    // nothing, which setData answers with false.
    model->setData(model->index(0, column), value);
    const QJsonObject species = model->toJson();
    QCOMPARE(species.value(key), expected);
    // Every text key and the mass are always written.
    for (const char* always : {"Name", "Aliases", "Mass", "Formula", "InChI", "CAS", "PubChem",
                               "AIE", "VIE", "AIE_Comment", "VIE_Comment"})
        QVERIFY2(species.contains(QLatin1String(always)), always);
}

// Qt parses "inf" and "nan" as numbers, and 1e999 lies beyond the largest double, about 1.8e308.
// Such a mass has to come out as 0, just like a text that is no number.
void TestSpeciesRecord::massIsAFiniteNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<QByteArray>("written");

    // JSON has no infinity and no NaN: the toolkit would write them as null.
    for (const char* text : {"inf", "-inf", "nan", "1e999", "-1e999"})
        QTest::addRow("%s", text) << QString::fromLatin1(text) << 0.0 << QByteArray("0");
    QTest::addRow("a number") << "16.04" << 16.04 << QByteArray("16.04");
    QTest::addRow("not a number") << "about 16" << 0.0 << QByteArray("0");
}

// The mass typed in the form, as the model gives it and as the writer writes
// it in the file.
void TestSpeciesRecord::massIsAFiniteNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(QByteArray, written);

    model->setData(model->index(0, SpeciesModel::MassColumn), text);
    const QJsonObject species = model->toJson();
    QCOMPARE(species.value("Mass"), QJsonValue(expected));

    // Removed with its contents when the test returns.
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("species.json"));
    QVERIFY(JsonFileWriter::write(path, QJsonDocument(SpeciesFile::compose(species, {})),
                                  QJsonDocument::Indented));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The bytes are searched because they show a 0 apart from a null. A QJsonObject keeps its keys
    // sorted, so Name comes after Mass and the comma is sure to be there: the row "a number" looks
    // for "Mass": 16.04, and a line end.
    QVERIFY2(bytes.contains("\"Mass\": " + written + ",\n"), bytes.constData());
    // Read back from the file, the record sits under the Species key that SpeciesFile::compose put
    // around it.
    QCOMPARE(QJsonDocument::fromJson(bytes).object().value("Species").toObject().value("Mass"),
             QJsonValue(expected));
}

void TestSpeciesRecord::picture_data()
{
    // Undefined stands for a file without the key; picture() then leaves it out of the object.
    QTest::addColumn<QJsonValue>("given");
    // A fourth value, "empty", means that the key is written with an empty text.
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("fault");

    // "written": a PNG of the picture, no key, or the given text unchanged.
    const QString formats = QStringLiteral("(PNG, JPEG, GIF, BMP, WebP)");
    QTest::addRow("PNG") << QJsonValue(base64Of(::picture(), "PNG")) << "PNG"
                         << "";
    QTest::addRow("JPEG, saved as PNG") << QJsonValue(base64Of(::picture(), "JPEG")) << "PNG"
                                        << "";
    QTest::addRow("WebP, saved as PNG") << QJsonValue(PictureFiles::base64("webp")) << "PNG"
                                        << "";
    // More colours than one bit indexes, which a PNG cannot hold as they are.
    QTest::addRow("one-bit BMP with four colours, saved as PNG")
        << QJsonValue(PictureFiles::base64("bmp-one-bit-with-four-colours")) << "PNG"
        << "";
    QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined) << "absent"
                             << "";
    QTest::addRow("empty") << QJsonValue("") << "empty"
                           << "";
    // A value that is no string counts as no picture and is not kept, so the written record lacks
    // the key.
    QTest::addRow("not a string") << QJsonValue(5) << "absent"
                                  << "";
    // Valid Base64 whose bytes are no picture: the decoding of the text succeeds, that of the
    // image does not.
    QTest::addRow("not an image") << QJsonValue(QString::fromLatin1(QByteArray("text").toBase64()))
                                  << "unchanged"
                                  << "not a decodable image";
    // A refused format is named in the message, while the text itself is kept, so that saving the
    // record does not lose the picture.
    QTest::addRow("ICNS") << QJsonValue(PictureFiles::base64("icns-16-by-16")) << "unchanged"
                          << "ICNS is not one of the picture formats read " + formats;
    QTest::addRow("ICNS declaring a 4 GB icon")
        << QJsonValue(PictureFiles::base64("icns-4-gb-icon")) << "unchanged"
        << "ICNS is not one of the picture formats read " + formats;
    QTest::addRow("TIFF") << QJsonValue(PictureFiles::base64("tiff")) << "unchanged"
                          << "TIFF is not one of the picture formats read " + formats;
    QTest::addRow("PNG of 20000 × 1 pixels")
        << QJsonValue(PictureFiles::base64("png-20000-by-1")) << "unchanged"
        << "20000 × 1 pixels is more than a picture may have (8192 × 8192 and 64 MB decoded)";
}

void TestSpeciesRecord::picture()
{
    QFETCH(QJsonValue, given);
    QFETCH(QString, written);
    QFETCH(QString, fault);
    QJsonObject species;
    if (!given.isUndefined())
        species.insert("StructuralFormula", given);

    model->loadFromJson(species);
    // A picture that was refused is not shown: getImage stays null although its text is still held
    // for writing.
    QCOMPARE(!model->getImage().isNull(), written == "PNG");
    QCOMPARE(model->unreadPictureFault(), fault);
    const QJsonObject json = model->toJson();
    QCOMPARE(json.contains("StructuralFormula"), written != "absent");
    if (written == "PNG") {
        const QByteArray png =
            QByteArray::fromBase64(json.value("StructuralFormula").toString().toLatin1());
        QVERIFY(png.startsWith("\x89PNG"));
        // The formats decode to different pixel layouts, and images of different layouts may
        // compare unequal, so both sides are converted first. The reference is decoded from the
        // given bytes, so the loss in a JPEG plays no part.
        QCOMPARE(QImage::fromData(png).convertToFormat(QImage::Format_ARGB32),
                 QImage::fromData(QByteArray::fromBase64(given.toString().toLatin1()))
                     .convertToFormat(QImage::Format_ARGB32));
    } else if (written == "empty") {
        QCOMPARE(json.value("StructuralFormula"), QJsonValue(""));
    } else if (written == "unchanged") {
        QCOMPARE(json.value("StructuralFormula"), given);
        // A model read again from what it wrote keeps the picture as well.
        SpeciesModel reread;
        reread.loadFromJson(json);
        QCOMPARE(reread.toJson().value("StructuralFormula"), given);
    }

    // A picture cleared later is written as the empty string, also one that
    // was not read.
    QSignalSpy imageChanged(model.get(), &SpeciesModel::imageChanged);
    model->setData(model->index(0, SpeciesModel::ImageColumn), QVariant());
    // An unread picture counts as something to clear: for the ICNS row getImage was null all
    // along, yet dropping the kept text emits the signal once. With no key or an empty one there
    // is nothing to drop.
    QCOMPARE(imageChanged.count(), written == "absent" || written == "empty" ? 0 : 1);
    QCOMPARE(model->unreadPictureFault(), QString());
    // Clearing where there was no picture is no edit, so a record that came without the key still
    // has none.
    QCOMPARE(model->toJson().contains("StructuralFormula"), written != "absent");
    // Setting a picture and clearing it again is an edit, so now even a record that came without
    // the key is written with an empty one.
    model->setData(model->index(0, SpeciesModel::ImageColumn), QVariant::fromValue(::picture()));
    model->setData(model->index(0, SpeciesModel::ImageColumn), QVariant());
    QCOMPARE(model->toJson().value("StructuralFormula"), QJsonValue(""));

    // One set in its place replaces it.
    model->loadFromJson(species);
    model->setData(model->index(0, SpeciesModel::ImageColumn), QVariant::fromValue(::picture()));
    QCOMPARE(model->toJson().value("StructuralFormula"), QJsonValue(base64Of(::picture(), "PNG")));
}

void TestSpeciesRecord::noPictureIsWrittenAsTheFileHadIt_data()
{
    QTest::addColumn<QJsonValue>("given");
    QTest::addColumn<bool>("newDocument");

    QTest::addRow("no key, after a new document") << QJsonValue(QJsonValue::Undefined) << true;
    QTest::addRow("no key, straight over the picture")
        << QJsonValue(QJsonValue::Undefined) << false;
    QTest::addRow("empty, after a new document") << QJsonValue("") << true;
    QTest::addRow("empty, straight over the picture") << QJsonValue("") << false;
}

// Whatever picture the model held before, a file without one is written back
// as it had it: without the key, or with the empty text.
void TestSpeciesRecord::noPictureIsWrittenAsTheFileHadIt()
{
    QFETCH(QJsonValue, given);
    QFETCH(bool, newDocument);
    // Starts from a picture, so that anything left over from it would show in the record loaded
    // next.
    model->loadFromJson({{"StructuralFormula", base64Of(::picture(), "PNG")}});
    QVERIFY(!model->getImage().isNull());
    if (newDocument) {
        for (int column = 0; column < model->columnCount(); ++column)
            model->setData(model->index(0, column), QVariant());
        model->startNewDocument();
        // Clearing a picture alone leaves the key with an empty text, as picture() shows;
        // startNewDocument has to forget that as well.
        QVERIFY(!model->toJson().contains("StructuralFormula"));
    }

    QJsonObject species;
    if (!given.isUndefined())
        species.insert("StructuralFormula", given);
    // Without a new document in between, this load itself has to remove the picture.
    model->loadFromJson(species);
    QVERIFY(model->getImage().isNull());
    // value() gives Undefined for a missing key, so one comparison covers both cases: no key when
    // none was given, an empty text when that was given.
    QCOMPARE(model->toJson().value("StructuralFormula"), given);
}

void TestSpeciesRecord::writtenRecordReadsBackTheSame()
{
    // Already in the form the model writes: clean tags, <br> for line breaks, the mass as a number
    // and a PNG picture. The empty VIE_Comment is needed too, since that key is written even
    // without a text.
    const QJsonObject species{
        {"Name", "CH<sub>4</sub>"},
        {"Aliases", "methane<br>marsh gas"},
        {"Mass", 16.043},
        {"Formula", "CH<sub>4</sub>"},
        {"InChI", "InChI=1S/CH4/h1H4"},
        {"CAS", "74-82-8"},
        {"PubChem", "297"},
        {"AIE", "12.61"},
        {"VIE", "13.6"},
        {"AIE_Comment", "doi:10.1/a"},
        {"VIE_Comment", ""},
        {"StructuralFormula", base64Of(::picture(), "PNG")},
    };
    model->loadFromJson(species);
    const QJsonObject written = model->toJson();
    QCOMPARE(written, species);

    SpeciesModel again;
    again.loadFromJson(written);
    // Compares the serialized text, so a second pass through a new model may not alter a single
    // byte.
    QCOMPARE(QJsonDocument(again.toJson()).toJson(), QJsonDocument(written).toJson());
}

void TestSpeciesRecord::unreadMembersAreWrittenBack()
{
    // None of these keys has a column. "name" differs from "Name" in case alone, which shows that
    // keys are matched exactly and that neither overwrites the other.
    const QJsonObject unread{{"SMILES", "C"},
                             {"Notes", QJsonArray{"planar", "aromatic"}},
                             {"Origin", QJsonObject{{"By", "hand"}}},
                             {"name", "other case"},
                             {"Charge", 1}};
    QJsonObject species = unread;
    species.insert("Name", "<b>CH<sub>4</sub></b>");
    species.insert("Mass", "16.04");
    model->loadFromJson(species);

    // Beside them the columns are written as always: Name tag-cleaned, Mass
    // as a number, the other keys with their defaults.
    const QJsonObject written = model->toJson();
    for (auto it = unread.begin(); it != unread.end(); ++it)
        QCOMPARE(written.value(it.key()), it.value());
    QCOMPARE(written.value("Name"), QJsonValue("CH<sub>4</sub>"));
    // The mass was given as the string "16.04", which loads as 0.
    QCOMPARE(written.value("Mass"), QJsonValue(0));
    // The eleven are the ten text keys and Mass, so 5 + 11 = 16 here. StructuralFormula is not
    // among them, because the record came without it.
    QCOMPARE(written.size(), unread.size() + 11);

    // The next load brings its own; a new document none.
    model->loadFromJson({{"Notes", "other"}});
    QCOMPARE(model->toJson().value("Notes"), QJsonValue("other"));
    QVERIFY(!model->toJson().contains("SMILES"));
    model->startNewDocument();
    // The eleven column keys remain, while the Notes member of the last load is gone.
    QCOMPARE(model->toJson().size(), 11);
}

QTEST_MAIN(TestSpeciesRecord)
#include "tst_speciesrecord.moc"

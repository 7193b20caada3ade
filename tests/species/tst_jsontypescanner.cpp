/*
 * Runs a large table of valid and spoilt JSON, and then the files of two folders of the source
 * tree, through two readers and fails where their answers differ. Each of these inputs reaches
 * verifyAgreement(), which compares the readers in memory, with the default reads and then a byte
 * at a time, and once more through a temporary file. Two further tests call the scanner directly:
 * one for the type it still finds in a broken document, one for its stop flag. The tests share no
 * state, so a row can be added or run alone.
 */
#include "species/jsontypescanner.h"
#include "species/speciesfile.h"

#include "tests/support/scannerdifferential.h"
#include "tests/support/testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The pattern is read up to its first null byte, so it cannot hold one. A count of 0 gives an
// empty array.
QByteArray repeated(const char* bytes, int count)
{
    return QByteArray(bytes).repeated(count);
}

// Arrays or objects inside each other, depth deep, around a number.
QByteArray nested(int depth, bool objects)
{
    // Depth 2 gives {"a":{"a":1}} or [[1]]. There are as many closing signs as opening ones, so
    // the text is well formed at any depth and a refusal can come from the depth alone.
    // QJsonDocument takes 1024 levels and refuses the next, which is why the rows below stand on
    // both sides of that number.
    return objects ? repeated("{\"a\":", depth) + '1' + QByteArray(depth, '}')
                   : QByteArray(depth, '[') + '1' + QByteArray(depth, ']');
}
} // namespace

// The streaming reader of a file's type against the document reader: both
// come to the same verdict for the same bytes, to the error and its offset,
// the top level and its "Type", with the bytes in memory at once or coming
// a byte at a time; the species file's reason for a refusal is the same
// whichever of them read the file.
class TestJsonTypeScanner : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order they are declared. A slot ending in _data is no
    // test itself: it fills the table for the slot of the same name without that ending, so the
    // two must be renamed together.
    void agreesWithTheDocumentReader_data();
    void agreesWithTheDocumentReader();
    void agreesOnTheFixturesAndSeeds_data();
    void agreesOnTheFixturesAndSeeds();
    void typeReadPastASpoiltValue_data();
    void typeReadPastASpoiltValue();
    void stopsWhenAsked();

private:
    // Kept out of the slots, as it is a helper for two tests and takes an argument.
    void verifyAgreement(const QByteArray& bytes);
};

void TestJsonTypeScanner::agreesWithTheDocumentReader_data()
{
    // The column name and type must be those that QFETCH asks for in the test, which looks the
    // column up by name while it runs.
    QTest::addColumn<QByteArray>("bytes");

    // A plain literal in this list ends at its first null byte, so the row with raw control
    // characters gives its length: bracket, quote, 01, 00, x, quote, bracket make 7. The long
    // numbers sit close to the limits of a double: 17976931348623157 and 292 zeros have 309
    // digits, that is 1.7976931348623157e308, which still fits, while the same with a last digit
    // of 9 does not. A 1 with 5000 zeros and e-5000 is simply 1, though its digits alone would
    // overflow.
    const QList<std::pair<const char*, QByteArray>> rows{
        {"empty", ""},
        {"white space only", " \n\t\r "},
        {"other control character", "\f{}"},
        {"empty object", "{}"},
        {"empty array", " [ ] "},
        {"species file", R"({"Species": {"Name": "Ar", "Mass": 39.95}, "Type": "Species v1"})"},
        {"garbage after the object", "{} x"},
        {"comma after the object", "{},"},
        {"second object", "{}{}"},
        {"closing bracket after the array", "[1]]"},
        {"byte order mark", "\xef\xbb\xbf{}"},
        {"byte order mark alone", "\xef\xbb\xbf"},
        {"byte order mark and a brace", "\xef\xbb\xbf{"},
        {"space before the byte order mark", " \xef\xbb\xbf{}"},
        {"number at the top", "1"},
        {"text at the top", "\"x\""},
        {"null at the top", "null"},
        {"open brace", "{"},
        {"key only", "{\"a\""},
        {"key and colon", "{\"a\":"},
        {"ends in a number", "{\"a\":1"},
        {"ends in a comma", "{\"a\":1,"},
        {"comma before the brace", "{\"a\":1,}"},
        {"comma first", "{,}"},
        {"key without quotes", "{a:1}"},
        {"no colon", "{\"a\" 1}"},
        {"no comma between members", "{\"a\":1 \"b\":2}"},
        {"comma for a value", "{\"a\":,}"},
        {"brace for a value", "{\"a\":}"},
        {"comma then a number", "{\"a\":1,2}"},
        {"comma before the bracket", "[1,]"},
        {"comma alone", "[,]"},
        {"no comma between values", "[1 2]"},
        {"no comma, space before the bracket", "[1 2 ]"},
        {"no comma, file ends", "[1 2"},
        {"leading zero", "[01]"},
        {"open bracket", "["},
        {"open bracket and space", "[ "},
        {"array ends in a number", "[1"},
        {"array ends in a comma", "[1,"},
        {"array not closed", "[[]"},
        {"true", "[true]"},
        {"true at the end", "[true"},
        {"true and a space", "[true "},
        {"tru", "[tru]"},
        {"trux", "[trux]"},
        {"null", "[null]"},
        {"nul", "[nul]"},
        {"false", "[false]"},
        {"false at the end", "[false"},
        {"falsy", "[falsy]"},
        {"capital False", "[False]"},
        {"minus alone", "[-]"},
        {"point after digits", "[1.]"},
        {"point before digits", "[.5]"},
        {"point alone", "[.]"},
        {"exponent without digits", "[1e]"},
        {"exponent with a sign only", "[1e+]"},
        {"plus sign", "[+1]"},
        {"too large", "[1e400]"},
        {"too small", "[1e-400]"},
        {"negative zero", "[-0]"},
        {"smallest double", "[4.9e-324]"},
        {"below the smallest double", "[2.4e-324]"},
        {"largest double", "[1.7976931348623157e308]"},
        {"above the largest double", "[1.7976931348623159e308]"},
        {"zero with a huge exponent", "[0e99999]"},
        {"zero, point and exponent", "[0.e5]"},
        {"minus, point, exponent", "[-.e5]"},
        {"beyond 64 bits", "[9223372036854775808, -9223372036854775809]"},
        {"capital E", "[1E5, 2e-3, 3E+4]"},
        {"two zeros", "[00]"},
        {"two points", "[1.5.5]"},
        {"two exponents", "[1e5e5]"},
        {"two minus signs", "[--1]"},
        {"hexadecimal", "[0x10]"},
        {"infinity", "[Infinity]"},
        {"400 nines", '[' + QByteArray(400, '9') + ']'},
        {"308 digits", "[1" + QByteArray(308, '0') + ']'},
        {"309 digits", "[1" + QByteArray(309, '0') + ']'},
        {"5000 zeros and back", "[1" + QByteArray(5000, '0') + "e-5000]"},
        {"5000 zeros behind the point", "[0." + QByteArray(5000, '0') + "1e5001]"},
        {"5000 digits behind the point", "[1." + QByteArray(5000, '3') + ']'},
        {"smallest double, long", "[0." + QByteArray(323, '0') + "494065645841246544]"},
        {"below the smallest, long", "[0." + QByteArray(323, '0') + "247032822920623272]"},
        {"halfway below the smallest",
         "[0." + QByteArray(323, '0') + "2470328229206232720882538" + QByteArray(1000, '0') + "1]"},
        {"largest double, long", "[17976931348623157" + QByteArray(292, '0') + ']'},
        {"above the largest, long", "[17976931348623159" + QByteArray(292, '0') + ']'},
        {"exponent of 5000 digits", "[1e" + QByteArray(5000, '0') + "5]"},
        {"huge exponent", "[1e99999999999999999999999, 0e-99999999999999999999]"},
        {"unknown escape", R"(["\q"])"},
        {"escapes", R"(["\"\\\/\b\f\n\r\t\u00e9\u0000"])"},
        {"short unicode escape", R"(["\u12"])"},
        {"unicode escape at the end", R"(["\u12)"},
        {"unicode escape without digits", R"(["\u"])"},
        {"lone surrogate escape", R"(["\ud800"])"},
        {"backslash before the quote", R"(["\"])"},
        {"backslash at the end", "[\"\\"},
        {"second backslash at the end", "[\"\\n\\"},
        {"text not closed", "[\"ab"},
        {"quote at the end", "[\"ab\""},
        {"cut UTF-8", "[\"\xc3\"]"},
        {"UTF-8", "[\"\xc3\xa9\"]"},
        {"UTF-8 surrogate", "[\"\xed\xa0\x80\"]"},
        {"overlong UTF-8", "[\"\xc0\x80\", \"\xe0\x80\x80\"]"},
        {"beyond U+10FFFF", "[\"\xf4\x90\x80\x80\"]"},
        {"four bytes", "[\"\xf0\x9f\x98\x80\"]"},
        {"noncharacter", "[\"\xef\xbf\xbe\"]"},
        {"raw control characters", QByteArray("[\"\x01\x00x\"]", 7)},
        {"UTF-8 cut by the end", "[\"\xe2\x82"},
        {"byte FF", "[\"\xff\"]"},
        {"continuation byte", "[\"\x80\"]"},
        {"escaped byte above 0x7f", "{\"Type\": \"\\\xc3\xa9\"}"},
        {"escaped Latin-1 byte", "{\"Type\": \"\\\xb0\"}"},
        {"Latin-1 text", "{\"Name\": \"Caf\xe9\"}"},
        {"arrays 1024 deep", nested(1024, false)},
        {"arrays 1025 deep", nested(1025, false)},
        {"objects 1024 deep", nested(1024, true)},
        {"objects 1025 deep", nested(1025, true)},
        {"type given twice", R"({"Type": "A", "Type": "B"})"},
        {"type given over by a number", R"({"Type": "A", "x": 1, "Type": 2})"},
        {"type given over by a text", R"({"Type": 1, "Type": "B"})"},
        {"type in escapes", R"({"T\u0079pe": "Spe\u0063ies v1"})"},
        {"longer key", R"({"Types": "Species v1"})"},
        {"shorter key", R"({"Typ": "Species v1"})"},
        {"type null", R"({"Type": null})"},
        {"type true", R"({"Type": true})"},
        {"type false", R"({"Type": false})"},
        {"type array", R"({"Type": ["Species v1"]})"},
        {"type object", R"({"Type": {"Type": "Species v1"}})"},
        {"type a number", R"({"Type": -1.5e3})"},
        {"type a large integer", R"({"Type": 12345678901234567890})"},
        {"type in a nested object", R"({"x": {"Type": "Species v1"}})"},
        {"type in an array", R"([{"Type": "Species v1"}])"},
        {"type in other letter case", R"({"Type": "species v1"})"},
        {"type a lone surrogate", R"({"Type": "\ud800"})"},
        {"type of four bytes", "{\"Type\": \"\xf0\x9f\x98\x80\"}"},
        {"type of 100000 letters", "{\"Type\": \"" + QByteArray(100000, 'x') + "\"}"},
        {"type of 256 letters", "{\"Type\": \"" + QByteArray(256, 'x') + "\"}"},
        {"type of 257 letters", "{\"Type\": \"" + QByteArray(257, 'x') + "\"}"},
        {"type cut in a pair of surrogates",
         "{\"Type\": \"" + QByteArray(255, 'x') + "\xf0\x9f\x98\x80\"}"},
        {"type of 61 letters", "{\"Type\": \"" + QByteArray(61, 'x') + "\"}"},
        {"type, then garbage", R"({"Type": "Species v1"} x)"},
    };
    // The name becomes the row's tag in the output, so a failure points to its input. Among the
    // long types, 255 letters and one four-byte character put the two halves of a surrogate pair
    // at UTF-16 units 256 and 257; a cut after 256 units would part them. The rows of 256 and 257
    // letters cover the same place without a pair.
    for (const auto& [name, bytes] : rows)
        QTest::newRow(name) << bytes;
}

void TestJsonTypeScanner::agreesWithTheDocumentReader()
{
    QFETCH(QByteArray, bytes);
    // A failed check inside the helper returns from the helper, not from this function, so
    // anything added after the call would still run.
    verifyAgreement(bytes);
}

void TestJsonTypeScanner::agreesOnTheFixturesAndSeeds_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // QStringLiteral takes a literal alone, so the build has to define SOURCE_FOLDER as a quoted
    // string, not as a bare path.
    const QDir root(QStringLiteral(SOURCE_FOLDER));
    for (const char* folder : {"tests/schemas/fixtures", "fuzz/corpus"}) {
        // Subfolders are walked too, but hidden files are left out, since QDir::Hidden is not
        // asked for. The order is that of the file system, so the rows may come in another order
        // on another machine.
        QDirIterator it(root.filePath(QLatin1String(folder)), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The path from the root keeps files of the same name in different folders apart, and
            // makes the tag the same wherever the source tree lies. The content is read here,
            // while the table is built, so the test itself needs no path.
            QTest::newRow(qPrintable(root.relativeFilePath(path))) << TestFiles::read(path);
        }
    }
}

void TestJsonTypeScanner::agreesOnTheFixturesAndSeeds()
{
    QFETCH(QByteArray, bytes);
    verifyAgreement(bytes);
}

void TestJsonTypeScanner::verifyAgreement(const QByteArray& bytes)
{
    // The helper answers with a description of what differs, and with an empty text when nothing
    // does. Comparing with an empty QString, rather than testing a flag, gets that description
    // printed on failure.
    QCOMPARE(ScannerDifferential::difference(bytes), QString());
    // With single bytes, words such as true, escapes, numbers and UTF-8 sequences are all split
    // between reads. A scanner that relied on finding a whole token in its buffer would pass the
    // line above and fail here.
    QCOMPARE(ScannerDifferential::difference(bytes, 1), QString());

    // The reason a refusal gives, from the file.
    const QTemporaryDir folder;
    // The folder and the file in it go when this function returns, also after a failed check.
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("file.json"));
    QVERIFY(TestFiles::write(path, bytes));
    QString fromDocument;
    // The expected verdict and reason come from the document reader working on the bytes in
    // memory. The file written above is for the scanner's side of the comparison.
    const bool isSpecies = SpeciesFile::isSpeciesDocument(SpeciesFile::parse(bytes, &fromDocument));
    // Starts with a text that no reason equals, so the call below must set it in either case: for
    // a species file it has to be replaced by the empty reason, not left alone.
    QString scanned = QStringLiteral("left over");
    QCOMPARE(SpeciesFile::isSpeciesFile(path, &scanned), isSpecies);
    // Compares the whole wording, including any offset in it, so a change to a reason must be made
    // for both ways of reading.
    QCOMPARE(scanned, fromDocument);
}

void TestJsonTypeScanner::typeReadPastASpoiltValue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The type the scan should still report beside its error; empty where it should report none.
    QTest::addColumn<QString>("type");

    // The text ends just after the quote that opens the name, so the input stops inside a value
    // two levels down. The type was complete before that.
    QTest::newRow("cut short") << QByteArray(R"({"Type": "Species v1", "Species": {"Name": ")")
                               << "Species v1";
    // E9 is é in Latin-1, but in UTF-8 it opens a sequence of three bytes, and a quote follows
    // instead. The quote must still count as the end of the name, or the type behind it would be
    // lost.
    QTest::newRow("name in Latin-1 before the type")
        << QByteArray("{\"Species\": {\"Name\": \"Caf\xe9\"}, \"Type\": \"Species v1\"}")
        << "Species v1";
    // Two of the four digits are missing. As above, the closing quote must not be swallowed as
    // part of the escape.
    QTest::newRow("broken escape before the type")
        << QByteArray(R"({"Species": {"Name": "\u12"}, "Type": "Species v1"})") << "Species v1";
    // 1e400 is well formed but beyond the largest double, about 1.8e308. The error lies in the
    // value, not in the structure around it, so the scan can go on.
    QTest::newRow("number out of range before the type")
        << QByteArray(R"({"Dataset1": {"E": [1e400]}, "Type": "Species v1"})") << "Species v1";
    // Where the structure is lost, so is what follows.
    QTest::newRow("comma missing before the type")
        << QByteArray(R"({"Species": {} "Type": "Species v1"})") << QString();
}

// For the database compiler, which must not write over a species file
// spoilt in one place.
void TestJsonTypeScanner::typeReadPastASpoiltValue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, type);
    // The buffer keeps a pointer to the bytes and no copy, so they must outlive it and stay
    // unchanged during the scan.
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const JsonTypeScanner::Result found = JsonTypeScanner::scan(&buffer);
    // Error and type are separate answers and may both be set. A caller that took an error to mean
    // there is no type would miss the files this test is about.
    QVERIFY(found.error != QJsonParseError::NoError);
    QCOMPARE(found.type.toString(), type);
}

void TestJsonTypeScanner::stopsWhenAsked()
{
    QByteArray bytes = R"({"Type": "Species v1"})";
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // Set before the scan starts, so the outcome depends neither on a second thread nor on timing.
    const std::atomic_bool stop(true);
    QVERIFY(JsonTypeScanner::scan(&buffer, &stop).stopped);

    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("species.json"));
    QVERIFY(TestFiles::write(path, bytes));
    // Without the flag the file is accepted. This shows that the refusal below comes from the flag
    // and not from the file.
    QVERIFY(SpeciesFile::isSpeciesFile(path));
    // A stopped check answers false, just as for a file of another type. A caller that passes a
    // flag must look at the flag itself before it takes false as a verdict on the file.
    QVERIFY(!SpeciesFile::isSpeciesFile(path, nullptr, &stop));
}

// Starts a QCoreApplication, so no display is needed. The moc file is included below because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestJsonTypeScanner)
#include "tst_jsontypescanner.moc"

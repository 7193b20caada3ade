#include "exchange/tablereader.h"
#include "spectrum/pointtext.h"
#include "tests/exchange/pointvalues.h"

#include <QTest>

using PointValues::bitsOf;
using PointValues::coordinates;
using Separator = TableReader::Separator;

namespace {

TableReader::Result readColumns(const QByteArray& bytes, int x = 1, int y = 2,
                                const QString& units = QString())
{
    return TableReader(bytes).read({x, y, units});
}

} // namespace

class TestTableReader : public QObject
{
    Q_OBJECT

private slots:
    void layoutAndPoints_data();
    void layoutAndPoints();
    void columnNames_data();
    void columnNames();
    void columnChoice_data();
    void columnChoice();
    void missingColumn_data();
    void missingColumn();
    void strayLines_data();
    void strayLines();
    void noTable_data();
    void noTable();
    void numbersAsPointText_data();
    void numbersAsPointText();
    void summary();
};

void TestTableReader::layoutAndPoints_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Separator>("separator");
    QTest::addColumn<bool>("decimalComma");
    QTest::addColumn<int>("headerLines");
    QTest::addColumn<int>("firstDataLine");
    QTest::addColumn<int>("columnCount");
    QTest::addColumn<QList<double>>("points");

    const QList<double> two = {1.5, 2.25, 3, -4e-3};
    QTest::newRow("comma") << QByteArray("1.5,2.25\n3,-4e-3\n") << Separator::Comma << false << 0
                           << 1 << 2 << two;
    QTest::newRow("comma and spaces") << QByteArray(" 1.5 , 2.25\n3,\t-4e-3\n") << Separator::Comma
                                      << false << 0 << 1 << 2 << two;
    QTest::newRow("semicolon") << QByteArray("1.5;2.25\n3;-4e-3\n") << Separator::Semicolon << false
                               << 0 << 1 << 2 << two;
    QTest::newRow("semicolon, decimal comma")
        << QByteArray("12,5;3,25\n13,5;4\n") << Separator::Semicolon << true << 0 << 1 << 2
        << QList<double>{12.5, 3.25, 13.5, 4};
    QTest::newRow("tab") << QByteArray("1.5\t2.25\n3\t-4e-3\n") << Separator::Tab << false << 0 << 1
                         << 2 << two;
    QTest::newRow("tab, decimal comma")
        << QByteArray("12,5\t3,25\n13,5\t4\n") << Separator::Tab << true << 0 << 1 << 2
        << QList<double>{12.5, 3.25, 13.5, 4};
    // Whole numbers read alike with either decimal mark: the lines after decide.
    QTest::newRow("tab, decimal comma after whole numbers")
        << QByteArray("1\t2\n3\t4\n1,5\t2,5\n3,5\t4,5\n") << Separator::Tab << true << 0 << 1 << 2
        << QList<double>{1, 2, 3, 4, 1.5, 2.5, 3.5, 4.5};
    QTest::newRow("runs of spaces") << QByteArray("   1.5    2.25  \n3 \t -4e-3\n")
                                    << Separator::Spaces << false << 0 << 1 << 2 << two;
    QTest::newRow("spaces, decimal comma") << QByteArray("1,5 2,25\n3 4\n") << Separator::Spaces
                                           << true << 0 << 1 << 2 << QList<double>{1.5, 2.25, 3, 4};
    QTest::newRow("three columns") << QByteArray("1,2,3\n4,5,6\n") << Separator::Comma << false << 0
                                   << 1 << 3 << QList<double>{1, 2, 4, 5};
    QTest::newRow("trailing separator adds no column")
        << QByteArray("1,2,\n3,4,,\n") << Separator::Comma << false << 0 << 1 << 2
        << QList<double>{1, 2, 3, 4};
    QTest::newRow("quoted fields keep their separator")
        << QByteArray("\"1,5\";\"2,5\"\n\"3\";\"4\"\n") << Separator::Semicolon << true << 0 << 1
        << 2 << QList<double>{1.5, 2.5, 3, 4};
    QTest::newRow("header and comment lines counted, blank lines not")
        << QByteArray("Title: a spectrum\n# measured 2024\n\n% by us\n// at 300 K\nE,I\n\n1,2\n3,"
                      "4\n")
        << Separator::Comma << false << 5 << 8 << 2 << QList<double>{1, 2, 3, 4};
    QTest::newRow("a lone count above the data is a header line")
        << QByteArray("2\n1 2\n3 4\n") << Separator::Spaces << false << 1 << 2 << 2
        << QList<double>{1, 2, 3, 4};
    QTest::newRow("comments in the data skipped")
        << QByteArray("1 2\n# a\n3 4\n% b\n// c\n; d\n5 6") << Separator::Spaces << false << 0 << 1
        << 2 << QList<double>{1, 2, 3, 4, 5, 6};
    QTest::newRow("byte order mark")
        << QByteArray("\xef\xbb\xbf"
                      "1,2\n3,4\n")
        << Separator::Comma << false << 0 << 1 << 2 << QList<double>{1, 2, 3, 4};
    QTest::newRow("CR LF") << QByteArray("x,y\r\n1,2\r\n\r\n3,4\r\n") << Separator::Comma << false
                           << 1 << 2 << 2 << QList<double>{1, 2, 3, 4};
    QTest::newRow("CR") << QByteArray("x,y\r1,2\r\r3,4\r") << Separator::Comma << false << 1 << 2
                        << 2 << QList<double>{1, 2, 3, 4};
    QTest::newRow("no line end at the end")
        << QByteArray("1;2") << Separator::Semicolon << false << 0 << 1 << 2 << QList<double>{1, 2};
}

void TestTableReader::layoutAndPoints()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Separator, separator);
    QFETCH(bool, decimalComma);
    QFETCH(int, headerLines);
    QFETCH(int, firstDataLine);
    QFETCH(int, columnCount);
    QFETCH(QList<double>, points);

    const TableReader reader(bytes);
    const TableReader::Layout& layout = reader.layout();
    QCOMPARE(layout.separator, separator);
    QCOMPARE(layout.decimalComma, decimalComma);
    QCOMPARE(layout.headerLines, headerLines);
    QCOMPARE(layout.firstDataLine, firstDataLine);
    QCOMPARE(layout.columnCount, columnCount);

    const TableReader::Result result = reader.read({1, 2, QStringLiteral("eV")});
    QVERIFY2(result.succeeded(), qPrintable(result.error));
    QCOMPARE(coordinates(result.points), points);
    QCOMPARE(result.warnings, QStringList());
}

void TestTableReader::columnNames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("comma") << QByteArray("title\nenergy_eV, intensity\n1,2\n")
                           << QStringList{"energy_eV", "intensity"};
    QTest::newRow("from a comment")
        << QByteArray("# energy intensity\n1 2\n") << QStringList{"energy", "intensity"};
    QTest::newRow("from a // comment")
        << QByteArray("//x\ty\tz\n1\t2\t3\n") << QStringList{"x", "y", "z"};
    QTest::newRow("quoted, with separators and quotes")
        << QByteArray("\"Energy (eV); binding\";\"Counts \"\"raw\"\"\"\n1;2\n")
        << QStringList{"Energy (eV); binding", "Counts \"raw\""};
    QTest::newRow("UTF-8 after a byte order mark")
        << QByteArray("\xef\xbb\xbf\xce\xbb (nm)\tI\n1\t2\n")
        << QStringList{QStringLiteral("\u03bb (nm)"), "I"};
    QTest::newRow("trailing separator") << QByteArray("x,y,\n1,2,\n") << QStringList{"x", "y"};
    QTest::newRow("other count: none")
        << QByteArray("Energy (eV) Intensity\n1 2\n") << QStringList();
    QTest::newRow("the line above the data only")
        << QByteArray("x,y\nruns of 3\n1,2\n") << QStringList();
    QTest::newRow("no header") << QByteArray("1,2\n") << QStringList();
}

void TestTableReader::columnNames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QCOMPARE(TableReader(bytes).layout().columnNames, names);
}

void TestTableReader::columnChoice_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QList<double>>("points");

    QTest::newRow("1,3") << 1 << 3 << QList<double>{1, 3, 5, 7};
    QTest::newRow("3,1") << 3 << 1 << QList<double>{3, 1, 7, 5};
    QTest::newRow("4,2") << 4 << 2 << QList<double>{4, 2, 8, 6};
    QTest::newRow("2,2") << 2 << 2 << QList<double>{2, 2, 6, 6};
}

void TestTableReader::columnChoice()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QList<double>, points);

    const TableReader reader("E;I1;I2;I3\n1;2;3;4\n5;6;7;8\n");
    QCOMPARE(reader.layout().columnCount, 4);
    QCOMPARE(reader.layout().columnNames, (QStringList{"E", "I1", "I2", "I3"}));
    const TableReader::Result result = reader.read({x, y, QString()});
    QVERIFY2(result.succeeded(), qPrintable(result.error));
    QCOMPARE(coordinates(result.points), points);
    QVERIFY(
        result.summary.first().contains(QStringLiteral("columns %1 and %2 of 4").arg(x).arg(y)));
}

void TestTableReader::missingColumn_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("error");

    QTest::newRow("y beyond") << 1 << 4 << "line 2: there is no column 4, the table has 3 columns";
    QTest::newRow("x beyond") << 5 << 2 << "line 2: there is no column 5, the table has 3 columns";
    QTest::newRow("zero") << 0 << 2 << "line 2: there is no column 0, the table has 3 columns";
}

void TestTableReader::missingColumn()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, error);
    const TableReader::Result result = readColumns("a b c\n1 2 3\n", x, y);
    QCOMPARE(result.error, error);
    QVERIFY(result.points.isEmpty());
}

void TestTableReader::strayLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<double>>("points");
    QTest::addColumn<QStringList>("warnings");

    QTest::newRow("a word, a short line, a footer")
        << QByteArray("x y z\r\n1 2 3\r\n3 oops 3\r\n\r\n4\r\n5 6 7\r\nEND\r\n")
        << QList<double>{1, 2, 5, 6}
        << QStringList{"line 3 skipped: no number in column 2",
                       "line 5 skipped: no number in column 2",
                       "line 7 skipped: no number in column 1"};
    QTest::newRow("values that are no finite number")
        << QByteArray("1 2\nnan 3\n4 inf\n1e999 5\n8 9\n") << QList<double>{1, 2, 8, 9}
        << QStringList{"line 2 skipped: no number in column 1",
                       "line 3 skipped: no number in column 2",
                       "line 4 skipped: no number in column 1"};
    QTest::newRow("a point where a decimal comma is")
        << QByteArray("1,5;2\n2.5;3\n") << QList<double>{1.5, 2}
        << QStringList{"line 2 skipped: no number in column 1"};
    QTest::newRow("an empty field") << QByteArray("1,2\n,3\n4,5\n") << QList<double>{1, 2, 4, 5}
                                    << QStringList{"line 2 skipped: no number in column 1"};

    QByteArray many = "0 0\n";
    QStringList named;
    for (int line = 2; line <= 16; ++line) {
        many += "- -\n";
        if (line <= 11)
            named << QStringLiteral("line %1 skipped: no number in column 1").arg(line);
    }
    many += "1 1\n";
    named << QStringLiteral("5 more lines of the data skipped");
    QTest::newRow("the first ten named, the rest counted")
        << many << QList<double>{0, 0, 1, 1} << named;
}

void TestTableReader::strayLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<double>, points);
    QFETCH(QStringList, warnings);

    const TableReader::Result result = readColumns(bytes);
    QVERIFY2(result.succeeded(), qPrintable(result.error));
    QCOMPARE(coordinates(result.points), points);
    QCOMPARE(result.warnings, warnings);
    // The summary ends with the same warnings.
    QCOMPARE(result.summary.mid(result.summary.size() - warnings.size()), warnings);
}

void TestTableReader::noTable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");

    const QString noText = QStringLiteral("no table of numbers: the file holds no text");
    QTest::newRow("empty") << QByteArray() << noText;
    QTest::newRow("byte order mark only") << QByteArray("\xef\xbb\xbf") << noText;
    QTest::newRow("blank lines") << QByteArray("\n  \r\n\t\n") << noText;
    QTest::newRow("one line of words") << QByteArray("energy intensity")
                                       << "no table of numbers: its only line holds no two numbers";
    QTest::newRow("words") << QByteArray("Energy,Intensity\nnone measured\n# later\n")
                           << "no table of numbers: none of its 3 lines holds two or more numbers";
    QTest::newRow("one column")
        << QByteArray("1\n2\n3\n")
        << "no table of numbers: none of its 3 lines holds two or more numbers";
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                            << "no table of numbers: none of its 3 lines holds two or more numbers";
}

void TestTableReader::noTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);

    const TableReader reader(bytes);
    QCOMPARE(reader.layout().columnCount, 0);
    QCOMPARE(reader.layout().separator, Separator::None);
    const TableReader::Result result = reader.read({1, 2, QString()});
    QCOMPARE(result.error, error);
    QVERIFY(result.points.isEmpty());
    QVERIFY(result.summary.isEmpty());
}

void TestTableReader::numbersAsPointText_data()
{
    QTest::addColumn<QString>("token");

    QTest::newRow("plain") << "12.375";
    QTest::newRow("signs") << "+.5";
    QTest::newRow("negative zero") << "-0";
    QTest::newRow("exponent") << "6.02214076E+23";
    QTest::newRow("no digit after the point") << "5.";
    QTest::newRow("subnormal") << "4.9e-324";
    QTest::newRow("underflow") << "1e-400";
    QTest::newRow("overflow") << "1.8e308";
    QTest::newRow("long mantissa") << "0.1000000000000000055511151231257827021181583404541015625";
    QTest::newRow("longer than the buffer")
        << "3.14159265358979323846264338327950288419716939937510582097494459230781640628";
    QTest::newRow("largest exact power") << "9007199254740992e22";
    QTest::newRow("beyond the exact powers") << "1e23";
    QTest::newRow("smallest exact power") << "1.5e-22";
    QTest::newRow("below the exact powers") << "15e-24";
    QTest::newRow("mantissa beyond 2^53") << "9007199254740993";
    QTest::newRow("twenty digits") << "12345678901234567890";
    QTest::newRow("leading zeros") << "0000000000000000000001.25";
    QTest::newRow("long exponent") << "1e-0000000000000000000000003";
    QTest::newRow("no digit") << ".e1";
    QTest::newRow("sign alone") << "+";
    QTest::newRow("letter after the number") << "1e5x";
    QTest::newRow("word") << "nan";
    QTest::newRow("infinity") << "-inf";
    QTest::newRow("hexadecimal") << "0x1p3";
    QTest::newRow("exponent without digits") << "1e";
    QTest::newRow("two signs") << "--1";
    QTest::newRow("non-breaking space") << "7\u00a0";
    QTest::newRow("non-ASCII digit") << "\u0663";
}

// Whatever the point text makes of a token, a table field makes of it, with a
// decimal point or a decimal comma, followed by a separator or at the end of
// its line.
void TestTableReader::numbersAsPointText()
{
    QFETCH(QString, token);

    double expected = 0;
    const bool number = PointText::parseNumber(token, &expected);
    QString commaToken = token;
    commaToken.replace(u'.', u',');
    for (const QString& field : {token, commaToken}) {
        for (const char* separator : {";", "\t", " ", ","}) {
            if (field.contains(u',') && *separator == ',')
                continue;
            const QByteArray s(separator);
            const QByteArray f = field.toUtf8();
            const QByteArray bytes =
                "0" + s + "0" + s + "0\n0" + s + f + s + "0\n0" + s + "0" + s + f + "\n";
            const TableReader::Result result = readColumns(bytes, 2, 3);
            const QByteArray where = "separator '" + s + "', field " + f;
            QVERIFY2(result.succeeded(), where.constData());
            QVERIFY2(result.points.size() == (number ? 3 : 1), where.constData());
            if (number) {
                QCOMPARE(bitsOf(result.points[1].x()), bitsOf(expected));
                QCOMPARE(bitsOf(result.points[2].y()), bitsOf(expected));
            }
        }
    }
}

void TestTableReader::summary()
{
    const QByteArray bytes = "Wavelength scan\r\n# lamp 2\r\nnm;counts;error\r\n"
                             "800;3;0,1\r\n; dark frame\r\n400;x;0,1\r\n200;1;0,2\r\n";
    const TableReader::Result result = readColumns(bytes, 1, 2, QStringLiteral("NANOMETERS"));
    QVERIFY2(result.succeeded(), qPrintable(result.error));
    QCOMPARE(
        result.summary,
        (QStringList{"2 points read from columns 1 and 2 of 3 (semicolon-separated, decimal comma)",
                     "3 header lines skipped", "1 comment line skipped in the data",
                     "x in nm converted to eV (E = hc/\u03bb), points ordered by ascending energy",
                     "line 6 skipped: no number in column 2"}));
    QCOMPARE(result.points.size(), 2);
    QCOMPARE(result.points[0].y(), 3.0);
    QCOMPARE(result.points[1].y(), 1.0);

    const TableReader::Result none = readColumns("0 1\n-2 3\n", 1, 2, QStringLiteral("nm"));
    QCOMPARE(none.error, "no point: none of the 2 x values in nm converts to an energy");
    QVERIFY(none.points.isEmpty());
}

QTEST_APPLESS_MAIN(TestTableReader)
#include "tst_tablereader.moc"

#include "exchange/jcampreader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString realFiles = QStringLiteral(FIXTURES "/jcamp-dx/");
const QString peerFiles = QStringLiteral(FIXTURES "/jcamp-dx-peer/");

QByteArray realText(const QString& name)
{
    QFile file(realFiles + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

struct PeerBlock
{
    QString title;
    QString xUnits;
    double observeFrequency = 0;
    qsizetype count = 0;
    std::vector<double> x;
    std::vector<double> y;
};

QList<PeerBlock> peerBlocks(const QString& name)
{
    QFile file(peerFiles + QString(name).replace(QStringLiteral(".jdx"), QStringLiteral(".json")));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    QList<PeerBlock> blocks;
    for (const QJsonValue block : QJsonDocument::fromJson(file.readAll())["blocks"].toArray()) {
        PeerBlock peer{block["title"].toString(),
                       block["xUnits"].toString(),
                       block["observeFrequency"].toDouble(),
                       block["count"].toInteger(),
                       {},
                       {}};
        for (const QJsonValue x : block["x"].toArray())
            peer.x.push_back(x.toDouble());
        for (const QJsonValue y : block["y"].toArray())
            peer.y.push_back(y.toDouble());
        blocks.append(peer);
    }
    return blocks;
}

double largest(const std::vector<double>& values)
{
    double most = 0;
    for (const double v : values)
        most = std::max(most, std::fabs(v));
    return most;
}

// Where ours and theirs differ by more than 1e-9 of the larger value, or of
// the series' largest for values near zero; -1 where they agree.
qsizetype firstDifference(const std::vector<double>& ours, const std::vector<double>& theirs)
{
    const double scale = std::max(largest(ours), largest(theirs));
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const double bound = 1e-9 * std::max({std::fabs(ours[i]), std::fabs(theirs[i]), scale});
        if (!(std::fabs(ours[i] - theirs[i]) <= bound))
            return qsizetype(i);
    }
    return -1;
}

// The message of a difference at i; none where there is none (-1), as the
// message is made whether the check fails or not.
QByteArray differenceText(const char* what, qsizetype i, const std::vector<double>& ours,
                          const std::vector<double>& theirs)
{
    if (i < 0)
        return QByteArray();
    return QByteArray(what) + " differs at point " + QByteArray::number(i) + ": ours " +
           QByteArray::number(ours[std::size_t(i)], 'g', 17) + ", the peer's " +
           QByteArray::number(theirs[std::size_t(i)], 'g', 17);
}

// Linear interpolation of points in ascending x at x.
double interpolated(const std::vector<double>& xs, const std::vector<double>& ys, double x)
{
    const auto after = std::upper_bound(xs.begin(), xs.end(), x);
    if (after == xs.begin())
        return ys.front();
    if (after == xs.end())
        return ys.back();
    const std::size_t i = std::size_t(after - xs.begin());
    return ys[i - 1] + (ys[i] - ys[i - 1]) * (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
}

JcampReader::Block onlyBlock(const QByteArray& text)
{
    JcampReader::Result result = JcampReader::read(text);
    if (result.error || result.blocks.size() != 1)
        qFatal("expected one block: %s", qPrintable(result.error ? result.error->text : "none"));
    return result.blocks.takeFirst();
}

// A file of one block around an (X++(Y..Y)) table, its points at x 1, 2,
// 3... in steps of 1.
QByteArray spacedFile(const QByteArray& table)
{
    return "##TITLE= made for the test\n##JCAMP-DX= 4.24\n##XFACTOR= 1\n##YFACTOR= 1\n"
           "##DELTAX= 1\n##XYDATA= (X++(Y..Y))\n" +
           table + "\n##END=\n";
}

} // namespace

class TestJcampReader : public QObject
{
    Q_OBJECT

private slots:
    void realFilesGiveThePeersPoints_data();
    void realFilesGiveThePeersPoints();
    void dupAfterCheckValueRepeatsIt();
    void commentAfterFactorKeepsTheFactor();
    void realFilesWarnOnlyWhereHeaderAndDataDisagree_data();
    void realFilesWarnOnlyWhereHeaderAndDataDisagree();
    void blockTexts_data();
    void blockTexts();
    void peakTablesAreLineSpectra_data();
    void peakTablesAreLineSpectra();
    void compressedForms_data();
    void compressedForms();
    void lineEndsGiveTheSamePoints_data();
    void lineEndsGiveTheSamePoints();
    void unreadableBlocks_data();
    void unreadableBlocks();
    void unreadableFiles_data();
    void unreadableFiles();
    void compoundFileKeepsItsReadableBlocks();
    void blockCountIsChecked();
};

void TestJcampReader::realFilesGiveThePeersPoints_data()
{
    QTest::addColumn<QString>("name");
    const QStringList names =
        QDir(realFiles).entryList({QStringLiteral("*.jdx")}, QDir::Files, QDir::Name);
    QVERIFY(names.size() == 41);
    for (const QString& name : names) {
        // Where the peer does not read as the standard says: the tests below.
        if (name != QLatin1String("dupinc2.jdx") && name != QLatin1String("jtpolys.jdx"))
            QTest::newRow(qPrintable(name)) << name;
    }
}

void TestJcampReader::realFilesGiveThePeersPoints()
{
    QFETCH(QString, name);
    const JcampReader::Result result = JcampReader::read(realText(name));
    QVERIFY2(!result.error, qPrintable(result.error ? result.error->text : QString()));
    const QList<PeerBlock> peer = peerBlocks(name);
    QCOMPARE(result.blocks.size(), peer.size());
    for (qsizetype b = 0; b < peer.size(); ++b) {
        const JcampReader::Block& block = result.blocks.at(b);
        QVERIFY2(!block.error, qPrintable(block.error ? block.error->text : QString()));
        QCOMPARE(qsizetype(block.x.size()), peer[b].count);
        QCOMPARE(block.y.size(), block.x.size());
        // The peer gives an NMR spectrum in ppm, the file in Hz as we do;
        // and where the file names a reference of its own software
        // (sqzdec1.jdx: ##$OFFSET=), the peer's scale starts there rather
        // than at FIRSTX. Ours starts at FIRSTX.
        std::vector<double> peerX = peer[b].x;
        if (peer[b].xUnits == QLatin1String("PPM") && block.xUnits.trimmed() == "HZ") {
            const double shift = block.x.front() - peerX.front() * peer[b].observeFrequency;
            for (double& x : peerX)
                x = x * peer[b].observeFrequency + shift;
        }
        const qsizetype x = firstDifference(block.x, peerX);
        QVERIFY2(x < 0, differenceText("x", x, block.x, peerX).constData());
        const qsizetype y = firstDifference(block.y, peer[b].y);
        QVERIFY2(y < 0, differenceText("y", y, block.y, peer[b].y).constData());
    }
}

// dupinc2.jdx has, twice, a DUP count right after a line's DIF check value
// ("2887.024A666T..."). The count includes the check value, so the point
// after it is that value again; the peer repeats the spectrum's first
// value there instead, and is off for the rest of those two lines. The
// same spectrum as plain pairs, derived from this file on a grid of 1/CM
// (xyinc1.jdx), agrees with our reading everywhere.
void TestJcampReader::dupAfterCheckValueRepeatsIt()
{
    const JcampReader::Block block = onlyBlock(realText(QStringLiteral("dupinc2.jdx")));
    const PeerBlock peer = peerBlocks(QStringLiteral("dupinc2.jdx")).constFirst();
    QCOMPARE(qsizetype(block.x.size()), peer.count);
    QCOMPARE(firstDifference(block.x, peer.x), -1);

    QCOMPARE(block.y[2579], 16.66);
    QCOMPARE(block.y[2580], 16.66);
    QCOMPARE(peer.y[2580], 44.97);
    // Only the points of those two lines differ from the peer's.
    for (std::size_t i = 0; i < block.y.size(); ++i) {
        const bool peerWrong = (i >= 2580 && i <= 2606) || (i >= 3429 && i <= 3482);
        QVERIFY2((block.y[i] == peer.y[i]) != peerWrong, qPrintable(QString::number(i)));
    }

    // Transmittance in per cent against the derived fraction: within half
    // a per cent at every point, where the peer's reading is off by 32.
    const JcampReader::Block derived = onlyBlock(realText(QStringLiteral("xyinc1.jdx")));
    double worst = 0;
    for (std::size_t i = 0; i < derived.x.size(); ++i)
        worst = std::max(
            worst, std::fabs(interpolated(block.x, block.y, derived.x[i]) - 100 * derived.y[i]));
    QVERIFY2(worst < 0.6, qPrintable(QString::number(worst)));
}

// jtpolys.jdx writes "##YFACTOR= 2.384185791e-09    $$ this expands data to
// fill a 32 bit word"; the comment ends the value, which stays the factor.
// The peer drops the factor and gives the table's integers.
void TestJcampReader::commentAfterFactorKeepsTheFactor()
{
    const JcampReader::Block block = onlyBlock(realText(QStringLiteral("jtpolys.jdx")));
    const PeerBlock peer = peerBlocks(QStringLiteral("jtpolys.jdx")).constFirst();
    QCOMPARE(qsizetype(block.y.size()), peer.count);
    QCOMPARE(firstDifference(block.x, peer.x), -1);
    std::vector<double> scaled = peer.y;
    for (double& y : scaled)
        y *= 2.384185791e-09;
    const qsizetype y = firstDifference(block.y, scaled);
    QVERIFY2(y < 0, differenceText("y", y, block.y, scaled).constData());
    // As its header says: transmittance from 0.34 to 1.02.
    QCOMPARE(block.y.front(), 411726930 * 2.384185791e-09);
    QVERIFY(block.warnings.isEmpty());
}

void TestJcampReader::realFilesWarnOnlyWhereHeaderAndDataDisagree_data()
{
    QTest::addColumn<QString>("name");
    // "line: words of the warning", in the order of the lines.
    QTest::addColumn<QStringList>("expected");
    const QMap<QString, QStringList> faults{
        {"blckpac1.jdx", {"24: FIRSTY", "83: FIRSTY", "142: FIRSTY", "201: FIRSTY", "260: FIRSTY"}},
        {"fixdec2.jdx",
         {"23: DELTAX is -0.0015802710, but FIRSTX, LASTX and NPOINTS space the "
          "points by -0.3162942254"}},
        {"jtpolysd.jdx",
         {"18: FIRSTY is 9.81633484363556E-0001, but the first y times YFACTOR "
          "is 0.9833762491"}},
        {"xyinc2.jdx",
         {"7: NPOINTS is 298, but the table holds 350 points",
          "35: the line's X times XFACTOR is 28, but its first point is at 2814; 246 more lines "
          "differ"}},
        {"o06.jdx", {"2077: page N=2 (SPECTRUM/IMAG) is not read"}},
        {"o07.jdx", {"199: page N=2 (SPECTRUM/IMAG) is not read"}},
        {"o08.jdx", {"365: page N=2"}},
        {"o09.jdx", {"241: page N=2"}},
        {"o10.jdx", {"180: page N=2"}},
        {"ofid1.jdx", {"2073: page N=2 (FID/IMAG) is not read"}},
        {"ofid2.jdx", {"599: page N=2"}},
        {"ofid3.jdx", {"481: page N=2"}},
        {"ofid4.jdx", {"528: page N=2"}},
    };
    for (const QString& name :
         QDir(realFiles).entryList({QStringLiteral("*.jdx")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << name << faults.value(name);
}

void TestJcampReader::realFilesWarnOnlyWhereHeaderAndDataDisagree()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    const JcampReader::Result result = JcampReader::read(realText(name));
    QVERIFY(result.warnings.isEmpty());
    QStringList found;
    for (const JcampReader::Block& block : result.blocks) {
        for (const JcampReader::Message& warning : block.warnings)
            found.append(QString::number(warning.line) + QStringLiteral(": ") + warning.text);
    }
    QCOMPARE(found.size(), expected.size());
    for (qsizetype i = 0; i < found.size(); ++i)
        QVERIFY2(found[i].startsWith(expected[i]), qPrintable(found[i]));
}

void TestJcampReader::blockTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("block");
    QTest::addColumn<QStringList>("texts"); // title, origin, owner, date, data type, units
    QTest::newRow("comment lines after the title, origin going on over lines")
        << "dupinc2.jdx" << 0
        << QStringList{"Indene (dupinc2.jdx)",
                       "JCAMP-DX Test Disk 1.04\nR.S.McDonald, 9 Woodside Dr., Burnt Hills, NY "
                       "12027,\nTEL 518-399-5145, FAX 518-399-6868, EMail RMCDJCAMP@aol.com",
                       "Public Domain",
                       "",
                       "INFRARED SPECTRUM",
                       "1/CM",
                       "TRANSMITTANCE"};
    QTest::newRow("lines ending in CR, a comment right after the title")
        << "mactab2.jdx" << 0
        << QStringList{"cholesterol (mactab2.jdx)",
                       "UWI, Mona, JAMAICA",
                       "public domain",
                       "",
                       "MASS SPECTRUM",
                       "MASS UNITS",
                       "ARBITRARY"};
    QTest::newRow("date and time")
        << "dupdec1.jdx" << 0
        << QStringList{"dupdec1.jdx",       "Chem. Dep't, UWI, JAMAICA", "public domain",
                       "97/01/01 13:24:13", "INFRARED SPECTRUM",         "1/CM",
                       "TRANSMITTANCE"};
    QTest::newRow("long date, units of an NTUPLES")
        << "o07.jdx" << 0
        << QStringList{"o-dichlorobenzene", "Dept of Chemistry, UWI, Mona, JAMAICA",
                       "public domain",     "1997/08/29  16:47:44.00  +0500",
                       "NMR SPECTRUM",      "HZ",
                       "ARBITRARY UNITS"};
    QTest::newRow("second block of a compound file, an empty owner")
        << "compound.jdx" << 1
        << QStringList{"block 2",
                       "Chemistry Department, UWI, Mona",
                       "",
                       "95/11/29 18:32:28",
                       "INFRARED SPECTRUM",
                       "1/CM",
                       "TRANSMITTANCE"};
}

void TestJcampReader::blockTexts()
{
    QFETCH(QString, name);
    QFETCH(int, block);
    QFETCH(QStringList, texts);
    const JcampReader::Block read = JcampReader::read(realText(name)).blocks.at(block);
    QCOMPARE((QStringList{read.title, read.origin, read.owner, read.date, read.dataType,
                          read.xUnits, read.yUnits}),
             texts);
}

void TestJcampReader::peakTablesAreLineSpectra_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("peakTable");
    QTest::newRow("peak table") << "pktab1.jdx" << true;
    QTest::newRow("peak tables of a compound file") << "blckpkt1.jdx" << true;
    QTest::newRow("XYDATA") << "dupinc1.jdx" << false;
    QTest::newRow("XYDATA of an NTUPLES") << "o07.jdx" << false;
}

void TestJcampReader::peakTablesAreLineSpectra()
{
    QFETCH(QString, name);
    QFETCH(bool, peakTable);
    for (const JcampReader::Block& block : JcampReader::read(realText(name)).blocks)
        QCOMPARE(block.peakTable, peakTable);
}

void TestJcampReader::compressedForms_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QList<double>>("y");
    QTest::newRow("AFFN with signs, points and exponents")
        << QByteArray("1 10 -2.5 +3 1.5E+01 25e-1") << QList<double>{10, -2.5, 3, 15, 2.5};
    // Each the double nearest to the decimal, as the compiler reads it.
    QTest::newRow("AFFN decimals and long mantissas")
        << QByteArray("1 0.1 0.3 -123.456 7.0E-03 4.47999984025955E-0001 9007199254740993 "
                      "12345678901234567890 0.000000000000000000001")
        << QList<double>{0.1,
                         0.3,
                         -123.456,
                         7.0E-03,
                         4.47999984025955E-0001,
                         9007199254740993.0,
                         12345678901234567890.0,
                         0.000000000000000000001};
    QTest::newRow("PAC") << QByteArray("1+10-2+3") << QList<double>{10, -2, 3};
    QTest::newRow("SQZ, an E without a sign a digit")
        << QByteArray("1@A1a2E5") << QList<double>{0, 11, -12, 55};
    QTest::newRow("DIF from the value before")
        << QByteArray("1A0J%k") << QList<double>{10, 11, 11, 9};
    QTest::newRow("DUP of a value") << QByteArray("1A0TB") << QList<double>{10, 10, 2};
    QTest::newRow("DUP of a difference repeats the difference")
        << QByteArray("1A0JU") << QList<double>{10, 11, 12, 13};
    QTest::newRow("DIF check value begins the next line")
        << QByteArray("1A0J\n2A1K") << QList<double>{10, 11, 13};
    QTest::newRow("DUP after the check value counts it")
        << QByteArray("1A0J\n2A1TK") << QList<double>{10, 11, 11, 13};
    QTest::newRow("after a DUP of a difference, the check value")
        << QByteArray("1A0JT\n3A2K") << QList<double>{10, 11, 12, 14};
    QTest::newRow("last line of the check value alone")
        << QByteArray("1A0J\n2A1") << QList<double>{10, 11};
    QTest::newRow("no check after a line that ends in a value")
        << QByteArray("1A0JA2\n4A3") << QList<double>{10, 11, 12, 13};
    QTest::newRow("comments and separators")
        << QByteArray("$$ a comment line\n1 A0, J $$ checkpoint\n\n2 A1") << QList<double>{10, 11};
}

void TestJcampReader::compressedForms()
{
    QFETCH(QByteArray, table);
    QFETCH(QList<double>, y);
    const JcampReader::Block block = onlyBlock(spacedFile(table));
    QVERIFY2(!block.error, qPrintable(block.error ? block.error->text : QString()));
    QCOMPARE(QList<double>(block.y.begin(), block.y.end()), y);
    QCOMPARE(block.x.size(), block.y.size());
}

void TestJcampReader::lineEndsGiveTheSamePoints_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("ASDF, CR LF") << "dupdec2.jdx";
    QTest::newRow("AFFN, LF") << "o03.jdx";
    QTest::newRow("peak table, CR") << "mactab1.jdx";
}

void TestJcampReader::lineEndsGiveTheSamePoints()
{
    QFETCH(QString, name);
    QByteArray text = realText(name);
    const JcampReader::Block written = JcampReader::read(text).blocks.constFirst();
    text.replace("\r\n", "\n").replace('\r', '\n');
    for (const QByteArray& end : {QByteArray("\n"), QByteArray("\r\n"), QByteArray("\r")}) {
        const JcampReader::Block block = onlyBlock(QByteArray(text).replace("\n", end));
        QCOMPARE(block.x, written.x);
        QCOMPARE(block.y, written.y);
        QCOMPARE(block.title, written.title);
    }
}

void TestJcampReader::unreadableBlocks_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    QByteArray checked = realText(QStringLiteral("dupinc1.jdx"));
    // Line 21 ends in a DIF; the check value of line 22 is changed.
    checked.replace("\n2860C865", "\n2860C866");
    QTest::newRow("a check value that is not the last y")
        << checked << 22
        << "the check value 3866 at the line's start is not the last y of the line before (3865)";
    QByteArray series = realText(QStringLiteral("o07.jdx"));
    series.replace("(X++(I..I))", "(X++(R..R))");
    QTest::newRow("NTUPLES series") << series << 199 << "page N=2 holds R again";
    QByteArray twoDimensions = realText(QStringLiteral("o06.jdx"));
    twoDimensions.replace("INDEPENDENT,   DEPENDENT,     DEPENDENT",
                          "INDEPENDENT,   INDEPENDENT,   DEPENDENT");
    QTest::newRow("two independent variables") << twoDimensions << 18 << "a 2-D spectrum";
    QTest::newRow("number of dimensions")
        << spacedFile("1 2 3").replace("##XFACTOR", "##NUM DIM= 2\n##XFACTOR") << 3 << "2-D";
    QTest::newRow("missing value") << spacedFile("1 2 ? 3") << 7 << "a missing value (?)";
    QTest::newRow("foreign character") << spacedFile("1 2\n2 3#") << 8 << "'#' is no part";
    QTest::newRow("line without its X") << spacedFile("A1J2") << 7 << "does not begin with its X";
    QTest::newRow("difference first") << spacedFile("1 J1") << 7 << "a difference with no value";
    QTest::newRow("repeat first") << spacedFile("1 T") << 7 << "nothing before it to repeat";
    QTest::newRow("repeat after repeat") << spacedFile("1 A1TT") << 7 << "nothing before it";
    QTest::newRow("repeat beyond any spectrum")
        << spacedFile("1 A1s99999999") << 7 << "more than 20,000,000 points";
    QTest::newRow("two points in a number") << spacedFile("1 1.2.3") << 7 << "a second point";
    QTest::newRow("a number out of range") << spacedFile("1 1E+999") << 7 << "out of range";
    QTest::newRow("factor times value out of range")
        << spacedFile("1 1E+300").replace("##YFACTOR= 1", "##YFACTOR= 1E+300") << 6
        << "out of the range of numbers";
    QTest::newRow("factor no number") << spacedFile("1 2").replace("##YFACTOR= 1", "##YFACTOR= one")
                                      << 4 << "YFACTOR one is no number";
    QTest::newRow("no points") << spacedFile("") << 6 << "the table holds no points";
    QTest::newRow("no table") << QByteArray("##TITLE= t\n##XUNITS= EV\n##END=\n") << 1
                              << "holds no data table";
    QTest::newRow("table form") << QByteArray("##TITLE= t\n##PEAK TABLE= (XYW..XYW)\n1 2 3\n##END=")
                                << 2 << "the table form (XYW..XYW) cannot be read";
    QTest::newRow("x without y") << QByteArray(
                                        "##TITLE= t\n##XYPOINTS= (XY..XY)\n1,2; 3,4; 5\n##END=")
                                 << 3 << "an x without its y";
    QTest::newRow("SQZ in pairs") << QByteArray("##TITLE= t\n##XYPOINTS= (XY..XY)\n1,A2\n##END=")
                                  << 3 << "'A' is no part";
    QTest::newRow("unknown spacing")
        << QByteArray("##TITLE= t\n##XYDATA= (X++(Y..Y))\n1 2 3\n##END=") << 2
        << "the spacing of the points is not known";
}

void TestJcampReader::unreadableBlocks()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, reason);
    const JcampReader::Result result = JcampReader::read(text);
    QVERIFY2(!result.error, qPrintable(result.error ? result.error->text : QString()));
    QCOMPARE(result.blocks.size(), 1);
    const JcampReader::Block& block = result.blocks.constFirst();
    QVERIFY(block.error);
    QVERIFY2(block.error->text.contains(reason), qPrintable(block.error->text));
    QCOMPARE(block.error->line, line);
    QVERIFY(block.x.empty() && block.y.empty());
}

void TestJcampReader::unreadableFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    QByteArray cut = realText(QStringLiteral("dupinc1.jdx"));
    cut.truncate(cut.indexOf("##END="));
    QTest::newRow("missing END") << cut << 36 << "the block begun at line 1 has no ##END=";
    QByteArray compound = realText(QStringLiteral("compound.jdx"));
    compound.remove(compound.indexOf("##END="), 6);
    QTest::newRow("END missing inside a compound file")
        << compound << 84 << "a ##TITLE= before the ##END= of the block begun at line 7";
    QTest::newRow("a table of numbers") << QByteArray("x,y\n1,2\n3,4\n") << 1 << "no ##TITLE=";
    QTest::newRow("empty") << QByteArray() << 1 << "no ##TITLE=";
    QTest::newRow("label before the title")
        << QByteArray("\n##XUNITS= EV\n##TITLE= t\n") << 2 << "##XUNITS= before the first ##TITLE=";
    QTest::newRow("link block without blocks")
        << QByteArray("##TITLE= t\n##BLOCKS= 1\n##END=\n") << 1 << "holds no blocks";
}

void TestJcampReader::unreadableFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, reason);
    const JcampReader::Result result = JcampReader::read(text);
    QVERIFY(result.error);
    QVERIFY2(result.error->text.contains(reason), qPrintable(result.error->text));
    QCOMPARE(result.error->line, line);
    QVERIFY(result.blocks.isEmpty());
}

void TestJcampReader::compoundFileKeepsItsReadableBlocks()
{
    QByteArray text = realText(QStringLiteral("blckpac1.jdx"));
    // A letter that is no part of a number in the second block's table.
    const qsizetype second = text.indexOf("##XYDATA=", text.indexOf("(t2)"));
    text.insert(text.indexOf("-66958", second) + 6, '#');
    const JcampReader::Result result = JcampReader::read(text);
    QVERIFY(!result.error);
    QCOMPARE(result.blocks.size(), 5);
    for (qsizetype b = 0; b < 5; ++b) {
        const JcampReader::Block& block = result.blocks.at(b);
        QCOMPARE(bool(block.error), b == 1);
        QCOMPARE(block.x.size(), b == 1 ? 0u : 176u);
        QVERIFY(block.title.endsWith(QStringLiteral("(t%1)").arg(b + 1)));
    }
    QVERIFY(result.blocks.at(1).error->text.contains("'#' is no part of a number"));
}

void TestJcampReader::blockCountIsChecked()
{
    QByteArray text = realText(QStringLiteral("compound.jdx"));
    text.replace("##BLOCKS=5", "##BLOCKS=4");
    const JcampReader::Result result = JcampReader::read(text);
    QCOMPARE(result.blocks.size(), 5);
    QCOMPARE(result.warnings.size(), 1);
    QCOMPARE(result.warnings.constFirst().line, 4);
    QCOMPARE(result.warnings.constFirst().text,
             QStringLiteral("##BLOCKS= is 4, but the link block holds 5 blocks"));
}

QTEST_GUILESS_MAIN(TestJcampReader)
#include "tst_jcampreader.moc"

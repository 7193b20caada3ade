// The points the editor exports, read back through the readers it imports
// with: the same points to the precision written.

#include "exchange/jcampreader.h"
#include "exchange/jcampwriter.h"
#include "exchange/tablereader.h"
#include "exchange/tablewriter.h"
#include "tests/exchange/pointvalues.h"
#include "tests/support/jcampfile.h"

#include <QTest>

#include <cmath>
#include <limits>

using Table = JcampWriter::Table;
Q_DECLARE_METATYPE(Table)

namespace {
QList<QPointF> pointsOf(const JcampFile::Points& read)
{
    QList<QPointF> points;
    for (qsizetype i = 0; i < read.x.size(); ++i)
        points.append({read.x[i], read.y[i]});
    return points;
}

// x0 + i * step for i below count, with y made from i.
QList<QPointF> grid(double x0, double step, int count)
{
    QList<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.append({x0 + i * step, std::sin(i * 0.37) * 1e3 + i});
    return points;
}

JcampReader::Block onlyBlock(const QByteArray& text)
{
    JcampReader::Result result = JcampReader::read(text);
    if (result.error)
        qWarning("%s at line %lld", qPrintable(result.error->text),
                 static_cast<long long>(result.error->line));
    if (result.error || result.blocks.size() != 1 || !result.warnings.isEmpty())
        return {};
    return result.blocks.takeFirst();
}

// Bit for bit: -0 is not 0.
QList<quint64> bitsOf(const QList<QPointF>& points)
{
    QList<quint64> bits;
    for (const double value : PointValues::coordinates(points))
        bits.append(PointValues::bitsOf(value));
    return bits;
}

QString messages(const QList<JcampReader::Message>& list)
{
    QStringList texts;
    for (const JcampReader::Message& message : list)
        texts.append(QStringLiteral("line %1: %2").arg(message.line).arg(message.text));
    return texts.join(QLatin1Char('\n'));
}
} // namespace

class TestPointExport : public QObject
{
    Q_OBJECT

private slots:
    void roundTrips_data();
    void roundTrips();
    void headerReadsBack();
};

void TestPointExport::roundTrips_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<bool>("lineSpectrum");
    QTest::addColumn<Table>("table");

    QString problem;
    const QList<QPointF> real =
        pointsOf(JcampFile::readXyTable(QStringLiteral(FIXTURES "/xyinc1.jdx"), &problem));
    QVERIFY2(!real.isEmpty(), qPrintable(problem));
    QTest::newRow("real spectrum, whole steps") << real << false << Table::XyData;
    QList<QPointF> shifted = real;
    shifted[1800].rx() += 1e-6;
    QTest::newRow("real spectrum, one x off its step") << shifted << false << Table::XyPoints;
    QTest::newRow("decimal steps that do not add up exactly")
        << grid(10.0, 0.1, 2001) << false << Table::XyData;
    QTest::newRow("descending") << grid(25.0, -0.005, 500) << false << Table::XyData;
    QTest::newRow("crossing zero") << grid(-1.0, 0.01, 201) << false << Table::XyData;
    QTest::newRow("two points") << QList<QPointF>{{10, 1}, {11, 2}} << false << Table::XyData;
    QList<QPointF> drifting = grid(10.0, 0.1, 100);
    drifting[50].rx() += 0.1 * 1e-9;
    QTest::newRow("a step off by 1e-9") << drifting << false << Table::XyPoints;
    QTest::newRow("uneven, odd values")
        << QList<QPointF>{{9.25, -0.0},
                          {9.5, 1.5e-300},
                          {10.125, 6.02214076e23},
                          {11, -std::numeric_limits<double>::denorm_min()},
                          {13.7, 0.1 + 0.2}}
        << false << Table::XyPoints;
    QTest::newRow("one point") << QList<QPointF>{{12.5, 3}} << false << Table::XyPoints;
    QTest::newRow("line spectrum, even energies")
        << grid(10.0, 0.5, 20) << true << Table::PeakTable;
    QTest::newRow("line spectrum")
        << QList<QPointF>{{11.79, 1}, {14.01, 0.45}, {15.94, 0.2}} << true << Table::PeakTable;
}

void TestPointExport::roundTrips()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(bool, lineSpectrum);
    QFETCH(Table, table);

    QCOMPARE(JcampWriter::tableFor(points, lineSpectrum), table);
    const QByteArray jcamp = JcampWriter::write({}, points, lineSpectrum);
    for (const QByteArray& line : jcamp.split('\n'))
        QVERIFY2(line.size() <= 80, line.constData());
    const JcampReader::Block block = onlyBlock(jcamp);
    QVERIFY2(!block.error, qPrintable(block.error ? block.error->text : QString()));
    QVERIFY2(block.warnings.isEmpty(), qPrintable(messages(block.warnings)));
    QCOMPARE(block.peakTable, lineSpectrum);
    QCOMPARE(qsizetype(block.y.size()), points.size());
    const double scale = std::max(std::abs(points.first().x()), std::abs(points.last().x()));
    for (qsizetype i = 0; i < points.size(); ++i) {
        const std::size_t at = std::size_t(i);
        // The y are written whole; so are the x of a table of pairs, while
        // evenly spaced x come back from the first x and the step.
        QCOMPARE(PointValues::bitsOf(block.y[at]), PointValues::bitsOf(points[i].y()));
        if (table == Table::XyData) {
            QVERIFY2(std::abs(block.x[at] - points[i].x()) <= JcampWriter::spacingTolerance * scale,
                     qPrintable(QStringLiteral("x of point %1: %2 for %3")
                                    .arg(i)
                                    .arg(block.x[at], 0, 'g', 17)
                                    .arg(points[i].x(), 0, 'g', 17)));
        } else {
            QCOMPARE(PointValues::bitsOf(block.x[at]), PointValues::bitsOf(points[i].x()));
        }
    }

    const QByteArray csv = TableWriter::csv(points);
    QVERIFY(csv.startsWith("energy_eV,intensity\n"));
    const TableReader reader(csv);
    QCOMPARE(reader.layout().columnNames,
             QStringList({QStringLiteral("energy_eV"), QStringLiteral("intensity")}));
    const TableReader::Result read = reader.read({});
    QVERIFY2(read.succeeded(), qPrintable(read.error));
    QVERIFY2(read.warnings.isEmpty(), qPrintable(read.warnings.join(QLatin1Char('\n'))));
    QCOMPARE(bitsOf(read.points), bitsOf(points));
}

void TestPointExport::headerReadsBack()
{
    JcampWriter::Header header;
    header.title = QStringLiteral("Ethene, He I\nsecond line");
    header.dataType = QStringLiteral("PHOTOELECTRON SPECTRUM");
    header.origin = QStringLiteral("A. Curator");
    header.owner = QStringLiteral("A. Curator");
    header.date = QStringLiteral("2024/05/06");
    header.yUnits = QStringLiteral("ARBITRARY UNITS");
    const QByteArray text = JcampWriter::write(header, grid(10, 0.25, 5), false);
    QVERIFY(text.startsWith("##TITLE= Ethene, He I second line\n##JCAMP-DX= 5.01\n"));
    QVERIFY(text.endsWith("##END=\n"));
    const JcampReader::Block block = onlyBlock(text);
    QCOMPARE(block.title, QStringLiteral("Ethene, He I second line"));
    QCOMPARE(block.dataType, header.dataType);
    QCOMPARE(block.origin, header.origin);
    QCOMPARE(block.owner, header.owner);
    QCOMPARE(block.date, header.date);
    QCOMPARE(block.xUnits, QStringLiteral("EV"));
    QCOMPARE(block.yUnits, header.yUnits);
}

QTEST_GUILESS_MAIN(TestPointExport)
#include "tst_pointexport.moc"

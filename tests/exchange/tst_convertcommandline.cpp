#include "exchange/jcampreader.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString realFiles = QStringLiteral(FIXTURES "/jcamp-dx/");

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// The program run as a script runs it.
Run convert(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(CONVERT_PROGRAM), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QJsonObject written(const QString& path)
{
    return QJsonDocument::fromJson(TestFiles::read(path)).object();
}

QList<double> numbers(const QJsonObject& file, const char* key)
{
    QList<double> values;
    for (const QJsonValue value : file.value(QLatin1String(key)).toArray())
        values.append(value.toDouble());
    return values;
}

} // namespace

class TestConvertCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writesTheReadersPoints_data();
    void writesTheReadersPoints();
    void unreadableFileIsNamedAndTheOthersWritten();
    void compoundFileTakesTheBlockAsked_data();
    void compoundFileTakesTheBlockAsked();
    void unitsOfX_data();
    void unitsOfX();
    void wrongArgumentsWriteNothing_data();
    void wrongArgumentsWriteNothing();
    void replacesItsOwnEarlierOutput();

private:
    std::unique_ptr<QTemporaryDir> folder;
    QString output;
};

void TestConvertCommandLine::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    output = folder->filePath(QStringLiteral("out"));
}

void TestConvertCommandLine::writesTheReadersPoints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("lineSpectrum");
    QTest::addColumn<QString>("uploader");
    QTest::newRow("DIF and DUP") << "dupinc2.jdx" << false
                                 << "JCAMP-DX Test Disk 1.04<br>R.S.McDonald, 9 Woodside Dr., "
                                    "Burnt Hills, NY 12027,<br>TEL 518-399-5145, FAX 518-399-6868, "
                                    "EMail RMCDJCAMP@aol.com";
    QTest::newRow("peak table") << "pktab2.jdx" << true << "Dept of Chem, UWI, Mona, JAMAICA";
    QTest::newRow("NTUPLES, its first page")
        << "o08.jdx" << false << "Dept of Chemistry, UWI, Mona, JAMAICA";
}

void TestConvertCommandLine::writesTheReadersPoints()
{
    QFETCH(QString, name);
    QFETCH(bool, lineSpectrum);
    QFETCH(QString, uploader);
    const Run run = convert({realFiles + name, QStringLiteral("-o"), output});
    QCOMPARE(run.code, 0);
    QVERIFY(run.out.isEmpty());
    const QJsonObject file =
        written(QDir(output).filePath(QFileInfo(name).completeBaseName() + ".json"));
    QCOMPARE(file.value("Type").toString(), QStringLiteral("Spectrum v1"));
    const JcampReader::Block block = JcampReader::readFile(realFiles + name).blocks.constFirst();
    QCOMPARE(file.value("Title").toString(), block.title);
    QCOMPARE(file.value("Uploader").toString(), uploader);
    QCOMPARE(file.value("LineSpectrum").toBool(), lineSpectrum);
    QCOMPARE(file.value("CreatedDate").toString(), QDate::currentDate().toString(Qt::ISODate));
    // Bit for bit: the shortest text of a double reads back as that double.
    QCOMPARE(numbers(file, "E"), QList<double>(block.x.begin(), block.x.end()));
    QCOMPARE(numbers(file, "I"), QList<double>(block.y.begin(), block.y.end()));
    // The reader's warnings, then the unit's.
    const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), block.warnings.size() + 1);
    QCOMPARE(lines.constLast(), realFiles + name + ": warning: x is in " +
                                    block.xUnits.simplified() + ", not eV; written as it is");
}

void TestConvertCommandLine::unreadableFileIsNamedAndTheOthersWritten()
{
    QByteArray cut = TestFiles::read(realFiles + "dupinc1.jdx");
    cut.truncate(cut.indexOf("##END="));
    const QString broken = folder->filePath(QStringLiteral("broken.jdx"));
    QVERIFY(TestFiles::write(broken, cut));

    const Run run =
        convert({QStringLiteral("--x-units"), QStringLiteral("eV"), realFiles + "pktab1.jdx",
                 broken, realFiles + "dupinc1.jdx", QStringLiteral("-o"), output});
    QCOMPARE(run.code, 1);
    QCOMPARE(run.err, broken + ":36: the block begun at line 1 has no ##END=\n");
    QCOMPARE(TestFiles::entries(output), (QStringList{"dupinc1.json", "pktab1.json"}));
}

void TestConvertCommandLine::compoundFileTakesTheBlockAsked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("title"); // or the message
    QTest::newRow("second block") << QStringList{"--block", "2"} << 0 << "block 2";
    QTest::newRow("no block given")
        << QStringList{} << 1
        << ": 5 blocks; choose one with --block N: 1 \"block 1\", 2 \"block 2\", 3 \"block 3\", 4 "
           "\"trans-[Rh(py)4Cl2]Cl.5H2O\", 5 \"block 5\"\n";
    QTest::newRow("no such block")
        << QStringList{"--block", "6"} << 1 << ": no block 6: the file holds 5 blocks\n";
}

void TestConvertCommandLine::compoundFileTakesTheBlockAsked()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, title);
    const QString input = realFiles + "compound.jdx";
    const Run run = convert(arguments + QStringList{"--x-units", "EV", input, "-o", output});
    QCOMPARE(run.code, code);
    if (code == 0) {
        QCOMPARE(written(QDir(output).filePath("compound.json")).value("Title").toString(), title);
        QVERIFY(run.err.isEmpty());
    } else {
        QCOMPARE(run.err, input + title);
        QVERIFY(TestFiles::entries(output).isEmpty());
    }
}

void TestConvertCommandLine::unitsOfX_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("warning");
    QTest::newRow("the file's") << QStringList{} << ": warning: x is in NANOMETERS, not eV";
    QTest::newRow("given as eV") << QStringList{"--x-units", "electron volts"} << "";
    QTest::newRow("given otherwise") << QStringList{"--x-units", "nm"} << ": warning: x is in nm";
}

void TestConvertCommandLine::unitsOfX()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, warning);
    const QString input = realFiles + "dupinc1.jdx";
    const Run run = convert(arguments + QStringList{input, "-o", output});
    QCOMPARE(run.code, 0);
    if (warning.isEmpty())
        QVERIFY(run.err.isEmpty());
    else
        QVERIFY2(run.err.startsWith(input + warning), qPrintable(run.err));
}

void TestConvertCommandLine::wrongArgumentsWriteNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");
    const QString jdx = realFiles + "pktab1.jdx";
    QTest::newRow("no output") << QStringList{jdx} << "missing option --output";
    QTest::newRow("no input") << QStringList{"-o", "OUT"} << "no file to convert";
    QTest::newRow("block 0") << QStringList{"--block", "0", jdx, "-o", "OUT"}
                             << "--block takes the number of a block, from 1: not 0";
    QTest::newRow("block not a number") << QStringList{"--block", "two", jdx, "-o", "OUT"}
                                        << "--block takes the number of a block, from 1: not two";
    QTest::newRow("empty unit") << QStringList{"--x-units", " ", jdx, "-o", "OUT"}
                                << "--x-units takes a unit";
    QTest::newRow("unknown option")
        << QStringList{"--columns", "1,3", jdx, "-o", "OUT"} << "Unknown option 'columns'.";
    QTest::newRow("one name for two inputs")
        << QStringList{jdx, "SPECIES/pktab1.jdx", "-o", "OUT"}
        << jdx + " and SPECIES/pktab1.jdx would both be written to OUT/pktab1.json";
    QTest::newRow("over a species file")
        << QStringList{realFiles + "coffhd.jdx", jdx, "-o", "SPECIES"}
        << "SPECIES/pktab1.json exists and is no spectrum file; it is not replaced";
    QTest::newRow("output a file")
        << QStringList{jdx, "-o", "SPECIES/pktab1.json"} << "SPECIES/pktab1.json is no folder";
}

void TestConvertCommandLine::wrongArgumentsWriteNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    // A species file that a forgotten folder name would point at.
    const QString species = folder->filePath(QStringLiteral("species"));
    QVERIFY(QDir().mkpath(species));
    const QByteArray speciesText = "{\"Type\": \"Species v1\"}";
    QVERIFY(TestFiles::write(species + "/pktab1.json", speciesText));
    arguments.replaceInStrings(QStringLiteral("OUT"), output);
    arguments.replaceInStrings(QStringLiteral("SPECIES"), species);
    problem.replace(QStringLiteral("OUT"), output).replace(QStringLiteral("SPECIES"), species);

    const Run run = convert(arguments);
    QCOMPARE(run.code, 2);
    QCOMPARE(run.err, "quorvel-convert: " + problem +
                          "\nTry 'quorvel-convert --help' for more information.\n");
    QVERIFY(!QFileInfo::exists(output));
    QCOMPARE(TestFiles::entries(species), QStringList{"pktab1.json"});
    QCOMPARE(TestFiles::read(species + "/pktab1.json"), speciesText);
}

void TestConvertCommandLine::replacesItsOwnEarlierOutput()
{
    const QStringList arguments{"--x-units", "eV", realFiles + "pktab1.jdx", "-o", output};
    QCOMPARE(convert(arguments).code, 0);
    const QString path = QDir(output).filePath("pktab1.json");
    QVERIFY(TestFiles::write(path, "{\"Type\": \"Spectrum v1\", \"E\": []}"));
    QCOMPARE(convert(arguments).code, 0);
    QCOMPARE(numbers(written(path), "E").size(), 46);
}

QTEST_GUILESS_MAIN(TestConvertCommandLine)
#include "tst_convertcommandline.moc"

/*
 * Checks how a spectrum record passes from JSON into the model and its editor and back again.
 * loadFromJson fills the columns and writes the points into the editor as text, one "energy;
 * intensity" pair to a line, and toJson writes the record out again. The tests pin which keys are
 * written, what replaces unusable values, and that numbers survive the way through text bit for
 * bit. Each test starts with a new editor and model, watched by a model tester that turns broken
 * item model rules into test failures.
 */
#include "spectrum/spectrummodel.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {
// Title has to stay first: unreadMembersAreWrittenBack skips it with mid(1).
const QStringList commonKeys = {"Title", "Uploader",        "DOI",         "FurtherRefs",
                                "T",     "FurtherComments", "CreatedDate", "FacilityDate"};
// A record carries either these keys or the simulation keys, never both. Index i here belongs to
// index i of the matching column list, so the two must be reordered together.
const QStringList experimentKeys = {"Source", "Resolution", "Normalization"};
const QStringList simulationKeys = {"LevelOfTheory", "ConvolutionFWHM", "AIE"};
// The columns of the two type groups, in the order of their keys above.
const QList<int> experimentColumns = {SpectrumModel::SourceColumn, SpectrumModel::ResolutionColumn,
                                      SpectrumModel::NormalizationColumn};
const QList<int> simulationColumns = {SpectrumModel::LevelOfTheoryColumn,
                                      SpectrumModel::ConvolutionFWHMColumn,
                                      SpectrumModel::AIEColumn};
} // namespace

// Holds the editor, the model and the tester that init builds anew for each test and data row.
class TestSpectrumRecord : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void envelopeType();
    void freshModelWritesDefaults();
    void typeGroupDecidesTheKeys_data();
    void typeGroupDecidesTheKeys();
    void loadingClearsTheOtherGroup_data();
    void loadingClearsTheOtherGroup();
    void wrongJsonTypesGiveDefaults_data();
    void wrongJsonTypesGiveDefaults();
    void missingDateClearsTheColumn();
    void pointText_data();
    void pointText();
    void numbersSurviveOpenAndSave_data();
    void numbersSurviveOpenAndSave();
    void sixDigitRecordsKeepTheirText();
    void pointsComeFromParsedLines();
    void loadSignalsNothingButTheEditor();
    void nonFiniteValuesNeverBecomePoints();
    void unreadMembersAreWrittenBack();

private:
    // The tests treat the record as row 0 of the model, with one field to a column.
    void setColumn(int column, const QVariant& value)
    {
        model->setData(model->index(0, column), value);
    }

    // Declared in order of dependence: the model uses the editor and the tester watches the model.
    // Destruction runs in reverse, so neither outlives what it points to.
    std::unique_ptr<QPlainTextEdit> editor;
    std::unique_ptr<SpectrumModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

void TestSpectrumRecord::init()
{
    editor = std::make_unique<QPlainTextEdit>();
    model = std::make_unique<SpectrumModel>(nullptr, editor.get());
    // In QtTest mode a broken model rule fails the running test instead of just being logged.
    tester = std::make_unique<QAbstractItemModelTester>(
        model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestSpectrumRecord::cleanup()
{
    // Released in reverse order of creation, so that the tester lets go of the model before the
    // model is deleted, and the model goes before its editor.
    tester.reset();
    model.reset();
    editor.reset();
}

void TestSpectrumRecord::envelopeType()
{
    // The text is spelled out here, so that a changed constant fails the test.
    QCOMPARE(SpectrumModel::envelopeType, QStringLiteral("Spectrum v1"));
}

void TestSpectrumRecord::freshModelWritesDefaults()
{
    const QJsonObject record = model->toJson();
    QStringList keys =
        commonKeys + experimentKeys + QStringList{"SpectType", "LineSpectrum", "E", "I"};
    // QJsonObject returns its keys sorted, so the expected list has to be sorted as well.
    // Comparing whole lists also proves that a fresh model writes no simulation keys.
    keys.sort();
    QCOMPARE(record.keys(), keys);
    // An unset text field is written as an empty string, neither null nor left out.
    for (const QString& key : commonKeys + experimentKeys)
        QCOMPARE(record.value(key), QJsonValue(QString()));
    QCOMPARE(record.value("SpectType"), QJsonValue(0));
    QCOMPARE(record.value("LineSpectrum"), QJsonValue(false));
    QCOMPARE(record.value("E"), QJsonValue(QJsonArray()));
    QCOMPARE(record.value("I"), QJsonValue(QJsonArray()));
}

void TestSpectrumRecord::typeGroupDecidesTheKeys_data()
{
    QTest::addColumn<int>("type");
    for (int type = 0; type <= 5; ++type)
        QTest::addRow("type %d", type) << type;
}

void TestSpectrumRecord::typeGroupDecidesTheKeys()
{
    QFETCH(int, type);

    // Bold and subscript together show the difference between the fields: the title loses the bold
    // tags but keeps the subscript, while the group fields keep both.
    const QString tagged = QStringLiteral("<b>A</b><sub>2</sub>");
    setColumn(SpectrumModel::TitleColumn, tagged);
    setColumn(SpectrumModel::SpectTypeColumn, type);
    // Both groups are filled, so a missing key is due to the type and not to an empty column. The
    // column number at the end of each value exposes fields that were swapped.
    for (int column : experimentColumns + simulationColumns)
        setColumn(column, QStringLiteral("%1 %2").arg(tagged).arg(column));

    const QJsonObject record = model->toJson();
    QCOMPARE(record.value("Title").toString(), QStringLiteral("A<sub>2</sub>"));
    QCOMPARE(record.value("SpectType").toInt(), type);
    // Just one type selects the simulation group; each of the others tested writes the experiment
    // keys.
    const bool simulation = type == SpectrumModel::simulationType;
    const QStringList& written = simulation ? simulationKeys : experimentKeys;
    const QStringList& absent = simulation ? experimentKeys : simulationKeys;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(record.value(written.at(i)).toString(),
                 QStringLiteral("%1 %2").arg(tagged).arg(
                     (simulation ? simulationColumns : experimentColumns).at(i)));
        QVERIFY(!record.contains(absent.at(i)));
    }
}

void TestSpectrumRecord::loadingClearsTheOtherGroup_data()
{
    QTest::addColumn<int>("type");
    QTest::addRow("simulation") << SpectrumModel::simulationType;
    QTest::addRow("experiment") << 2;
}

void TestSpectrumRecord::loadingClearsTheOtherGroup()
{
    QFETCH(int, type);

    // Old values in both groups show whether loading really clears the group that the new record
    // does not use.
    for (int column : experimentColumns + simulationColumns)
        setColumn(column, QStringLiteral("old"));
    QJsonObject record{{"SpectType", type}};
    // Each key gets its own name as value, so a value loaded into the wrong column is noticed. The
    // keys of the unused group are present too and must be ignored.
    for (const QString& key : experimentKeys + simulationKeys)
        record.insert(key, key);
    model->loadFromJson(record);

    const bool simulation = type == SpectrumModel::simulationType;
    for (int i = 0; i < 3; ++i) {
        const int loaded = (simulation ? simulationColumns : experimentColumns).at(i);
        const int cleared = (simulation ? experimentColumns : simulationColumns).at(i);
        QCOMPARE(model->index(0, loaded).data().toString(),
                 (simulation ? simulationKeys : experimentKeys).at(i));
        // The cleared columns hold an invalid QVariant, which is stricter than an empty text.
        QVERIFY(!model->index(0, cleared).data().isValid());
    }
    QCOMPARE(model->toJson().contains("Source"), !simulation);
}

void TestSpectrumRecord::wrongJsonTypesGiveDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("given");
    QTest::addColumn<QJsonValue>("written");

    QTest::addRow("text") << "Title" << QJsonValue("Name") << QJsonValue("Name");
    // A number under a text key is not converted to "300"; it counts as missing.
    QTest::addRow("temperature as a number") << "T" << QJsonValue(300) << QJsonValue("");
    QTest::addRow("title as an array") << "Title" << QJsonValue(QJsonArray{"x"}) << QJsonValue("");
    QTest::addRow("line spectrum") << "LineSpectrum" << QJsonValue(true) << QJsonValue(true);
    // Only a JSON boolean counts, so the word "true" reads as false.
    QTest::addRow("line spectrum as the word true")
        << "LineSpectrum" << QJsonValue("true") << QJsonValue(false);
    QTest::addRow("type") << "SpectType" << QJsonValue(3) << QJsonValue(3);
    // A type that is not whole falls back to 0 instead of being cut to 2.
    QTest::addRow("type not whole") << "SpectType" << QJsonValue(2.5) << QJsonValue(0);
    QTest::addRow("type as text") << "SpectType" << QJsonValue("3") << QJsonValue(0);
}

void TestSpectrumRecord::wrongJsonTypesGiveDefaults()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, given);
    QFETCH(QJsonValue, written);

    // The record holds this one key, so the other fields take their defaults as well.
    model->loadFromJson({{key, given}});
    QCOMPARE(model->toJson().value(key), written);
}

void TestSpectrumRecord::missingDateClearsTheColumn()
{
    // A date from the record before must not stay when the next one has none. Both an invalid and
    // an empty value read as an empty string below, so the test accepts either.
    setColumn(SpectrumModel::CreatedDateColumn, QStringLiteral("2024-01-01"));
    model->loadFromJson({});
    QCOMPARE(model->index(0, SpectrumModel::CreatedDateColumn).data().toString(), QString());
    QCOMPARE(model->toJson().value("CreatedDate").toString(), QString());
}

void TestSpectrumRecord::pointText_data()
{
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("text");

    QTest::addRow("no points") << QJsonObject() << QString();
    // Lists of unequal length give no points at all, rather than the two pairs that could be
    // formed.
    QTest::addRow("E and I of unequal length")
        << QJsonObject{{"E", QJsonArray{1, 2, 3}}, {"I", QJsonArray{1, 2}}} << QString();
    QTest::addRow("E not an array") << QJsonObject{{"E", 1}, {"I", QJsonArray{1}}} << QString();
    // The JSON values hold no negative zero: -0.0 arrives as 0.
    QTest::addRow("shortest text that reads back, trailing zeros dropped")
        << QJsonObject{{"E", QJsonArray{12.345678, 2.50, -0.0}},
                       {"I", QJsonArray{1e-7, 1234567, 1e5}}}
        << QStringLiteral("12.345678; 1e-07\n2.5; 1234567\n0; 100000");
    // A bad element becomes 0 instead of being skipped, because skipping it would shift the later
    // energies against their intensities.
    QTest::addRow("elements that are not numbers read as 0")
        << QJsonObject{{"E", QJsonArray{"a", 1}}, {"I", QJsonArray{2, QJsonValue()}}}
        << QStringLiteral("0; 2\n1; 0");
    QTest::addRow("older form") << QJsonObject{{"Spectrum",
                                                QJsonArray{QJsonObject{{"E", 10.5}, {"I", 3}},
                                                           QJsonObject{{"E", 10.6}, {"I", 4}}}}}
                                << QStringLiteral("10.5; 3\n10.6; 4");
    QTest::addRow("older form, empty, hides E and I")
        << QJsonObject{{"Spectrum", QJsonArray()}, {"E", QJsonArray{1}}, {"I", QJsonArray{2}}}
        << QString();
    QTest::addRow("older form not an array")
        << QJsonObject{{"Spectrum", 5}, {"E", QJsonArray{1}}, {"I", QJsonArray{2}}} << QString();
    // Every element yields a line: 7 is no object, so both its values are 0, and the second
    // element lacks only its I.
    QTest::addRow("older form with a non-object and a missing member")
        << QJsonObject{{"Spectrum", QJsonArray{7, QJsonObject{{"E", 1}}}}}
        << QStringLiteral("0; 0\n1; 0");
}

void TestSpectrumRecord::pointText()
{
    QFETCH(QJsonObject, record);
    QFETCH(QString, text);

    // Earlier text makes the rows that expect no points meaningful, since loading has to clear the
    // editor for them.
    editor->setPlainText(QStringLiteral("earlier points"));
    model->loadFromJson(record);
    QCOMPARE(editor->toPlainText(), text);
}

void TestSpectrumRecord::numbersSurviveOpenAndSave_data()
{
    QTest::addColumn<QJsonArray>("energies");
    QTest::addColumn<QJsonArray>("intensities");

    // Six digits would not do here: 12.345678 would turn into 12.3457 and 10.00001 into 10. The
    // sum 0.1 + 0.2 needs all 17 digits, 0.30000000000000004.
    QTest::addRow("seven to seventeen significant digits")
        << QJsonArray{10.00001, 12.345678, 1.058566, 123.4567891, 9.87654321012, 0.1 + 0.2}
        << QJsonArray{500.08, 0.12345678, 1.0000001, 3.14159265358979, 2.0 / 3, 1e-5 / 3};
    // 5e-324 is the smallest double above 0. Values this small have fewer significant bits, so
    // both the text and its parsing must cope with them.
    QTest::addRow("subnormal values") << QJsonArray{5e-324, 2.2250738585072009e-308, -1e-310}
                                      << QJsonArray{1e-320, -5e-324, 4.9406564584124654e-323};
    // 1.7976931348623157e308 is the largest finite double; text rounded up from it would read back
    // as infinity.
    QTest::addRow("extreme magnitudes") << QJsonArray{1e-300, -1e-300, 1.7976931348623157e308}
                                        << QJsonArray{-1e300, 2.2250738585072014e-308, 1e22};
    // Above 2^53, which is 9007199254740992, doubles can no longer hold every integer, and the
    // next one is 9007199254740994. A value of 1.8446744073709552e19 doesn't fit a signed 64-bit
    // integer either.
    QTest::addRow("integers above 2^53")
        << QJsonArray{9007199254740994.0, 1.8446744073709552e19, 123456789012345678.0}
        << QJsonArray{-9007199254740996.0, 4503599627370497.0, 1e17};
    // The JSON values hold no negative zero: a -0 in a file reads as 0.
    QTest::addRow("negative zero") << QJsonArray{-0.0, 1} << QJsonArray{2, -0.0};
}

void TestSpectrumRecord::numbersSurviveOpenAndSave()
{
    QFETCH(QJsonArray, energies);
    QFETCH(QJsonArray, intensities);

    // The record goes through real JSON bytes, so that the values compared are those a file would
    // give.
    const QByteArray file =
        QJsonDocument(QJsonObject{{"E", energies}, {"I", intensities}}).toJson();
    const QJsonObject opened = QJsonDocument::fromJson(file).object();
    model->loadFromJson(opened);
    const QJsonObject saved = model->toJson();
    for (const QString& key : {QStringLiteral("E"), QStringLiteral("I")}) {
        const QJsonArray read = opened.value(key).toArray();
        const QJsonArray written = saved.value(key).toArray();
        QCOMPARE(written.size(), read.size());
        for (qsizetype i = 0; i < read.size(); ++i) {
            const double before = read.at(i).toDouble();
            const double after = written.at(i).toDouble();
            // Compares the bits, because QCOMPARE allows doubles a small difference and == would
            // not tell 0 from -0.
            QVERIFY2(std::memcmp(&before, &after, sizeof before) == 0,
                     qPrintable(QStringLiteral("%1 %2: %3 written as %4")
                                    .arg(key)
                                    .arg(i)
                                    .arg(before, 0, 'g', 17)
                                    .arg(after, 0, 'g', 17)));
        }
    }
    // The JSON text must match as well, so saving an opened record leaves its number lists
    // unchanged byte for byte.
    QCOMPARE(QJsonDocument(QJsonObject{{"E", saved.value("E")}, {"I", saved.value("I")}}).toJson(),
             file);
}

void TestSpectrumRecord::sixDigitRecordsKeepTheirText()
{
    // Numbers as earlier versions wrote them: six significant digits at most.
    QRandomGenerator random(2718);
    QJsonArray energies;
    QJsonArray intensities;
    QStringList lines;
    // The generator above has a fixed seed, so a failing value comes up again in the next run.
    for (int i = 0; i < 5000; ++i) {
        // Scales a random number below 1 by a power of ten from -8 to 8, the upper bound of 9
        // being excluded, and rounds it to six digits by way of text. The result is the double
        // that such a file would hold.
        const auto sixDigits = [&random] {
            return QString::number(random.generateDouble() * std::pow(10.0, random.bounded(-8, 9)),
                                   'g', 6)
                .toDouble();
        };
        const double energy = sixDigits();
        const double intensity = i % 2 == 0 ? -sixDigits() : sixDigits();
        energies.append(energy);
        intensities.append(intensity);
        // The editor must show the same text as the six-digit format, exponents included:
        // 123457000 reads 1.23457e+08.
        lines << QString::number(energy, 'g', 6) + QStringLiteral("; ") +
                     QString::number(intensity, 'g', 6);
    }
    const QByteArray file =
        QJsonDocument(QJsonObject{{"E", energies}, {"I", intensities}}).toJson();

    model->loadFromJson(QJsonDocument::fromJson(file).object());
    QCOMPARE(editor->toPlainText(), lines.join(u'\n'));
    const QJsonObject saved = model->toJson();
    QCOMPARE(QJsonDocument(QJsonObject{{"E", saved.value("E")}, {"I", saved.value("I")}}).toJson(),
             file);
}

void TestSpectrumRecord::pointsComeFromParsedLines()
{
    // Comma and tab both separate values here. The header, the empty line and the line with three
    // values give no point, so two of the five lines remain.
    editor->setPlainText(QStringLiteral("E I\n1.5, 2\n\n3;4;5\n-1e-3\t7"));
    model->findChild<QTimer*>()->stop(); // taken up at once instead of after the pause
    model->emitSpectrumDataChanged();
    const QJsonObject record = model->toJson();
    QCOMPARE(record.value("E").toArray(), (QJsonArray{1.5, -0.001}));
    QCOMPARE(record.value("I").toArray(), (QJsonArray{2, 7}));
}

void TestSpectrumRecord::loadSignalsNothingButTheEditor()
{
    // The spies are attached before loading, since they record only what is sent after they exist.
    QSignalSpy dataChanges(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy spectrumChanges(model.get(), &SpectrumModel::spectrumDataChanged);
    QSignalSpy edits(editor.get(), &QPlainTextEdit::textChanged);

    model->loadFromJson(
        {{"Title", "New"}, {"SpectType", 3}, {"E", QJsonArray{1}}, {"I", QJsonArray{2}}});
    // Title, type and points all change, yet the model itself stays silent. Whoever calls
    // loadFromJson can't rely on these signals to refresh.
    QCOMPARE(dataChanges.count(), 0);
    QCOMPARE(spectrumChanges.count(), 0);
    // The editor must still signal its new text, so silencing the model must not extend to it.
    QVERIFY(edits.count() > 0);
    // Signals left blocked would silence every later edit as well.
    QVERIFY(!model->signalsBlocked());
    // Proves that the values did arrive, so the silence above is not that of a load that did
    // nothing.
    QCOMPARE(model->index(0, SpectrumModel::TitleColumn).data().toString(), QStringLiteral("New"));
}

void TestSpectrumRecord::nonFiniteValuesNeverBecomePoints()
{
    // A record read from a file can't hold them; one built in memory can.
    const double infinity = std::numeric_limits<double>::infinity();
    model->loadFromJson({{"E", QJsonArray{infinity, 1, std::numeric_limits<double>::quiet_NaN()}},
                         {"I", QJsonArray{1, 2, 3}}});
    // A point is dropped as a pair: the intensities 1 and 3 go with their non-finite energies, and
    // 1 stays matched with 2.
    QCOMPARE(model->getXYVectors(), QList<QPointF>{QPointF(1, 2)});
    const QJsonObject record = model->toJson();
    QCOMPARE(record.value("E").toArray(), QJsonArray{1});
    QCOMPARE(record.value("I").toArray(), QJsonArray{2});
}

void TestSpectrumRecord::unreadMembersAreWrittenBack()
{
    // The key "title" differs from "Title" only in case and must not be taken for it. The nested
    // object and the list show that unread values are kept whole, whatever their type.
    const QJsonObject unread{{"Instrument", QJsonObject{{"Analyser", "hemispherical"}}},
                             {"title", "other case"},
                             {"Type", "Spectrum v1"},
                             {"Scans", QJsonArray{1, 2, 3}}};
    QJsonObject record = unread;
    record.insert("Title", "<b>TPES</b>");
    // A simulation reads no source, and the earlier form of the points hides
    // E and I: those are keys the model reads all the same, so they go.
    record.insert("SpectType", SpectrumModel::simulationType);
    record.insert("Source", "Effusive");
    record.insert("Spectrum", QJsonArray{QJsonObject{{"E", 10.5}, {"I", 3}}});
    record.insert("E", QJsonArray{1, 2});
    record.insert("I", QJsonArray{3, 4});
    model->loadFromJson(record);

    QJsonObject expected = unread;
    expected.insert("Title", "TPES");
    expected.insert("SpectType", SpectrumModel::simulationType);
    expected.insert("LineSpectrum", false);
    // Title is skipped because its expected value is set above; the remaining text fields were
    // absent from the record and come back empty.
    for (const QString& key : commonKeys.mid(1) + simulationKeys)
        expected.insert(key, "");
    // The points come from the earlier form but are written as E and I. The comparison of whole
    // objects also proves that Spectrum and Source are gone.
    expected.insert("E", QJsonArray{10.5});
    expected.insert("I", QJsonArray{3});
    QCOMPARE(model->toJson(), expected);

    // The next record brings its own.
    model->loadFromJson({{"Scans", 5}});
    // Members kept from one record must not turn up in the next: Scans takes its new value and
    // Instrument disappears.
    QCOMPARE(model->toJson().value("Scans"), QJsonValue(5));
    QVERIFY(!model->toJson().contains("Instrument"));
}

// As the class with Q_OBJECT is defined in this source file, its moc output has to be included
// below for the test to link.
QTEST_MAIN(TestSpectrumRecord)
#include "tst_spectrumrecord.moc"

#include "exchange/spectrumfiletext.h"
#include "spectrum/spectrumenvelope.h"
#include "spectrum/spectrummodel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

QByteArray textOf(const SpectrumFileText::Spectrum& spectrum, qsizetype* pieces = nullptr)
{
    QByteArray text;
    qsizetype count = 0;
    const bool written = SpectrumFileText::write(spectrum, [&](const QByteArray& piece) {
        text += piece;
        ++count;
        return true;
    });
    if (!written)
        qFatal("the text was not written");
    if (pieces)
        *pieces = count;
    return text;
}

// The document as the toolkit would write it whole.
QJsonObject wholeDocument(const SpectrumFileText::Spectrum& spectrum)
{
    QJsonObject document = SpectrumFileText::members(spectrum);
    QJsonArray energies;
    QJsonArray intensities;
    for (const double e : spectrum.energies)
        energies.append(e);
    for (const double i : spectrum.intensities)
        intensities.append(i);
    document.insert(QStringLiteral("E"), energies);
    document.insert(QStringLiteral("I"), intensities);
    return document;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

SpectrumFileText::Spectrum spectrum(std::vector<double> energies, std::vector<double> intensities)
{
    return {QStringLiteral("Benzene <b>&</b>\nsecond line"),
            QStringLiteral("Lab \"A\""),
            true,
            QDate(2024, 3, 1),
            std::move(energies),
            std::move(intensities)};
}

} // namespace

class TestSpectrumFileText : public QObject
{
    Q_OBJECT

private slots:
    void layoutIsTheEditors_data();
    void layoutIsTheEditors();
    void numbersReadBackBitForBit();
    void editorWritesTheRecordBackUnchanged();
    void largeSpectrumGoesInPieces();
};

void TestSpectrumFileText::layoutIsTheEditors_data()
{
    QTest::addColumn<QList<double>>("energies");
    QTest::newRow("no points") << QList<double>{};
    QTest::newRow("one point") << QList<double>{9.5};
    QTest::newRow("points") << QList<double>{9.25, 10, 10.125, -3};
}

// Where the toolkit writes a number as std::to_chars does, the text is the
// very one the editor writes for the same document.
void TestSpectrumFileText::layoutIsTheEditors()
{
    QFETCH(QList<double>, energies);
    std::vector<double> e(energies.begin(), energies.end());
    std::vector<double> i(e.size(), 125.5);
    const SpectrumFileText::Spectrum made = spectrum(e, i);
    QCOMPARE(textOf(made), QJsonDocument(wholeDocument(made)).toJson(QJsonDocument::Indented));
}

void TestSpectrumFileText::numbersReadBackBitForBit()
{
    const std::vector<double> hard{0.1,
                                   0.0001,
                                   -0.05,
                                   0.448,
                                   10.00001,
                                   12345.678,
                                   1e-8,
                                   5e-9,
                                   1e15,
                                   999999999999999.9,
                                   -31000,
                                   1.0 / 3,
                                   400.17200000000003,
                                   1e-5,
                                   -2.5e-300,
                                   std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::max(),
                                   123456789012345678.0,
                                   0.0};
    // Decimals of up to nine places as instruments write them, and any
    // finite double.
    std::vector<double> random;
    QRandomGenerator generator(23);
    while (random.size() < 20000) {
        const double decimal = double(generator.bounded(2000000000) - 1000000000) /
                               std::pow(10.0, generator.bounded(10));
        random.push_back(decimal);
        double any = 0;
        const quint64 bits = generator.generate64();
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any))
            random.push_back(any);
    }
    for (const std::vector<double>& values : {hard, random}) {
        const SpectrumFileText::Spectrum made = spectrum(values, values);
        QJsonParseError error;
        const QJsonObject read = QJsonDocument::fromJson(textOf(made), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(read.size(), wholeDocument(made).size());
        for (const char* key : {"E", "I"}) {
            const QJsonArray numbers = read.value(QLatin1String(key)).toArray();
            QCOMPARE(numbers.size(), qsizetype(values.size()));
            for (qsizetype k = 0; k < numbers.size(); ++k)
                QVERIFY2(sameBits(numbers.at(k).toDouble(), values[std::size_t(k)]),
                         qPrintable(QString::number(values[std::size_t(k)], 'g', 17)));
        }
    }
}

// The editor opens the file as a spectrum and writes back the same record:
// every key it writes is there, the texts are rich text it keeps, and the
// points are its own.
void TestSpectrumFileText::editorWritesTheRecordBackUnchanged()
{
    const SpectrumFileText::Spectrum made = spectrum({9.5, 9.501, 9.502}, {0, 12.5, 1e6});
    const QJsonObject file = QJsonDocument::fromJson(textOf(made)).object();
    QVERIFY(SpectrumEnvelope::holdsSpectrum(file));
    QCOMPARE(file.value("Title").toString(),
             QStringLiteral("Benzene &lt;b&gt;&amp;&lt;/b&gt;<br>second line"));

    QPlainTextEdit editor;
    SpectrumModel model(nullptr, &editor);
    const QJsonObject record = SpectrumEnvelope::unwrap(file);
    model.loadFromJson(record);
    QCOMPARE(model.toJson(), record);
    QCOMPARE(model.getXYVectors(), (QList<QPointF>{{9.5, 0}, {9.501, 12.5}, {9.502, 1e6}}));
}

void TestSpectrumFileText::largeSpectrumGoesInPieces()
{
    std::vector<double> e(300000);
    for (std::size_t k = 0; k < e.size(); ++k)
        e[k] = 10 + double(k) * 1e-5;
    const SpectrumFileText::Spectrum made = spectrum(e, e);
    qsizetype pieces = 0;
    const QByteArray text = textOf(made, &pieces);
    QVERIFY(pieces > 4);
    QCOMPARE(QJsonDocument::fromJson(text).object(), wholeDocument(made));
}

QTEST_MAIN(TestSpectrumFileText)
#include "tst_spectrumfiletext.moc"

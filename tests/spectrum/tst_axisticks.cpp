#include "spectrum/axisticks.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

namespace {
// The decimals a step needs: the fewest after which it is a whole number.
int decimalsOf(double step)
{
    int decimals = 0;
    while (std::fabs(step - std::round(step)) > 1e-9 * step)
        step *= 10, ++decimals;
    return decimals;
}
} // namespace

class TestAxisTicks : public QObject
{
    Q_OBJECT

private slots:
    void ticks_data();
    void ticks();
    void scaledTitle_data();
    void scaledTitle();
};

void TestAxisTicks::ticks_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("scaled"); // a common power of ten is expected
    QTest::addColumn<int>("pixels");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        double low;
        double high;
        bool scaled;
    } ranges[] = {
        {"0-1000", 0, 1000, false},
        {"4.50922-5.30", 4.50922, 5.30, false},
        {"12.34561-12.34565", 12.34561, 12.34565, false},
        {"1e-5-0.05", 1e-5, 0.05, true},
        {"-0.002-0.003", -0.002, 0.003, true},
        {"0-5e6", 0, 5e6, true},
        {"435.36-576.52", 435.36, 576.52, false},
        {"4.51-4.91", 4.51, 4.91, false},
        {"-0.3-0.3", -0.3, 0.3, false},
        {"single 12.6", 12.6, 12.6, false},
        {"single 0", 0, 0, false},
        {"not finite", nan, nan, false},
    };
    for (const auto& range : ranges) {
        for (const int pixels : {200, 600}) {
            QTest::addRow("%s at %d px", range.name, pixels)
                << range.low << range.high << range.scaled << pixels;
        }
    }
}

void TestAxisTicks::ticks()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(bool, scaled);
    QFETCH(int, pixels);

    const AxisTicks ticks = AxisTicks::choose(low, high, pixels);
    if (std::isfinite(low)) {
        QVERIFY(ticks.low() <= low);
        QVERIFY(ticks.high() >= high);
        if (low != high) {
            QCOMPARE(ticks.low(), low);
            QCOMPARE(ticks.high(), high);
        } else {
            QVERIFY(ticks.high() > ticks.low());
        }
    }
    QVERIFY2(ticks.count() >= 4 && ticks.count() <= 8, qPrintable(ticks.labels().join(u' ')));
    QCOMPARE(ticks.labels().size(), ticks.count());
    QVERIFY(ticks.firstTick() >= ticks.low());
    QVERIFY(ticks.tick(ticks.count() - 1) <= ticks.high());

    const double mantissa = ticks.step() / std::pow(10.0, std::floor(std::log10(ticks.step())));
    QVERIFY2(qFuzzyCompare(mantissa, 1.0) || qFuzzyCompare(mantissa, 2.0) ||
                 qFuzzyCompare(mantissa, 5.0),
             qPrintable(QString::number(ticks.step())));

    QCOMPARE(ticks.exponent() != 0, scaled);
    const double scale = std::pow(10.0, ticks.exponent());
    QCOMPARE(ticks.decimals(), decimalsOf(ticks.step() / scale));
    QCOMPARE(ticks.labelFormat(), QStringLiteral("%.%1f").arg(ticks.decimals()));
    QVERIFY(qFuzzyCompare(ticks.tickAnchor(), ticks.firstTick() / scale) ||
            (ticks.tickAnchor() == 0 && ticks.firstTick() == 0));
    QVERIFY(qFuzzyCompare(ticks.tickInterval(), ticks.step() / scale));

    const QByteArray format = ticks.labelFormat().toLatin1();
    for (int i = 0; i < ticks.count(); ++i) {
        const double tick = ticks.tick(i);
        const QString label = ticks.labels().at(i);
        QCOMPARE(label, QString::asprintf(format.constData(), tick / scale));
        QCOMPARE(ticks.labels().count(label), 1);
        if (tick == 0)
            QVERIFY2(!label.startsWith(u'-'), qPrintable(label));
        else
            QVERIFY2(label.contains(QRegularExpression(QStringLiteral("[1-9]"))),
                     qPrintable(label));
    }
}

void TestAxisTicks::scaledTitle_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << u"Intensity"_qs << u"arb. unit"_qs << 0
                           << u"Intensity / arb. unit"_qs;
    QTest::newRow("small") << u"Intensity"_qs << u"arb. unit"_qs << -3
                           << u"Intensity / 10⁻³ arb. unit"_qs;
    QTest::newRow("large") << u"hν"_qs << u"eV"_qs << 12 << u"hν / 10¹² eV"_qs;
    QTest::newRow("no unit") << u"Counts"_qs << QString() << 6 << u"Counts / 10⁶"_qs;
    QTest::newRow("nothing to add") << u"Counts"_qs << QString() << 0 << u"Counts"_qs;
}

void TestAxisTicks::scaledTitle()
{
    QFETCH(QString, quantity);
    QFETCH(QString, unit);
    QFETCH(int, exponent);
    QFETCH(QString, title);
    QCOMPARE(AxisTicks::scaledTitle(quantity, unit, exponent), title);
}

QTEST_APPLESS_MAIN(TestAxisTicks)
#include "tst_axisticks.moc"

#include "app/mainwindow.h"

#include "document/speciesdocument.h"
#include "spectrum/spectrumcomparison.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/clipboardtext.h"
#include "tests/support/compactspecies.h"
#include "tests/support/mainwindowdriver.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextDocumentFragment>
#include <QUndoStack>
#include <QValueAxis>

#include <algorithm>

// Spectrum > Compare spectra: every spectrum of the document overlaid in a
// tab of its own, which follows the spectra, closes with the document and is
// none of its spectra.
class TestSpectrumComparison : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsEverySpectrumInItsColour();
    void scalesEachToItsMaximum();
    void followsTheSpectra_data();
    void followsTheSpectra();
    void drawsManyPointsAsTheirEnvelope();
    void closesWithTheDocument_data();
    void closesWithTheDocument();
    void isNoSpectrumOfTheDocument();

private:
    MainWindow* window() const { return fixture.window(); }
    QMdiArea* area() const { return window()->findChild<QMdiArea*>(); }
    // The comparison's tab, once the action made it; null while it is closed.
    QMdiSubWindow* comparisonTab() const;
    QList<QLineSeries*> series() const;
    // Each spectrum of the document, in its order, drawn in its series under
    // its name: a curve through exactly its points, sticks from zero up to
    // each of them for a line spectrum; with scaled, each point's intensity
    // over the spectrum's largest.
    void verifyShowsTheDocument(const QStringList& names, bool scaled = false) const;
    void front(int index) const;

    MainWindowFixture fixture;
    QString path;
};

namespace {
QJsonObject spectrumRecord(const QString& title, const QJsonArray& energies,
                           const QJsonArray& intensities, bool lineSpectrum = false)
{
    return {{"Title", title}, {"SpectType", 2},   {"LineSpectrum", lineSpectrum},
            {"E", energies},  {"I", intensities}, {"CreatedDate", "2026-01-05"}};
}

QByteArray threeSpectra()
{
    const QJsonObject document{
        {"Type", "Species v1"},
        {"Species", QJsonObject{{"Name", "Benzene"}}},
        {"Dataset1", spectrumRecord("C<sub>6</sub>H<sub>6</sub><sup>+</sup> TPES",
                                    {9.2, 9.25, 9.3, 9.35}, {0.5, 4, -0.25, 2})},
        {"Dataset2", spectrumRecord("ms-TPES<br>at 10 K", {9.1, 9.2, 9.4}, {120, 80, 40})},
        {"Dataset3", spectrumRecord("Franck-Condon &lt;0-0&gt; & hot bands", {9.24, 9.3, 9.41},
                                    {1, 0.25, 0.5}, true)},
    };
    return QJsonDocument(document).toJson();
}

const QStringList threeNames = {"C6H6+ TPES", "ms-TPES at 10 K", "Franck-Condon <0-0> & hot bands"};

// The series' name as its legend shows it.
QString shownName(const QLineSeries* series)
{
    return QTextDocumentFragment::fromHtml(series->name()).toPlainText();
}

QList<QPointF> scaledPoints(QList<QPointF> points)
{
    const auto highest = std::max_element(points.cbegin(), points.cend(),
                                          [](QPointF a, QPointF b) { return a.y() < b.y(); });
    if (highest != points.cend() && highest->y() > 0) {
        const double maximum = highest->y();
        for (QPointF& point : points)
            point.setY(point.y() / maximum);
    }
    return points;
}

double highestOf(const QList<QPointF>& points)
{
    double highest = -qInf();
    for (const QPointF& point : points)
        highest = std::max(highest, point.y());
    return highest;
}

double lowestOf(const QList<QPointF>& points)
{
    double lowest = qInf();
    for (const QPointF& point : points)
        lowest = std::min(lowest, point.y());
    return lowest;
}
} // namespace

void TestSpectrumComparison::init()
{
    ClipboardText::set(QString());
    QVERIFY(fixture.start());
    path = fixture.filePath("C6H6.json");
    QVERIFY(TestFiles::write(path, threeSpectra()));
    QVERIFY(window()->loadSpeciesFile(path));
}

void TestSpectrumComparison::cleanup()
{
    window()->document()->setModified(false);
    fixture.stop();
}

QMdiSubWindow* TestSpectrumComparison::comparisonTab() const
{
    // A closed tab goes only with the deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QMdiSubWindow* found = nullptr;
    for (QMdiSubWindow* subWindow : area()->subWindowList()) {
        if (qobject_cast<SpectrumComparison*>(subWindow->widget())) {
            // Only one.
            if (found)
                return nullptr;
            found = subWindow;
        }
    }
    return found;
}

QList<QLineSeries*> TestSpectrumComparison::series() const
{
    QList<QLineSeries*> all;
    const QMdiSubWindow* tab = comparisonTab();
    if (!tab)
        return all;
    const auto* view = tab->widget()->findChild<QChartView*>("chartComparison");
    for (QAbstractSeries* each : view->chart()->series())
        all.append(qobject_cast<QLineSeries*>(each));
    return all;
}

void TestSpectrumComparison::verifyShowsTheDocument(const QStringList& names, bool scaled) const
{
    // A spectrum whose tab was closed goes only with the deferred deletes.
    const QList<QLineSeries*> shown = series();
    const QList<SpectrumWindow*> spectra = window()->document()->spectra();
    QCOMPARE(shown.size(), spectra.size());
    QCOMPARE(names.size(), spectra.size());
    QSet<QRgb> colours;
    for (qsizetype i = 0; i < spectra.size(); ++i) {
        QCOMPARE(shownName(shown.at(i)), names.at(i));
        colours.insert(shown.at(i)->color().rgb());
        const QList<QPointF> real = spectra.at(i)->spectrumModel()->getXYVectors();
        const QList<QPointF> points = scaled ? scaledPoints(real) : real;
        const QList<QPointF> drawn = shown.at(i)->points();
        if (!spectra.at(i)->isLineSpectrum()) {
            QCOMPARE(drawn, points);
            continue;
        }
        QSet<double> energies;
        for (const QPointF& point : points) {
            QVERIFY(drawn.contains(point));
            QVERIFY(drawn.contains(QPointF(point.x(), 0)));
            energies.insert(point.x());
        }
        for (const QPointF& point : drawn)
            QVERIFY(points.contains(point) || (point.y() == 0 && energies.contains(point.x())));
    }
    QCOMPARE(colours.size(), spectra.size());
}

void TestSpectrumComparison::front(int index) const
{
    area()->setActiveSubWindow(area()->subWindowList(QMdiArea::CreationOrder).at(index));
}

void TestSpectrumComparison::showsEverySpectrumInItsColour()
{
    QCOMPARE(window()->findChild<QAction*>("actionCompareSpectra")->text(), "Compare spectra");
    fixture.trigger("actionCompareSpectra");
    QMdiSubWindow* tab = comparisonTab();
    QVERIFY(tab);
    QCOMPARE(area()->activeSubWindow(), tab);
    QCOMPARE(tab->windowTitle(), "Compare spectra");
    verifyShowsTheDocument(threeNames);

    // The sticks and their baseline stand inside the chart.
    const auto* chart = tab->widget()->findChild<QChartView*>("chartComparison")->chart();
    const auto* energy = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).first());
    const auto* intensity = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).first());
    QVERIFY(energy->min() < 9.1 && energy->max() > 9.41);
    QVERIFY(intensity->min() <= -0.25 && intensity->max() >= 120);

    // Asked again, it brings the same tab to the front.
    front(0);
    fixture.trigger("actionCompareSpectra");
    QCOMPARE(comparisonTab(), tab);
    QCOMPARE(area()->activeSubWindow(), tab);
}

void TestSpectrumComparison::scalesEachToItsMaximum()
{
    fixture.trigger("actionCompareSpectra");
    auto* box = comparisonTab()->widget()->findChild<QCheckBox*>("checkBoxScaleToMaximum");
    QCOMPARE(box->text(), "Scale each to its maximum");
    QVERIFY(!box->isChecked());
    const QJsonObject before = window()->document()->compose();

    box->click();
    verifyShowsTheDocument(threeNames, true);
    for (const QLineSeries* each : series())
        QCOMPARE(highestOf(each->points()), 1.0);
    // The file keeps its intensities.
    QCOMPARE(window()->document()->compose(), before);
    QCOMPARE(window()->windowTitle(), MainWindowDriver::title("C6H6.json"));
    box->click();
    verifyShowsTheDocument(threeNames);
}

void TestSpectrumComparison::followsTheSpectra_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("names");

    const QString untitled = "(untitled)";
    QTest::newRow("new spectrum") << "new" << QStringList(threeNames) + QStringList{untitled};
    QTest::newRow("middle one deleted")
        << "delete" << QStringList{threeNames.at(0), threeNames.at(2)};
    QTest::newRow("delete undone") << "delete undo" << threeNames;
    QTest::newRow("delete undone and redone")
        << "delete undo redo" << QStringList{threeNames.at(0), threeNames.at(2)};
    QTest::newRow("normalized") << "normalize" << threeNames;
    QTest::newRow("points typed") << "type" << threeNames;
    QTest::newRow("retitled") << "title"
                              << QStringList{threeNames.at(0), "O2 at 1 K", threeNames.at(2)};
    QTest::newRow("drawn as sticks") << "sticks" << threeNames;
    QTest::newRow("sticks undone") << "sticks undo" << threeNames;
    QTest::newRow("closed by its tab's button")
        << "close" << QStringList{threeNames.at(0), threeNames.at(2)};
}

void TestSpectrumComparison::followsTheSpectra()
{
    QFETCH(QString, change);
    QFETCH(QStringList, names);

    fixture.trigger("actionCompareSpectra");
    // Scaled, so that a spectrum taken up again is scaled as well.
    comparisonTab()->widget()->findChild<QCheckBox*>("checkBoxScaleToMaximum")->click();
    SpectrumWindow* middle = window()->document()->spectrumAt(1);
    for (const QString& step : change.split(' ')) {
        if (step == "new") {
            fixture.trigger("actionNew");
        } else if (step == "delete") {
            front(1);
            fixture.trigger("actionDelete");
        } else if (step == "undo" || step == "redo") {
            fixture.trigger(step == "undo" ? "actionUndo" : "actionRedo");
        } else if (step == "normalize") {
            front(1);
            middle->findChild<QPushButton*>("buttonNormalize")->click();
        } else if (step == "type") {
            middle->findChild<QPlainTextEdit*>("textEditSpect")->setPlainText("9 1\n9.5 3\n10 2");
            window()->document()->takeUpTyping();
        } else if (step == "title") {
            SpectrumModel* model = middle->spectrumModel();
            QVERIFY(model->setData(model->index(0, SpectrumModel::TitleColumn),
                                   "O<sub>2</sub><br> at 1 K"));
        } else if (step == "sticks") {
            front(1);
            middle->findChild<QCheckBox*>("checkBoxLineSpectrum")->click();
            QVERIFY(middle->isLineSpectrum());
        } else {
            QCOMPARE(step, "close");
            area()->subWindowList(QMdiArea::CreationOrder).at(1)->close();
        }
    }
    verifyShowsTheDocument(names, true);
}

void TestSpectrumComparison::drawsManyPointsAsTheirEnvelope()
{
    const QString large = fixture.filePath("large.json");
    QVERIFY(TestFiles::write(
        large, CompactSpecies::speciesFile(R"({"Name":"Large"})",
                                           {CompactSpecies::spectrumRecord(200000)})));
    QVERIFY(window()->loadSpeciesFile(large));
    fixture.trigger("actionCompareSpectra");
    const QList<QPointF> real =
        window()->document()->spectrumAt(0)->spectrumModel()->getXYVectors();
    QLineSeries* drawn = series().value(0);
    QVERIFY(drawn);
    const auto* view = comparisonTab()->widget()->findChild<QChartView*>("chartComparison");
    const qsizetype columns = qsizetype(view->chart()->plotArea().width());
    QVERIFY(columns > 100);

    // A few points a pixel column, every one of them real, and the highest
    // and lowest among them.
    QVERIFY2(drawn->count() <= 4 * columns + 2, qPrintable(QString::number(drawn->count())));
    for (const QPointF& point : drawn->points()) {
        const auto at = std::lower_bound(real.cbegin(), real.cend(), point,
                                         [](QPointF a, QPointF b) { return a.x() < b.x(); });
        QVERIFY(at != real.cend() && *at == point);
    }
    QCOMPARE(highestOf(drawn->points()), highestOf(real));
    QCOMPARE(lowestOf(drawn->points()), lowestOf(real));

    // Zoomed to two points a column, it draws every one of them.
    auto* energy = qobject_cast<QValueAxis*>(drawn->attachedAxes().first());
    const qsizetype first = 100000;
    const qsizetype last = first + 2 * columns;
    const double low = real.at(first).x();
    const double high = real.at(last).x();
    energy->setRange(low, high);
    // Taken up once the chart has set both ranges, as after a rubber band.
    QCoreApplication::processEvents();
    QCOMPARE(energy->min(), low);
    QCOMPARE(energy->max(), high);
    const QList<QPointF> inView = drawn->points();
    for (qsizetype i = first; i <= last; ++i)
        QVERIFY(inView.contains(real.at(i)));

    // A right click shows every point again.
    const double fullLow = real.first().x();
    QVERIFY(energy->min() > fullLow);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->viewport()->rect().center());
    QCoreApplication::processEvents();
    QVERIFY(energy->min() <= fullLow && energy->max() >= real.last().x());
    QVERIFY(drawn->count() <= 4 * columns + 2);
    QCOMPARE(highestOf(drawn->points()), highestOf(real));
}

void TestSpectrumComparison::closesWithTheDocument_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("clean") << "clean";
    QTest::newRow("clean without spectra") << "empty clean";
    QTest::newRow("another file opened") << "open";
    QTest::newRow("a file opened over no spectra") << "empty open";
}

void TestSpectrumComparison::closesWithTheDocument()
{
    QFETCH(QString, how);

    // The comparison marks nothing: no box asks about changes.
    const MessageBoxCatcher catcher;
    if (how.startsWith("empty")) {
        fixture.trigger("actionClean");
        QCOMPARE(window()->document()->spectrumCount(), 0);
    }
    fixture.trigger("actionCompareSpectra");
    QVERIFY(comparisonTab());
    if (how.endsWith("clean")) {
        fixture.trigger("actionClean");
    } else {
        const QString other = fixture.filePath("C2H6.json");
        QVERIFY(TestFiles::write(other,
                                 CompactSpecies::speciesFile(R"({"Name":"Ethane"})",
                                                             {CompactSpecies::spectrumRecord(3)})));
        QVERIFY(window()->loadSpeciesFile(other));
    }
    QVERIFY(series().isEmpty());
    const QList<QMdiSubWindow*> tabs = area()->subWindowList();
    QCOMPARE(tabs.size(), window()->document()->spectrumCount());
    for (const QMdiSubWindow* tab : tabs)
        QVERIFY(qobject_cast<SpectrumWindow*>(tab->widget()));
    // And it opens again on the new document.
    fixture.trigger("actionCompareSpectra");
    QCOMPARE(series().size(), window()->document()->spectrumCount());
    QVERIFY(catcher.boxes().isEmpty());
}

void TestSpectrumComparison::isNoSpectrumOfTheDocument()
{
    QVERIFY(window()->saveSpecies());
    const QByteArray saved = TestFiles::read(path);
    fixture.trigger("actionCompareSpectra");
    QCOMPARE(area()->subWindowList().size(), 4);
    QCOMPARE(fixture.spectrumWindows(), window()->document()->spectra());

    // In front, it is as if no spectrum were.
    {
        const MessageBoxCatcher catcher;
        fixture.trigger("actionDelete");
        QVERIFY(catcher.boxes().isEmpty());
    }
    QCOMPARE(window()->document()->spectrumCount(), 3);
    QCOMPARE(window()->document()->undoStack()->count(), 0);
    QCOMPARE(window()->windowTitle(), MainWindowDriver::title("C6H6.json"));
    {
        const MessageBoxCatcher catcher;
        fixture.trigger("actionCopy");
        QCOMPARE(catcher.boxes().size(), 1);
        QCOMPARE(catcher.boxes().first().text, "No spectrum window is selected.");
    }
    QCOMPARE(ClipboardText::get(), QString());

    QVERIFY(window()->saveSpecies());
    QCOMPARE(TestFiles::read(path), saved);
    verifyShowsTheDocument(threeNames);
}

QTEST_MAIN(TestSpectrumComparison)
#include "tst_spectrumcomparison.moc"

#include "spectrum/spectrumchartview.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/jcampfile.h"
#include "widgets/cleantextedit.h"

#include <QAbstractItemModelTester>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QJsonArray>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>

#include <cmath>
#include <limits>
#include <map>
#include <memory>

namespace {
// Same order as typeLabelNames: entry i is the text expected in the label named there at i, so the
// three lists must stay in step.
const QStringList experimentLabels = {
    "Source",
    "Source T / K",
    "Resolution / meV",
    "Flux normalization",
    "Comments: mass resolution, extraction field, details of spectral treatment, sample / "
    "isomeric purity etc.",
    "Further citations (expt., source, light source etc.)"};
const QStringList simulationLabels = {
    "Level(s) of theory",
    "Vib. T / K",
    "Conv. FWHM / meV",
    "0-0 transition / eV",
    "Comments: programs used, approximations, convergence, simulation issues etc.",
    "Further citations (program(s), theory etc.)"};
// The labels whose text depends on the spectrum type, in the order of the two lists of texts
// above.
const QStringList typeLabelNames = {"label_8",  "label_9",       "label_10",
                                    "label_11", "labelComments", "labelCitations"};

QJsonObject pointsRecord(const QJsonArray& energies, const QJsonArray& intensities)
{
    return {{"E", energies}, {"I", intensities}};
}

// The power of ten an axis title says its values are over, as in
// "Intensity / 10⁻³ arb. unit"; 1 where it names none.
double titlePower(const QAbstractAxis* axis)
{
    const QString digits = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    const QString title = axis->titleText();
    const qsizetype power = title.indexOf(QStringLiteral(" / 10"));
    if (power < 0)
        return 1;
    int exponent = 0;
    int sign = 1;
    for (qsizetype i = power + 5; i < title.size(); ++i) {
        if (title.at(i) == u'⁻')
            sign = -1;
        else if (digits.contains(title.at(i)))
            exponent = 10 * exponent + int(digits.indexOf(title.at(i)));
        else
            break;
    }
    return std::pow(10.0, sign * exponent);
}
} // namespace

class TestSpectrumWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newWindow();
    void form();
    void typeLabels_data();
    void typeLabels();
    void sharedFieldsKeepTheirValues();
    void windowFromRecord();
    void missingDateStaysEmpty();
    void pointCount_data();
    void pointCount();
    void commaToDot();
    void titleIsPlainText();
    void lineSpectrumRedrawsAtOnce_data();
    void lineSpectrumRedrawsAtOnce();
    void lineSpectrumLeavesTheTextsAsLoaded();
    void editedTextRedrawsWhenTheModelSignals();
    void redrawReplacesTheEarlierDrawing_data();
    void redrawReplacesTheEarlierDrawing();
    void windowOutOfSightWaitsUntilSeen_data();
    void windowOutOfSightWaitsUntilSeen();
    void userChangesAreTold();
    void chartDrawsTheExtremesOfEveryPixelColumn_data();
    void chartDrawsTheExtremesOfEveryPixelColumn();

private:
    // Builds the window under test, from a record when one is given.
    void makeWindow(const QJsonObject* record = nullptr);
    template<typename T>
    T* child(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    CleanTextEdit* field(const char* name) const { return child<CleanTextEdit>(name); }
    QString labelText(const QString& name) const
    {
        return window->findChild<QLabel*>(name)->text();
    }
    QString column(int section) const
    {
        return model->index(0, section).data(Qt::EditRole).toString();
    }
    // What the chart shows, in the values its axis titles state.
    QList<QPointF> drawn() const
    {
        QList<QPointF> values;
        for (const QPointF& point : series->points())
            values.append(QPointF(point.x() * titlePower(axisX), point.y() * titlePower(axisY)));
        return values;
    }
    QPointF shownX() const { return QPointF(axisX->min(), axisX->max()) * titlePower(axisX); }
    QPointF shownY() const { return QPointF(axisY->min(), axisY->max()) * titlePower(axisY); }
    void type(const char* fieldName, const QString& text);
    void chooseType(int index);

    // Owns the window through Qt's parent and child relation.
    std::unique_ptr<QWidget> parent;
    // Not owned here. It must be null whenever the parent has already deleted the window, since
    // makeWindow deletes what it points to.
    SpectrumWindow* window = nullptr;
    // This and the pointers below belong to the current window and are valid only until makeWindow
    // replaces it or the parent goes.
    SpectrumModel* model = nullptr;
    QPlainTextEdit* pointEditor = nullptr;
    QLineSeries* series = nullptr;
    QValueAxis* axisX = nullptr;
    QValueAxis* axisY = nullptr;
    // Watches the current model, so cleanup and makeWindow drop it before that model is deleted.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

void TestSpectrumWindow::init()
{
    parent = std::make_unique<QWidget>();
    makeWindow();
}

// Resetting the parent deletes the window with it. The pointer is then cleared, or the makeWindow
// call of the next init would delete the same window a second time.
void TestSpectrumWindow::cleanup()
{
    tester.reset();
    parent.reset();
    window = nullptr;
}

void TestSpectrumWindow::makeWindow(const QJsonObject* record)
{
    tester.reset();
    // Does nothing on the call from init, when the pointer is null. Later it removes the earlier
    // window, which also takes itself off its parent's list of children.
    delete window;
    window = record ? new SpectrumWindow(*record, parent.get()) : new SpectrumWindow(parent.get());
    model = window->findChild<SpectrumModel*>();
    QVERIFY(model);
    // From here on, an inconsistent signal or index of the model fails the test that is running,
    // whatever that test is about.
    tester = std::make_unique<QAbstractItemModelTester>(
        model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    pointEditor = child<QPlainTextEdit>("textEditSpect");
    QVERIFY(pointEditor);
    QChart* chart = child<SpectrumChartView>("chartSpectrum")->chart();
    // Curve and sticks are both drawn into this one series, so the tests can keep a single pointer
    // to it.
    QCOMPARE(chart->series().size(), 1);
    series = qobject_cast<QLineSeries*>(chart->series().first());
    QVERIFY(series);
    // value(0) gives null for a missing axis, which the check below then reports, where first() on
    // an empty list would not be allowed.
    axisX = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
    axisY = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(axisX && axisY);
}

// Types into a field and leaves it, which hands the value to the model.
void TestSpectrumWindow::type(const char* fieldName, const QString& text)
{
    CleanTextEdit* edit = field(fieldName);
    // Focus is given only in an active window and may arrive late, hence the waiting check.
    // Callers must have shown and activated the parent.
    edit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(edit->hasFocus());
    // With everything selected, the first key replaces the old text instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // The point editor serves as the place to go: taking the focus there makes the field lose it,
    // and that commits the text.
    pointEditor->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(pointEditor->hasFocus());
}

// The combo box signals only a real change of index, so choosing 0 in a new window leaves it as it
// was built.
void TestSpectrumWindow::chooseType(int index)
{
    child<QComboBox>("comboBoxType")->setCurrentIndex(index);
}

void TestSpectrumWindow::newWindow()
{
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    QCOMPARE(labelText("labelCreated"), today);
    QCOMPARE(column(SpectrumModel::CreatedDateColumn), today);
    QCOMPARE(child<QComboBox>("comboBoxType")->currentText(), "ms-TPES");
    QCOMPARE(column(SpectrumModel::SpectTypeColumn), "0");
    QVERIFY(!window->isSimulation());
    // The line count is absent until the editor's text is first set; pointCount checks the label
    // with it.
    QCOMPARE(labelText("label_14"), "Spectrum, I(hv / eV)");
    QCOMPARE(window->windowTitle(), QString());
    QCOMPARE(series->count(), 0);

    const QJsonObject record = window->toJson();
    QCOMPARE(record, model->toJson());
    QCOMPARE(record.value("CreatedDate").toString(), today);
    QCOMPARE(record.value("Title").toString(), QString());
    QVERIFY(record.contains("Source"));
}

// Pins what the user meets in the form: the type names in index order, the refusal of drops and
// the way the Tab key takes through the fields.
void TestSpectrumWindow::form()
{
    QCOMPARE(window->objectName(), "SpectrumWindow");
    const QStringList types = {"ms-TPES", "ms-SPES", "TPES", "PES", "FC simulation", "PIS"};
    auto* combo = child<QComboBox>("comboBoxType");
    QCOMPARE(combo->count(), types.size());
    for (int i = 0; i < types.size(); ++i)
        QCOMPARE(combo->itemText(i), types.at(i));
    QCOMPARE(child<QPushButton>("buttonCommaToDot")->text(), ", → .");
    QCOMPARE(child<QCheckBox>("checkBoxLineSpectrum")->text(), "Line spectrum");
    // Otherwise the Tab key would put a tab character into the points instead of moving on.
    QVERIFY(pointEditor->tabChangesFocus());

    // The main window takes dropped files; no field of the form may.
    const auto fields = window->findChildren<QAbstractScrollArea*>();
    QCOMPARE(fields.size(), 12); // eleven text fields and the chart
    for (const QAbstractScrollArea* area : fields) {
        if (qobject_cast<const SpectrumChartView*>(area))
            continue;
        // Both are checked because a scroll area receives its drag and drop events through its
        // viewport, which has a setting of its own.
        QVERIFY2(!area->acceptDrops(), qPrintable(area->objectName()));
        QVERIFY2(!area->viewport()->acceptDrops(), qPrintable(area->objectName()));
    }

    const QStringList tabOrder = {
        "lineEditTitle",     "lineEditUploader",     "lineEditSpectDOI", "comboBoxType",
        "textEditCitations", "lineEditSource",       "lineEditSourceT",  "lineEditResolution",
        "lineEditFlux",      "lineEditFacilityDate", "textEditComments", "checkBoxLineSpectrum",
        "buttonNormalize",   "buttonSparse",         "buttonCommaToDot", "textEditSpect"};
    QStringList chain;
    QWidget* widget = child<QWidget>("lineEditTitle");
    // The focus chain is a ring that also holds labels, viewports and other widgets, so only the
    // listed names are collected. The loop ends even if one of them is missing: each round passes
    // the title again and appends it, and the comparison then fails on the repeated name.
    do {
        if (tabOrder.contains(widget->objectName()))
            chain.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (chain.size() < tabOrder.size());
    QCOMPARE(chain, tabOrder);
}

// Each row gives a series of type indices chosen one after another, and the labels expected after
// the last.
void TestSpectrumWindow::typeLabels_data()
{
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<QStringList>("labels");

    QTest::addRow("ms-TPES, as built") << QList<int>{0} << experimentLabels;
    QTest::addRow("ms-SPES") << QList<int>{1} << experimentLabels;
    QTest::addRow("TPES") << QList<int>{2} << experimentLabels;
    QTest::addRow("PES") << QList<int>{3} << experimentLabels;
    QTest::addRow("FC simulation") << QList<int>{4} << simulationLabels;
    QTest::addRow("PIS") << QList<int>{5} << experimentLabels;
    // Passing through 4 first shows that the simulation's texts are replaced again and not merely
    // left unset.
    QTest::addRow("back from FC simulation") << QList<int>{4, 5} << experimentLabels;
}

void TestSpectrumWindow::typeLabels()
{
    QFETCH(QList<int>, chosen);
    QFETCH(QStringList, labels);

    for (int index : chosen)
        chooseType(index);
    for (int i = 0; i < typeLabelNames.size(); ++i)
        QCOMPARE(labelText(typeLabelNames.at(i)), labels.at(i));
    QCOMPARE(column(SpectrumModel::SpectTypeColumn), QString::number(chosen.last()));
    // True for the simulation index alone, the same one for which the rows expect the simulation
    // labels.
    QCOMPARE(window->isSimulation(), chosen.last() == SpectrumModel::simulationType);
    QCOMPARE(window->toJson().value("SpectType").toInt(), chosen.last());
}

// Three of the four fields switch between a value for experiments and one for simulations, while
// the temperature is a single value for both. So the source goes from "laser" to "B3LYP" and back
// to "laser", but the temperature typed as 300 and then as 10 stays 10 after the return.
void TestSpectrumWindow::sharedFieldsKeepTheirValues()
{
    parent->show();
    QVERIFY(QTest::qWaitForWindowActive(parent.get()));

    type("lineEditSource", "laser");
    type("lineEditSourceT", "300");
    type("lineEditResolution", "5");
    type("lineEditFlux", "photodiode");
    QCOMPARE(column(SpectrumModel::SourceColumn), "laser");

    chooseType(SpectrumModel::simulationType);
    // Nothing has been entered for the simulation yet, so its field starts empty and must not show
    // the experiment's "laser".
    QCOMPARE(field("lineEditSource")->cleanedHtml(), QString());
    QCOMPARE(field("lineEditSourceT")->cleanedHtml(), "300");
    type("lineEditSource", "B3LYP");
    type("lineEditSourceT", "10");
    type("lineEditResolution", "20");
    type("lineEditFlux", "9.24");

    // Index 2 is another experiment type than the initial 0: the experiment values belong to all
    // of these types together.
    chooseType(2);
    QCOMPARE(field("lineEditSource")->cleanedHtml(), "laser");
    QCOMPARE(field("lineEditSourceT")->cleanedHtml(), "10");
    QCOMPARE(field("lineEditResolution")->cleanedHtml(), "5");
    QCOMPARE(field("lineEditFlux")->cleanedHtml(), "photodiode");

    chooseType(SpectrumModel::simulationType);
    QCOMPARE(field("lineEditSource")->cleanedHtml(), "B3LYP");
    QCOMPARE(field("lineEditResolution")->cleanedHtml(), "20");
    QCOMPARE(field("lineEditFlux")->cleanedHtml(), "9.24");

    // The record carries the keys of the current type only. The experiment's source is still in
    // the model but is not written.
    const QJsonObject record = window->toJson();
    QCOMPARE(record.value("LevelOfTheory").toString(), "B3LYP");
    QCOMPARE(record.value("ConvolutionFWHM").toString(), "20");
    QCOMPARE(record.value("AIE").toString(), "9.24");
    QCOMPARE(record.value("T").toString(), "10");
    QVERIFY(!record.contains("Source"));
}

// Loads a complete simulation record and follows each value into its widget and back out. The
// record must name every key that the window writes for a simulation, because the last check
// compares the two objects as a whole.
void TestSpectrumWindow::windowFromRecord()
{
    const QJsonObject record{{"Title", "C<sub>6</sub>H<sub>6</sub><sup>+</sup>"},
                             {"Uploader", "uploader"},
                             {"DOI", "10.1000/182"},
                             {"SpectType", SpectrumModel::simulationType},
                             {"FurtherRefs", "references"},
                             {"T", "100"},
                             {"FurtherComments", "comments"},
                             {"CreatedDate", "2020-02-29"},
                             {"FacilityDate", "2019, beamline"},
                             {"LineSpectrum", true},
                             {"LevelOfTheory", "CCSD(T)"},
                             {"ConvolutionFWHM", "10"},
                             {"AIE", "9.24"},
                             {"E", QJsonArray{9.24, 9.5, 9.8}},
                             {"I", QJsonArray{100, 40, 12.5}}};
    makeWindow(&record);

    QCOMPARE(child<QComboBox>("comboBoxType")->currentIndex(), SpectrumModel::simulationType);
    QCOMPARE(labelText("label_8"), simulationLabels.first());
    QCOMPARE(labelText("labelCreated"), "2020-02-29");
    QVERIFY(child<QCheckBox>("checkBoxLineSpectrum")->isChecked());
    QCOMPARE(field("lineEditSource")->cleanedHtml(), "CCSD(T)");
    QCOMPARE(field("lineEditFlux")->cleanedHtml(), "9.24");
    QCOMPARE(field("lineEditUploader")->cleanedHtml(), "uploader");
    QCOMPARE(field("textEditComments")->cleanedHtml(), "comments");
    QCOMPARE(window->windowTitle(), "C6H6+");
    // Loaded points are written one to a line as energy, semicolon, blank and intensity.
    QCOMPARE(pointEditor->toPlainText(), "9.24; 100\n9.5; 40\n9.8; 12.5");
    QCOMPARE(series->count(), 7); // drawn as sticks at once
    QCOMPARE(window->toJson(), record);
}

// Only a window built without a record takes today's date; a record lacking one is not given a
// date it never had.
void TestSpectrumWindow::missingDateStaysEmpty()
{
    const QJsonObject record{{"Title", "no date"}};
    makeWindow(&record);
    QCOMPARE(labelText("labelCreated"), QString());
    QCOMPARE(window->toJson().value("CreatedDate").toString(), QString());
}

void TestSpectrumWindow::pointCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");

    // An empty text is still one line: the count is the number of line breaks plus one.
    QTest::addRow("empty") << "" << 1;
    QTest::addRow("one line") << "1 2" << 1;
    // Three line breaks make four lines, although only the first and last hold a point.
    QTest::addRow("blank and invalid lines count too") << "1 2\n\nx\n3 4" << 4;
    QTest::addRow("trailing line break") << "1 2\n3 4\n" << 3;
}

void TestSpectrumWindow::pointCount()
{
    QFETCH(QString, text);
    QFETCH(int, lines);

    pointEditor->setPlainText(text);
    QCOMPARE(labelText("label_14"), QStringLiteral("Spectrum, I(hv / eV) (%1 lines)").arg(lines));
}

// Follows three lines through the button. The first two become the points (1.5, 2.5) and (3.25,
// 4); the third turns into "1.5.2" and gives no point, yet the label still counts it.
void TestSpectrumWindow::commaToDot()
{
    pointEditor->setPlainText("1,5 2,5\n3,25;4\n1.5,2");
    QTest::mouseClick(child<QPushButton>("buttonCommaToDot"), Qt::LeftButton);

    // A comma between the two numbers becomes a point as well, spoiling its line.
    QCOMPARE(pointEditor->toPlainText(), "1.5 2.5\n3.25;4\n1.5.2");
    // Read right after the click, without waiting for the chart: the record already follows the
    // new text.
    const QJsonObject record = window->toJson();
    QCOMPARE(record.value("E").toArray(), (QJsonArray{1.5, 3.25}));
    QCOMPARE(record.value("I").toArray(), (QJsonArray{2.5, 4}));
    QCOMPARE(labelText("label_14"), "Spectrum, I(hv / eV) (3 lines)");
}

// Tags are dropped and their content kept in line, so a raised 4 after 10 reads as 104 in the
// window title.
void TestSpectrumWindow::titleIsPlainText()
{
    field("lineEditTitle")->setCleanedHtml("SO<sub>2</sub><sup>+</sup> at 10<sup>4</sup> K");
    QCOMPARE(window->windowTitle(), "SO2+ at 104 K");
}

void TestSpectrumWindow::lineSpectrumRedrawsAtOnce_data()
{
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QList<QPointF>>("sticks");
    // The ranges of the line spectrum: the sticks inside the frame, 2 % of
    // the energy range from it, and the baseline on the chart.
    QTest::addColumn<QPointF>("xRange");
    QTest::addColumn<QPointF>("yRange");

    // Without points the ranges stay as they were.
    QTest::addRow("no points") << pointsRecord({}, {}) << QList<QPointF>() << QList<QPointF>()
                               << QPointF(0, 1) << QPointF(0, 1);
    // A single energy stands in the middle, 5 % of it from either edge.
    QTest::addRow("one point") << pointsRecord({10.5}, {3}) << QList<QPointF>{{10.5, 3}}
                               << QList<QPointF>{{10.5, 3}} << QPointF(9.975, 11.025)
                               << QPointF(0, 3);
    // Text order is kept: the energies are not sorted.
    QTest::addRow("three unsorted points")
        << pointsRecord({2, 1, 3}, {5, 7, 6}) << QList<QPointF>{{2, 5}, {1, 7}, {3, 6}}
        << QList<QPointF>{{2, 5}, {2, 0}, {1, 0}, {1, 7}, {1, 0}, {3, 0}, {3, 6}}
        << QPointF(0.96, 3.04) << QPointF(0, 7);
    QTest::addRow("negative intensity")
        << pointsRecord({1, 2}, {-4, 8}) << QList<QPointF>{{1, -4}, {2, 8}}
        << QList<QPointF>{{1, -4}, {1, 0}, {2, 0}, {2, 8}} << QPointF(0.98, 2.02) << QPointF(-4, 8);
    QTest::addRow("all below zero")
        << pointsRecord({400, 500}, {-2e-3, -1e-3}) << QList<QPointF>{{400, -2e-3}, {500, -1e-3}}
        << QList<QPointF>{{400, -2e-3}, {400, 0}, {500, 0}, {500, -1e-3}} << QPointF(398, 502)
        << QPointF(-2e-3, 0);
}

void TestSpectrumWindow::lineSpectrumRedrawsAtOnce()
{
    QFETCH(QJsonObject, record);
    QFETCH(QList<QPointF>, points);
    QFETCH(QList<QPointF>, sticks);
    QFETCH(QPointF, xRange);
    QFETCH(QPointF, yRange);

    makeWindow(&record);
    QCOMPARE(drawn(), points);
    if (points.size() > 1) {
        // A curve spans just its points.
        double minX = points.first().x(), maxX = minX, minY = points.first().y(), maxY = minY;
        for (const QPointF& point : points) {
            minX = std::min(minX, point.x());
            maxX = std::max(maxX, point.x());
            minY = std::min(minY, point.y());
            maxY = std::max(maxY, point.y());
        }
        QCOMPARE(shownX(), QPointF(minX, maxX));
        QCOMPARE(shownY(), QPointF(minY, maxY));
    }

    auto* lineSpectrum = child<QCheckBox>("checkBoxLineSpectrum");
    QTest::mouseClick(lineSpectrum, Qt::LeftButton);
    QVERIFY(lineSpectrum->isChecked());
    QCOMPARE(drawn(), sticks);
    QCOMPARE(series->count(), points.isEmpty() ? 0 : 3 * points.size() - 2);
    QVERIFY(model->index(0, SpectrumModel::LineSpectrumColumn).data().toBool());
    QCOMPARE(shownX(), xRange);
    QCOMPARE(shownY(), yRange);

    QTest::mouseClick(lineSpectrum, Qt::LeftButton);
    QCOMPARE(drawn(), points);
    QVERIFY(!window->toJson().value("LineSpectrum").toBool());
}

// The box takes its own value up by committing the whole form: the text
// fields, which nobody touched, must keep their texts to the letter.
void TestSpectrumWindow::lineSpectrumLeavesTheTextsAsLoaded()
{
    // One text field: its key in the record, its column in the model and the value that both must
    // hold.
    struct Text
    {
        const char* key;
        int column;
        QString value;
    };
    // Many of these would change on a way through a rich text document and back: repeated and
    // outer blanks, the bare line break, entities and the bold tag.
    const QList<Text> texts = {
        {"Title", SpectrumModel::TitleColumn, "a  b"},
        {"Uploader", SpectrumModel::UploaderColumn, "  a b  "},
        {"DOI", SpectrumModel::DOIColumn, "R&amp;D"},
        {"FurtherRefs", SpectrumModel::FurtherRefsColumn, "T &lt; 300 K"},
        {"T", SpectrumModel::TColumn, "a\nb"},
        {"FurtherComments", SpectrumModel::FurtherCommentsColumn, "<b>Benzene</b>"},
        {"FacilityDate", SpectrumModel::FacilityDateColumn, "a&nbsp;b"},
        {"Source", SpectrumModel::SourceColumn, "x<br>y"},
        {"Resolution", SpectrumModel::ResolutionColumn, "H<sub>2</sub>O"},
        {"Normalization", SpectrumModel::NormalizationColumn, "e<sup>-</sup>"},
    };
    // An experiment type, so that source, resolution and normalization are the values in use by
    // the form.
    QJsonObject record{{"SpectType", 2}};
    for (const Text& text : texts)
        record.insert(text.key, text.value);
    makeWindow(&record);

    QTest::mouseClick(child<QCheckBox>("checkBoxLineSpectrum"), Qt::LeftButton);
    QVERIFY(model->index(0, SpectrumModel::LineSpectrumColumn).data().toBool());
    for (const Text& text : texts)
        QCOMPARE(column(text.column), text.value);
}

void TestSpectrumWindow::editedTextRedrawsWhenTheModelSignals()
{
    pointEditor->setPlainText("1 2\n3 4");
    QCOMPARE(series->count(), 0);
    QTRY_COMPARE(drawn(), (QList<QPointF>{{1, 2}, {3, 4}}));
    QCOMPARE(shownX().y(), 3.0);
    QCOMPARE(shownY().x(), 2.0);
}

// All rows start from a drawing that spans 1 to 9 and 10 to 30. One lies inside these ranges, one
// reaches beyond them, and the last has no number to read and must leave them alone.
void TestSpectrumWindow::redrawReplacesTheEarlierDrawing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QPointF>("xRange");
    QTest::addColumn<QPointF>("yRange");

    QTest::addRow("narrower") << "2 12\n3 15" << QList<QPointF>{{2, 12}, {3, 15}} << QPointF(2, 3)
                              << QPointF(12, 15);
    QTest::addRow("wider") << "20 100\n0 -1" << QList<QPointF>{{20, 100}, {0, -1}} << QPointF(0, 20)
                           << QPointF(-1, 100);
    QTest::addRow("no valid points")
        << "E I" << QList<QPointF>() << QPointF(1, 9) << QPointF(10, 30);
}

void TestSpectrumWindow::windowOutOfSightWaitsUntilSeen_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QList<QPointF>>("shownPoints");
    QTest::addColumn<QPointF>("xRange");
    const QString loaded = "1; 10\n5; 30\n9; 20";
    const QList<QPointF> loadedPoints{{1, 10}, {5, 30}, {9, 20}};
    QTest::addRow("shown") << "" << loaded << loadedPoints << QPointF(1, 9);
    // The empty editor is not the spectrum's text.
    QTest::addRow("the model signals") << "signal" << loaded << loadedPoints << QPointF(1, 9);
    QTest::addRow("comma to dot") << "comma" << loaded << loadedPoints << QPointF(1, 9);
    // Text put into the editor replaces what was held back; its single
    // energy stands in the middle of the chart.
    QTest::addRow("text set in the editor") << "set"
                                            << "2 4" << QList<QPointF>{{2, 4}} << QPointF(1.9, 2.1);
}

// A window built in a shown one but out of sight, as a tab behind the one in
// front, fills its editor and chart when it is first seen; nothing done
// before that loses the loaded points, and being seen is no edit.
void TestSpectrumWindow::windowOutOfSightWaitsUntilSeen()
{
    QFETCH(QString, action);
    QFETCH(QString, shownText);
    QFETCH(QList<QPointF>, shownPoints);
    QFETCH(QPointF, xRange);

    delete window;
    window = nullptr;
    parent = std::make_unique<QWidget>();
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent.get()));
    const QJsonObject record = pointsRecord({1, 5, 9}, {10, 30, 20});
    makeWindow(&record);
    QCOMPARE(series->count(), 0);
    QCOMPARE(pointEditor->toPlainText(), QString());

    if (action == "signal") {
        model->emitSpectrumDataChanged();
    } else if (action == "comma") {
        window->onButtonCommaToDotClicked();
        QCOMPARE(pointEditor->toPlainText(), shownText);
    } else if (action == "set") {
        pointEditor->setPlainText(shownText);
        model->emitSpectrumDataChanged();
    }
    const QSignalSpy typed(model, &SpectrumModel::pointsTyped);
    const QSignalSpy edited(window, &SpectrumWindow::fieldEdited);

    window->show();
    QTRY_COMPARE(drawn(), shownPoints);
    QCOMPARE(pointEditor->toPlainText(), shownText);
    QCOMPARE(model->getXYVectors(), shownPoints);
    QCOMPARE(shownX(), xRange);
    QCOMPARE(typed.count(), 0);
    QCOMPARE(edited.count(), 0);
}

// A drawing of other points replaces every point and both ranges of the
// one before; without points the ranges stay.
void TestSpectrumWindow::redrawReplacesTheEarlierDrawing()
{
    QFETCH(QString, text);
    QFETCH(QList<QPointF>, points);
    QFETCH(QPointF, xRange);
    QFETCH(QPointF, yRange);

    const QJsonObject record = pointsRecord({1, 5, 9}, {10, 30, 20});
    makeWindow(&record);
    QCOMPARE(drawn(), (QList<QPointF>{{1, 10}, {5, 30}, {9, 20}}));

    pointEditor->setPlainText(text);
    model->emitSpectrumDataChanged();
    QCOMPARE(drawn(), points);
    QCOMPARE(shownX(), xRange);
    QCOMPARE(shownY(), yRange);
}

// The user's changes are told once the window is built, each by its own
// signal: a field when it is left, the points as they are typed, the type and
// the box as choices; what undo sets through the window is not told.
void TestSpectrumWindow::userChangesAreTold()
{
    parent->show();
    QVERIFY(QTest::qWaitForWindowActive(parent.get()));
    const QSignalSpy edited(window, &SpectrumWindow::fieldEdited);
    const QSignalSpy typed(model, &SpectrumModel::pointsTyped);
    const QSignalSpy types(window, &SpectrumWindow::typeChosen);
    const QSignalSpy boxes(window, &SpectrumWindow::lineSpectrumChosen);

    pointEditor->setPlainText("1 2");
    QCOMPARE(typed.count(), 1);
    QCOMPARE(edited.count(), 0);

    auto* title = field("lineEditTitle");
    title->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(title->hasFocus());
    QTest::keyClicks(title, "typed");
    QCOMPARE(edited.count(), 0); // not before the field is left
    child<QComboBox>("comboBoxType")->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(edited.count(), 1);
    QCOMPARE(column(SpectrumModel::TitleColumn), "typed");

    chooseType(SpectrumModel::simulationType);
    QCOMPARE(types.count(), 1);
    QCOMPARE(types.first(), QVariantList({0, SpectrumModel::simulationType}));
    child<QCheckBox>("checkBoxLineSpectrum")->click();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.first(), QVariantList({true}));
    QCOMPARE(edited.count(), 1);

    window->setSpectrumType(2);
    window->setLineSpectrum(false);
    QCOMPARE(column(SpectrumModel::SpectTypeColumn), "2");
    QVERIFY(!window->isLineSpectrum());
    QCOMPARE(types.count(), 1);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(edited.count(), 1);
}

namespace {
QJsonObject recordOf(const QList<QPointF>& points, bool lineSpectrum)
{
    QJsonArray energies;
    QJsonArray intensities;
    for (const QPointF& point : points) {
        energies.append(point.x());
        intensities.append(point.y());
    }
    return {{"E", energies}, {"I", intensities}, {"LineSpectrum", lineSpectrum}};
}

// A photoelectron band on a noisy baseline, energies ascending in uneven steps.
QList<QPointF> noisyBand(int count)
{
    QRandomGenerator random(21);
    QList<QPointF> points;
    for (int i = 0; i < count; ++i) {
        const double x = 9 + (i + 0.8 * random.generateDouble()) * 4.0 / count;
        points.append(
            {x, 800 * std::exp(-(x - 11) * (x - 11) / 0.3) + 60 * (random.generateDouble() - 0.5)});
    }
    return points;
}

QList<QPointF> randomSticks(int count)
{
    QRandomGenerator random(5);
    QList<QPointF> points;
    double energy = 12;
    for (int i = 0; i < count; ++i) {
        energy += 0.0001 + 0.0004 * random.generateDouble();
        points.append({energy, 1000 * random.generateDouble()});
    }
    return points;
}

// Indene's infrared spectrum, in eV from its wavenumbers.
QList<QPointF> indene()
{
    const JcampFile::Points read = JcampFile::readXyTable(QStringLiteral(FIXTURES "/xyinc1.jdx"));
    QList<QPointF> points;
    for (qsizetype i = 0; i < read.x.size(); ++i)
        points.append({read.x[i] * 1.23984198e-4, read.y[i]});
    return points;
}

// The line a chart draws for the points: the sticks of a line spectrum up
// from the baseline, joined along it.
QList<QPointF> drawnLine(const QList<QPointF>& points, bool lineSpectrum)
{
    if (!lineSpectrum)
        return points;
    QList<QPointF> line;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i > 0)
            line << QPointF(points.at(i - 1).x(), 0) << QPointF(points.at(i).x(), 0);
        line << points.at(i);
    }
    return line;
}

// The lowest and highest value of each pixel column wholly inside the plot.
std::map<int, std::pair<double, double>> columnExtremes(const QList<QPointF>& points,
                                                        const QRectF& area, double low, double high)
{
    std::map<int, std::pair<double, double>> extremes;
    for (const QPointF& point : points) {
        const int column =
            int(std::floor(area.left() + (point.x() - low) / (high - low) * area.width()));
        if (column < std::ceil(area.left()) || column >= std::floor(area.right()))
            continue;
        auto [at, added] = extremes.try_emplace(column, point.y(), point.y());
        at->second = {std::min(at->second.first, point.y()),
                      std::max(at->second.second, point.y())};
    }
    return extremes;
}
} // namespace

void TestSpectrumWindow::chartDrawsTheExtremesOfEveryPixelColumn_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<bool>("lineSpectrum");

    QTest::addRow("noisy band, 50,000 points") << noisyBand(50000) << false;
    QTest::addRow("indene, 3,601 points") << indene() << false;
    QTest::addRow("20,000 sticks") << randomSticks(20000) << true;
}

// Many points are drawn as the extremes of each pixel column, which look as
// all of them would; zoomed to fewer, every point in view is drawn.
void TestSpectrumWindow::chartDrawsTheExtremesOfEveryPixelColumn()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(bool, lineSpectrum);

    const QJsonObject record = recordOf(points, lineSpectrum);
    makeWindow(&record);
    parent->resize(window->size());
    parent->show();
    QVERIFY(QTest::qWaitForWindowExposed(parent.get()));
    auto* view = child<SpectrumChartView>("chartSpectrum");
    const QList<QPointF> line = drawnLine(points, lineSpectrum);

    auto checkColumns = [&] {
        const QRectF area = view->chart()->plotArea();
        const auto real = columnExtremes(line, area, shownX().x(), shownX().y());
        const auto shown = columnExtremes(drawn(), area, shownX().x(), shownX().y());
        QCOMPARE(shown.size(), real.size());
        const double tolerance = 1e-12 * (shownY().y() - shownY().x());
        for (const auto& [column, extremes] : real) {
            const auto drawnExtremes = shown.at(column);
            QVERIFY2(std::abs(drawnExtremes.first - extremes.first) <= tolerance &&
                         std::abs(drawnExtremes.second - extremes.second) <= tolerance,
                     qPrintable(QString::number(column)));
        }
        // Four points a column at the most, and the neighbour beyond each end.
        QVERIFY(series->count() <= 4 * int(std::ceil(area.width())) + 2 * 4 + 2);
    };
    QVERIFY(series->count() < line.size());
    checkColumns();
    const double wide = view->chart()->plotArea().width();
    window->resize(window->minimumSizeHint().width(), window->height());
    QTRY_VERIFY(view->chart()->plotArea().width() < wide - 100);
    checkColumns();

    // Zoomed about the middle to fewer than 1,000 points.
    const int notches = int(std::ceil(std::log(1000.0 / line.size()) / std::log(0.8)));
    const QPointF middle = view->chart()->plotArea().center();
    QWheelEvent wheel(middle, view->viewport()->mapToGlobal(middle), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    qsizetype begin = 0;
    qsizetype end = 0;
    for (const QPointF& point : line) {
        begin += point.x() < shownX().x();
        end += point.x() <= shownX().y();
    }
    QVERIFY(end - begin < 1000);
    // Every point in view and the neighbour beyond each end, and besides
    // them only points in the pixels the frame cuts through.
    const QList<QPointF> shown = drawn();
    const double pixel = (shownX().y() - shownX().x()) / view->chart()->plotArea().width();
    qsizetype first = begin;
    while (first > 0 && line.mid(first, shown.size()) != shown)
        --first;
    QCOMPARE(line.mid(first, shown.size()), shown);
    QVERIFY(first < begin && first + shown.size() > end);
    if (first + 1 < begin)
        QVERIFY(line.at(first + 1).x() >= shownX().x() - pixel);
    if (first + shown.size() - 1 > end)
        QVERIFY(line.at(first + shown.size() - 2).x() <= shownX().y() + pixel);
}

// Creates the application object and runs the tests. The include after it is needed because
// classes with Q_OBJECT are defined in this source file rather than in a header.
QTEST_MAIN(TestSpectrumWindow)
#include "tst_spectrumwindow.moc"

#include "app/mainwindow.h"

#include "document/speciesdocument.h"
#include "species/speciesmodel.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/clipboardtext.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/fixturenetworkaccessmanager.h"
#include "tests/support/fixturereply.h"
#include "tests/support/mainwindowdriver.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/menuanswerer.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"
#include "widgets/cleantextedit.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QUndoStack>

// Undo and Redo through the window's own actions: every step taken back
// and made again gives back exactly what was there, the mark follows the
// saved state, and a field's typing keeps its own undo.
class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stepUndoneAndRedone_data();
    void stepUndoneAndRedone();
    void deletedSpectrumComesBackAsItWas();
    void markFollowsTheSavedState();
    void shortcutInAFieldUndoesItsTyping();
    void downloadedPictureIsAStep();
    void pickedEnergyShowsInTheForm();

private:
    MainWindow* window() const { return fixture.window(); }
    // Everything a step may change: the file a save would write, the point
    // text of every spectrum as its editor holds it, and the order of the tabs.
    QByteArray snapshot() const;
    SpectrumWindow* front() const;
    void take(const QString& step);

    MainWindowFixture fixture;
    QString path;
};

namespace {
QJsonObject spectrumRecord(const QString& title, const QJsonArray& energies,
                           const QJsonArray& intensities)
{
    return {{"Title", title},        {"SpectType", 2},
            {"LineSpectrum", false}, {"CreatedDate", "2026-01-05"},
            {"E", energies},         {"I", intensities}};
}

QByteArray speciesFile()
{
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QJsonObject species{{"Name", "Methane"},
                              {"StructuralFormula", QString::fromLatin1(png.toBase64())}};
    const QJsonObject document{
        {"Type", "Species v1"},
        {"Species", species},
        {"Dataset1", spectrumRecord("First", {12.61, 12.62, 12.635}, {0.1, 0.25, 3.000001})},
        {"Dataset2", spectrumRecord("Second", {13.5, 13.6, 13.75, 13.8}, {2, 4, 8, 1e-7})},
        {"Dataset3", spectrumRecord("Third", {14.1, 14.3}, {7, 9})},
    };
    return QJsonDocument(document).toJson();
}

QImage clipboardPicture()
{
    QImage picture(5, 5, QImage::Format_ARGB32);
    picture.fill(Qt::magenta);
    return picture;
}
} // namespace

void TestUndo::initTestCase()
{
    ClipboardText::set(QString());
}

void TestUndo::init()
{
    // Shortcuts reach only the application's active window.
    QVERIFY(fixture.start(MainWindowFixture::Showing::MadeActive));
    path = fixture.filePath(QStringLiteral("CH4.json"));
    QVERIFY(TestFiles::write(path, speciesFile()));
    QVERIFY(window()->loadSpeciesFile(path));
    QCOMPARE(fixture.spectrumWindows().size(), 3);
}

void TestUndo::cleanup()
{
    window()->document()->setModified(false);
    fixture.stop();
}

QByteArray TestUndo::snapshot() const
{
    SpeciesDocument* document = window()->document();
    QByteArray state = QJsonDocument(document->compose()).toJson();
    for (SpectrumWindow* spectrum : document->spectra()) {
        spectrum->spectrumModel()->showHeldText();
        state += "\n--\n" +
                 spectrum->findChild<QPlainTextEdit*>("textEditSpect")->toPlainText().toUtf8();
    }
    const auto* tabs = window()->findChild<QMdiArea*>()->findChild<QTabBar*>();
    for (int i = 0; tabs && i < tabs->count(); ++i)
        state += "\ntab " + tabs->tabText(i).toUtf8();
    return state;
}

SpectrumWindow* TestUndo::front() const
{
    const QMdiSubWindow* subWindow = window()->findChild<QMdiArea*>()->activeSubWindow();
    return subWindow ? qobject_cast<SpectrumWindow*>(subWindow->widget()) : nullptr;
}

void TestUndo::take(const QString& step)
{
    SpectrumWindow* spectrum = front();
    QVERIFY(spectrum);
    if (step == "Normalize") {
        spectrum->findChild<QPushButton*>("buttonNormalize")->click();
    } else if (step == "Sparse") {
        spectrum->findChild<QPushButton*>("buttonSparse")->click();
    } else if (step == ", → .") {
        spectrum->findChild<QPushButton*>("buttonCommaToDot")->click();
    } else if (step == "Edit Points") {
        // Taken up by the undo itself, before the two seconds are over.
        spectrum->findChild<QPlainTextEdit*>("textEditSpect")->setPlainText("15 1\n15.5 2\n16 0.5");
    } else if (step == "New Spectrum") {
        fixture.trigger("actionNew");
    } else if (step == "Delete Spectrum") {
        fixture.trigger("actionDelete");
    } else if (step == "Load Spectrum") {
        const QString file = fixture.filePath("spectrum.json");
        QJsonObject record = spectrumRecord("Loaded", {9.5, 9.75}, {1.5, 0.125});
        record.insert("Type", "Spectrum v1");
        QVERIFY(TestFiles::write(file, QJsonDocument(record).toJson()));
        const FileDialogAnswerer answerer(file);
        fixture.trigger("actionLoadSpectrum");
    } else if (step == "Paste Spectrum") {
        QJsonObject record = spectrumRecord("Pasted", {8.5, 8.75}, {2.5, 0.375});
        record.insert("Type", "Spectrum v1");
        ClipboardText::set(QString::fromUtf8(QJsonDocument(record).toJson()));
        fixture.trigger("actionPaste");
    } else if (step == "Paste Picture" || step == "Clear Picture") {
        QGuiApplication::clipboard()->setImage(clipboardPicture());
        const MenuAnswerer answerer(step == "Clear Picture" ? "Clear Image"
                                                            : "Paste Image from Clipboard");
        auto* label = window()->findChild<QLabel*>("imageLabel");
        emit label->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(answerer.menus().size(), 1);
    } else if (step == "Line Spectrum") {
        spectrum->findChild<QCheckBox*>("checkBoxLineSpectrum")->click();
    } else if (step == "Set AIE" || step == "Set VIE") {
        emit spectrum->energyPicked(12.621, step == "Set VIE");
    } else if (step == "Type") {
        spectrum->findChild<QComboBox*>("comboBoxType")
            ->setCurrentIndex(SpectrumModel::simulationType);
    } else {
        QFAIL(qPrintable("no such step: " + step));
    }
}

void TestUndo::stepUndoneAndRedone_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("front");
    QTest::addColumn<QString>("typed");

    // The front spectrum, and point text typed in it first (taken up as a
    // step of its own before the step tested).
    QTest::addRow("normalize") << "Normalize" << 0 << "";
    QTest::addRow("sparse") << "Sparse" << 1 << "";
    QTest::addRow("comma to dot") << ", → ." << 0 << "12,5 1\n\n12,75 3";
    QTest::addRow("typed points") << "Edit Points" << 2 << "";
    QTest::addRow("new spectrum") << "New Spectrum" << 0 << "";
    QTest::addRow("delete the middle spectrum") << "Delete Spectrum" << 1 << "";
    QTest::addRow("delete the first spectrum") << "Delete Spectrum" << 0 << "";
    QTest::addRow("load spectrum") << "Load Spectrum" << 0 << "";
    QTest::addRow("paste spectrum") << "Paste Spectrum" << 0 << "";
    QTest::addRow("paste picture") << "Paste Picture" << 0 << "";
    QTest::addRow("clear picture") << "Clear Picture" << 0 << "";
    QTest::addRow("line spectrum") << "Line Spectrum" << 2 << "";
    QTest::addRow("type") << "Type" << 1 << "";
    QTest::addRow("AIE picked") << "Set AIE" << 0 << "";
    QTest::addRow("VIE picked") << "Set VIE" << 2 << "";
}

void TestUndo::stepUndoneAndRedone()
{
    QFETCH(QString, step);
    QFETCH(int, front);
    QFETCH(QString, typed);

    auto* area = window()->findChild<QMdiArea*>();
    area->setActiveSubWindow(area->subWindowList().at(front));
    QCOMPARE(this->front(), window()->document()->spectrumAt(front));
    if (!typed.isEmpty()) {
        this->front()->findChild<QPlainTextEdit*>("textEditSpect")->setPlainText(typed);
        window()->document()->takeUpTyping();
    }
    const QByteArray before = snapshot();
    QUndoStack* stack = window()->document()->undoStack();
    const int steps = stack->count();

    take(step);
    const QByteArray after = snapshot();
    QVERIFY(after != before);
    auto* undo = window()->findChild<QAction*>("actionUndo");
    auto* redo = window()->findChild<QAction*>("actionRedo");
    // Typing is taken up after a pause.
    QTRY_COMPARE(undo->text(), "Undo " + step);

    undo->trigger();
    QCOMPARE(snapshot(), before);
    QCOMPARE(redo->text(), "Redo " + step);
    redo->trigger();
    QCOMPARE(snapshot(), after);
    undo->trigger();
    QCOMPARE(snapshot(), before);
    // One step, however the window made it.
    QCOMPARE(stack->count(), steps + 1);
}

// Deleted, undone and saved, a spectrum is written as it was, under its
// number, and the document is back in its saved state.
void TestUndo::deletedSpectrumComesBackAsItWas()
{
    QVERIFY(window()->saveSpecies());
    const QByteArray saved = TestFiles::read(path);
    auto* area = window()->findChild<QMdiArea*>();
    area->setActiveSubWindow(area->subWindowList().at(1));

    fixture.trigger("actionDelete");
    QCOMPARE(window()->document()->spectrumCount(), 2);
    QCOMPARE(window()->windowTitle(), MainWindowDriver::title("CH4.json", true));
    fixture.trigger("actionUndo");
    QCOMPARE(window()->windowTitle(), MainWindowDriver::title("CH4.json"));
    QCOMPARE(area->subWindowList(QMdiArea::CreationOrder).at(1)->widget(),
             window()->document()->spectrumAt(1));
    QVERIFY(window()->saveSpecies());
    QCOMPARE(TestFiles::read(path), saved);
}

void TestUndo::markFollowsTheSavedState()
{
    const QString clean = MainWindowDriver::title("CH4.json");
    const QString marked = MainWindowDriver::title("CH4.json", true);
    auto* normalize = front()->findChild<QPushButton*>("buttonNormalize");

    normalize->click();
    QCOMPARE(window()->windowTitle(), marked);
    fixture.trigger("actionUndo");
    QCOMPARE(window()->windowTitle(), clean);
    fixture.trigger("actionRedo");
    QCOMPARE(window()->windowTitle(), marked);
    QVERIFY(window()->saveSpecies());
    QCOMPARE(window()->windowTitle(), clean);
    fixture.trigger("actionUndo");
    QCOMPARE(window()->windowTitle(), marked);
    fixture.trigger("actionRedo");
    QCOMPARE(window()->windowTitle(), clean);

    // A field typed in since the save keeps the mark, whatever is undone.
    MainWindowDriver::editName(window(), "Methane, typed");
    fixture.trigger("actionUndo");
    QCOMPARE(window()->windowTitle(), marked);
    fixture.trigger("actionRedo");
    QCOMPARE(window()->windowTitle(), marked);

    // Clean and Open start without steps.
    QVERIFY(window()->saveSpecies());
    normalize->click();
    QVERIFY(window()->document()->undoStack()->canUndo());
    QVERIFY(window()->saveSpecies());
    QVERIFY(window()->loadSpeciesFile(path));
    QVERIFY(!window()->document()->undoStack()->canUndo());
    front()->findChild<QPushButton*>("buttonNormalize")->click();
    {
        const MessageBoxCatcher discard(QMessageBox::Discard);
        fixture.trigger("actionClean");
    }
    QVERIFY(!window()->document()->undoStack()->canUndo());
    QCOMPARE(window()->windowTitle(), MainWindowDriver::title(QString()));
}

// Ctrl+Z in a field undoes what was typed there; with the focus elsewhere it
// undoes the last step of the document.
void TestUndo::shortcutInAFieldUndoesItsTyping()
{
    front()->findChild<QPushButton*>("buttonNormalize")->click();
    const QByteArray normalized = snapshot();
    auto* name = window()->findChild<CleanTextEdit*>("lineEditSpecies");
    name->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(name->hasFocus());
    QTest::keyClicks(name, "xy");
    QCOMPARE(name->toPlainText().size(), 9);

    QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(name->toPlainText(), "Methane");
    QCOMPARE(window()->document()->undoStack()->index(), 1);

    auto* type = front()->findChild<QComboBox*>("comboBoxType");
    type->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(type->hasFocus());
    QTest::keyClick(type, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window()->document()->undoStack()->index(), 0);
    QVERIFY(snapshot() != normalized);
    QCOMPARE(window()->windowTitle(), MainWindowDriver::title("CH4.json"));
}

// A downloaded picture is one step like a pasted one, and Undo gives the
// file's picture back to the byte.
void TestUndo::downloadedPictureIsAStep()
{
    fixture.stop();
    auto* network = new FixtureNetworkAccessManager;
    QImage downloaded(6, 4, QImage::Format_ARGB32);
    downloaded.fill(Qt::darkYellow);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    downloaded.save(&buffer, "PNG");
    network->setAnswer(QUrl("https://webbook.nist.gov/cgi/cbook.cgi?Struct=C74828&Type=Color"),
                       FixtureReply::Answer::body(png));
    QVERIFY(fixture.start(MainWindowFixture::Showing::MadeActive, network));
    path = fixture.filePath(QStringLiteral("CH4.json"));
    QVERIFY(TestFiles::write(path, speciesFile()));
    QVERIFY(window()->loadSpeciesFile(path));
    auto* cas = window()->findChild<CleanTextEdit*>("lineEditCAS");
    cas->setPlainText("74-82-8");
    const QByteArray before = snapshot();

    QTest::mouseClick(window()->findChild<QPushButton*>("buttonDownload"), Qt::LeftButton);
    auto* undo = window()->findChild<QAction*>("actionUndo");
    QTRY_COMPARE(undo->text(), "Undo Download Picture");
    const QByteArray after = snapshot();
    QVERIFY(after != before);
    undo->trigger();
    QCOMPARE(snapshot(), before);
    window()->findChild<QAction*>("actionRedo")->trigger();
    QCOMPARE(snapshot(), after);
}

// The species form shows a picked energy at once, and again what was there
// before once the pick is undone.
void TestUndo::pickedEnergyShowsInTheForm()
{
    auto* aie = window()->findChild<CleanTextEdit*>("lineEditAIE");
    auto* vie = window()->findChild<CleanTextEdit*>("lineEditVIE");
    // Typed in the VIE field and saved, which takes the field up.
    vie->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(vie->hasFocus());
    QTest::keyClicks(vie, "9.1");
    QVERIFY(window()->saveSpecies());

    emit front()->energyPicked(12.6215, false);
    QCOMPARE(aie->cleanedHtml(), "12.6215");
    QCOMPARE(vie->cleanedHtml(), "9.1");
    QCOMPARE(window()->windowTitle(), MainWindowDriver::title("CH4.json", true));
    emit front()->energyPicked(9.1, true);
    QCOMPARE(window()->findChild<QAction*>("actionUndo")->text(), "Undo Set AIE");

    fixture.trigger("actionUndo");
    QCOMPARE(aie->cleanedHtml(), "");
    QCOMPARE(window()->windowTitle(), MainWindowDriver::title("CH4.json"));
    fixture.trigger("actionRedo");
    QCOMPARE(aie->cleanedHtml(), "12.6215");
    QVERIFY(window()->saveSpecies());
    const QJsonObject saved = QJsonDocument::fromJson(TestFiles::read(path)).object();
    QCOMPARE(saved.value("Species").toObject().value("AIE"), "12.6215");
    QCOMPARE(saved.value("Species").toObject().value("VIE"), "9.1");
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"

#include "app/mainwindow.h"

#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/clipboardtext.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

#include <memory>

// The main window's spectrum operations, driven through its actions: new and
// delete, spectrum files and the clipboard.
class TestMainWindowSpectra : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void fileAndClipboardHoldTheRecordWithItsType();
    void unreadKeysTravelWithTheSpectrum_data();
    void unreadKeysTravelWithTheSpectrum();
    void cancelledDialog_data();
    void cancelledDialog();
    void failureShowsItsBoxAndChangesNothing_data();
    void failureShowsItsBoxAndChangesNothing();
    void failedWriteIsReportedAndKeepsTheOldFile();

    void newAndDeleteMarkModified();
    void buildingAWindowMarksNothing();
    void deleteClosesTheActiveWindowOnly();
    void deleteWithoutWindowDoesNothing();
    void closeButtonMarksNothing();
    void editsMarkModified_data();
    void editsMarkModified();
    void chartTakesTheFreeHeightOfATab();

private:
    SpectrumWindow* newFilledWindow(int type, const QString& pointText);
    QString unmarkedTitle();
    void verifyBox(const MessageBoxCatcher& catcher, QMessageBox::Icon icon, const QString& text);

    MainWindowFixture fixture;
};

namespace {
const QString untitled = QStringLiteral("QUORVEL Entry Edit - (untitled)");
// The mark is a suffix, and tests compare the whole title. It therefore fits only a document that
// has not been given a file name yet.
const QString marked = untitled + QStringLiteral(" *");
// Compared with the dialog's filters as a whole list, so order and spelling both count.
const QStringList jsonFilters = {"JSON Files (*.json)", "All Files (*)"};

// Typed energies and intensities, with more digits than six.
const QString typedPoints = QStringLiteral("12.6123456; 0.123456789\n12.7; 2.50\n12.8; 1000.0001");

// Works on its own copy, so the caller's record stays without the key and can still be compared
// with toJson().
QJsonObject withType(QJsonObject record)
{
    record.insert("Type", "Spectrum v1");
    return record;
}

// Every entry of the folder with its bytes (none for a folder).
QMap<QString, QByteArray> folderContents(const QString& path)
{
    // A map sorted by name makes two snapshots equal whatever order the entries were listed in; an
    // added, removed or rewritten file makes them differ.
    QMap<QString, QByteArray> files;
    const QDir dir(path);
    for (const QString& name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        files.insert(name, TestFiles::read(dir.filePath(name)));
    return files;
}
} // namespace

void TestMainWindowSpectra::init()
{
    ClipboardText::set(QString());
    // Only an active main window has an active sub-window.
    QVERIFY(fixture.start());
}

void TestMainWindowSpectra::cleanup()
{
    fixture.stop();
}

// A new window through the action, filled as a user would: every kind of
// field, the line-spectrum box and point text with more digits than a file
// keeps.
SpectrumWindow* TestMainWindowSpectra::newFilledWindow(int type, const QString& pointText)
{
    fixture.trigger("actionNew");
    const QList<SpectrumWindow*> windows = fixture.spectrumWindows();
    if (windows.isEmpty())
        return nullptr;
    SpectrumWindow* spectrum = windows.last();
    spectrum->findChild<QComboBox*>("comboBoxType")->setCurrentIndex(type);
    spectrum->findChild<QCheckBox*>("checkBoxLineSpectrum")->setChecked(true);
    spectrum->findChild<QPlainTextEdit*>("textEditSpect")->setPlainText(pointText);

    auto* model = spectrum->findChild<SpectrumModel*>();
    const auto set = [model](int column, const QString& value) {
        model->setData(model->index(0, column), value);
    };
    set(SpectrumModel::TitleColumn, QStringLiteral("CH<sub>4</sub><sup>+</sup> µ-TPES"));
    set(SpectrumModel::UploaderColumn, QStringLiteral("A. Tester"));
    set(SpectrumModel::DOIColumn, QStringLiteral("10.1000/182"));
    set(SpectrumModel::FurtherRefsColumn, QStringLiteral("Beamline paper<br>and its erratum"));
    set(SpectrumModel::TColumn, QStringLiteral("300"));
    set(SpectrumModel::FurtherCommentsColumn, QStringLiteral("Smoothed"));
    set(SpectrumModel::FacilityDateColumn, QStringLiteral("2021, VUV beamline"));
    set(SpectrumModel::SourceColumn, QStringLiteral("Effusive"));
    set(SpectrumModel::ResolutionColumn, QStringLiteral("5"));
    set(SpectrumModel::NormalizationColumn, QStringLiteral("Photodiode"));
    set(SpectrumModel::LevelOfTheoryColumn, QStringLiteral("CCSD(T)/aug-cc-pVTZ"));
    set(SpectrumModel::ConvolutionFWHMColumn, QStringLiteral("10"));
    set(SpectrumModel::AIEColumn, QStringLiteral("12.61"));
    return spectrum;
}

// Clears the mark, so that a test sees whether an operation sets it.
QString TestMainWindowSpectra::unmarkedTitle()
{
    fixture.window()->updateWindowTitle(false);
    return fixture.window()->windowTitle();
}

void TestMainWindowSpectra::verifyBox(const MessageBoxCatcher& catcher, QMessageBox::Icon icon,
                                      const QString& text)
{
    QCOMPARE(catcher.boxes().size(), 1);
    const MessageBoxCatcher::Box& box = catcher.boxes().first();
    QCOMPARE(box.title, QStringLiteral("Error"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.parent.data(), fixture.window());
}

// Both rows use a type index above 0, so a load or paste that fell back on the first type would be
// noticed.
void TestMainWindowSpectra::roundTrip_data()
{
    QTest::addColumn<bool>("throughFile");
    QTest::addColumn<int>("type");

    QTest::addRow("save, then load an experiment") << true << 2;
    QTest::addRow("copy, then paste a simulation") << false << 4;
}

void TestMainWindowSpectra::roundTrip()
{
    QFETCH(bool, throughFile);
    QFETCH(int, type);

    SpectrumWindow* first = newFilledWindow(type, typedPoints);
    QVERIFY(first);
    const QJsonObject record = first->toJson();

    // Saving and copying leave the document as it was; only a file operation
    // moves the last folder.
    const QString title = unmarkedTitle();
    const QString path = fixture.filePath(QStringLiteral("CH4.json"));
    if (throughFile) {
        const FileDialogAnswerer answerer(path);
        fixture.trigger("actionSaveSpectrumAs");
        QCOMPARE(fixture.window()->lastfolder(), fixture.folderPath());
    } else {
        fixture.trigger("actionCopy");
        QCOMPARE(fixture.window()->lastfolder(), QDir::homePath());
    }
    QCOMPARE(fixture.window()->windowTitle(), title);
    QCOMPARE(fixture.spectrumWindows().size(), 1);

    fixture.settings().clear();
    if (throughFile) {
        const FileDialogAnswerer answerer(path);
        fixture.trigger("actionLoadSpectrum");
        QCOMPARE(fixture.window()->lastfolder(), fixture.folderPath());
    } else {
        fixture.trigger("actionPaste");
        QCOMPARE(fixture.window()->lastfolder(), QDir::homePath());
    }

    const QList<SpectrumWindow*> windows = fixture.spectrumWindows();
    QCOMPARE(windows.size(), 2);
    QCOMPARE(windows.first(), first);
    QCOMPARE(first->toJson(), record);
    QCOMPARE(windows.last()->toJson(), record);
    QCOMPARE(fixture.window()->windowTitle(), marked);
}

void TestMainWindowSpectra::fileAndClipboardHoldTheRecordWithItsType()
{
    const SpectrumWindow* spectrum = newFilledWindow(0, typedPoints);
    QVERIFY(spectrum);
    const QJsonObject expected = withType(spectrum->toJson());

    // A name typed without an extension is given ".json", which Open shows.
    {
        const FileDialogAnswerer answerer(fixture.filePath(QStringLiteral("CH4-spectrum")));
        fixture.trigger("actionSaveSpectrumAs");
    }
    QCOMPARE(QDir(fixture.folderPath()).entryList(QDir::Files), QStringList{"CH4-spectrum.json"});
    const QByteArray file = TestFiles::read(fixture.filePath(QStringLiteral("CH4-spectrum.json")));
    QCOMPARE(QJsonDocument::fromJson(file).object(), expected);
    QCOMPARE(file, QJsonDocument(expected).toJson(QJsonDocument::Indented));

    fixture.trigger("actionCopy");
    const QString text = ClipboardText::get();
    QCOMPARE(text, QString::fromUtf8(QJsonDocument(expected).toJson(QJsonDocument::Compact)));
    QVERIFY(!text.contains(u'\n'));
    QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object(), expected);
}

void TestMainWindowSpectra::unreadKeysTravelWithTheSpectrum_data()
{
    QTest::addColumn<bool>("throughFile");
    QTest::addRow("spectrum file") << true;
    QTest::addRow("clipboard") << false;
}

// What the record reader does not read comes in with the spectrum and goes
// out with it again; "Type" belongs to the envelope and stays out of the
// record.
void TestMainWindowSpectra::unreadKeysTravelWithTheSpectrum()
{
    QFETCH(bool, throughFile);

    // Points the reader gives back as they are.
    const SpectrumWindow* spectrum = newFilledWindow(0, QStringLiteral("12.6 0.5\n12.7 2.5"));
    QVERIFY(spectrum);
    QJsonObject record = spectrum->toJson();
    record.insert("Instrument", QJsonObject{{"Analyser", "hemispherical"}});
    record.insert("title", "other case");
    const QString path = fixture.filePath(QStringLiteral("CH4.json"));
    if (throughFile) {
        QVERIFY(TestFiles::write(path, QJsonDocument(withType(record)).toJson()));
        const FileDialogAnswerer answerer(path);
        fixture.trigger("actionLoadSpectrum");
    } else {
        ClipboardText::set(
            QString::fromUtf8(QJsonDocument(withType(record)).toJson(QJsonDocument::Compact)));
        fixture.trigger("actionPaste");
    }
    QCOMPARE(fixture.spectrumWindows().size(), 2);
    QCOMPARE(fixture.spectrumWindows().last()->toJson(), record);

    if (throughFile) {
        const FileDialogAnswerer answerer(path);
        fixture.trigger("actionSaveSpectrumAs");
        QCOMPARE(QJsonDocument::fromJson(TestFiles::read(path)).object(), withType(record));
    } else {
        fixture.trigger("actionCopy");
        QCOMPARE(QJsonDocument::fromJson(ClipboardText::get().toUtf8()).object(), withType(record));
    }
}

void TestMainWindowSpectra::cancelledDialog_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QFileDialog::AcceptMode>("mode");

    QTest::addRow("load") << "actionLoadSpectrum"
                          << "Open Spectrum JSON File" << QFileDialog::AcceptOpen;
    QTest::addRow("save") << "actionSaveSpectrumAs"
                          << "Save Spectrum" << QFileDialog::AcceptSave;
}

void TestMainWindowSpectra::cancelledDialog()
{
    QFETCH(QString, action);
    QFETCH(QString, caption);
    QFETCH(QFileDialog::AcceptMode, mode);

    fixture.trigger("actionNew");
    fixture.window()->setlastfolder(fixture.filePath(QStringLiteral("earlier.json")));
    const QString title = unmarkedTitle();

    const MessageBoxCatcher catcher;
    const FileDialogAnswerer answerer(FileDialogAnswerer::Cancel);
    fixture.trigger(action.toLatin1().constData());

    QCOMPARE(answerer.dialogs().size(), 1);
    const FileDialogAnswerer::Dialog& dialog = answerer.dialogs().first();
    QCOMPARE(dialog.title, caption);
    QCOMPARE(dialog.acceptMode, mode);
    QCOMPARE(dialog.folder, fixture.folderPath());
    QCOMPARE(dialog.nameFilters, jsonFilters);
    QCOMPARE(dialog.parent.data(), fixture.window());

    QVERIFY(catcher.boxes().isEmpty());
    QCOMPARE(fixture.spectrumWindows().size(), 1);
    QCOMPARE(fixture.window()->windowTitle(), title);
    QCOMPARE(fixture.window()->lastfolder(), fixture.folderPath());
    QVERIFY(folderContents(fixture.folderPath()).isEmpty());
}

void TestMainWindowSpectra::failureShowsItsBoxAndChangesNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("withWindow");
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QString>("text");

    // "given" is the file given.json beside a folder named folder; an empty
    // answer means that no file dialog may open. %1 in a text is the folder
    // of both.
    const QString cannotRead = QStringLiteral("Could not open file for reading");
    const QString notFound = QStringLiteral("Spectrum not found in JSON file. Load aborted.");
    // Leaves %1 for the test to fill in, since the temporary folder isn't known here in a form the
    // rows could rely on. For "folder" the second line becomes "Cannot write %1/folder: " followed
    // by the reason.
    const auto cannotWrite = [](const char* path, const char* reason) {
        return QStringLiteral("Could not open file for writing\nCannot write %1/") +
               QLatin1String(path) + QStringLiteral(": ") + QLatin1String(reason);
    };
    const QString notSpectrum = QStringLiteral("Clipboard does not contain a valid spectrum.");
    const QString formatError = QStringLiteral("Format error, cannot paste.");
    const auto warning = QMessageBox::Warning;
    const auto critical = QMessageBox::Critical;
    // Null, not merely empty: the test writes given.json only when this value isn't null.
    const QByteArray none;

    QTest::addRow("load, no such file") << "actionLoadSpectrum" << false << none << "missing.json"
                                        << "" << warning << cannotRead;
    QTest::addRow("load, a folder") << "actionLoadSpectrum" << false << none << "folder"
                                    << "" << warning << cannotRead;
    // Valid JSON of another type is refused with the same text as a file that is no JSON at all.
    QTest::addRow("load, a species file")
        << "actionLoadSpectrum" << false << QByteArray(R"({"Type": "Species v1", "Dataset1": {}})")
        << "given.json"
        << "" << critical << notFound;
    QTest::addRow("load, not JSON")
        << "actionLoadSpectrum" << false << QByteArray("12.6; 0.1\n12.7; 2.5\n") << "given.json"
        << "" << critical << notFound;
    // The type is matched with its case: "spectrum v1" is not "Spectrum v1".
    QTest::addRow("load, type in other case")
        << "actionLoadSpectrum" << false << QByteArray(R"({"Type": "spectrum v1", "E": [1]})")
        << "given.json"
        << "" << critical << notFound;
    // Only an object at the top level counts; a spectrum inside an array is not searched for.
    QTest::addRow("load, spectrum inside an array")
        << "actionLoadSpectrum" << false << QByteArray(R"([{"Type": "Spectrum v1"}])")
        << "given.json"
        << "" << critical << notFound;
    // With the empty answer this row also demands that the operation gives up before any file
    // dialog opens.
    QTest::addRow("save, no window") << "actionSaveSpectrumAs" << false << none << ""
                                     << "" << warning << "No active spectrum window to save.";
    // given.json is a plain file here, so a path that uses it as a folder cannot be opened, and
    // the system's reason must appear in the box.
    QTest::addRow("save, parent is a file")
        << "actionSaveSpectrumAs" << true << QByteArray("text") << "given.json/CH4.json"
        << "" << warning << cannotWrite("given.json/CH4.json", "Not a directory");
    QTest::addRow("save, target is a folder")
        << "actionSaveSpectrumAs" << true << none << "folder"
        << "" << warning << cannotWrite("folder", "Filename refers to a directory");
    // The clipboard has text beforehand, so a failed copy that cleared or replaced it would be
    // noticed.
    QTest::addRow("copy, no window")
        << "actionCopy" << false << none << ""
        << "text copied elsewhere" << warning << "No spectrum window is selected.";
    QTest::addRow("paste, empty clipboard") << "actionPaste" << false << none << ""
                                            << "" << warning << notSpectrum;
    QTest::addRow("paste, point text") << "actionPaste" << false << none << ""
                                       << "12.6; 0.1" << warning << notSpectrum;
    QTest::addRow("paste, JSON array") << "actionPaste" << false << none << ""
                                       << R"([{"Type": "Spectrum v1"}])" << warning << notSpectrum;
    QTest::addRow("paste, cut-off JSON")
        << "actionPaste" << false << none << ""
        << R"({"Type": "Spectrum v1", "E": [1)" << warning << notSpectrum;
    // This row and the two after it hold a proper JSON object whose type is absent, different or
    // no string, which gives a critical box. The paste rows above yield no object and only get a
    // warning.
    QTest::addRow("paste, no type") << "actionPaste" << false << none << ""
                                    << R"({"E": [1], "I": [2]})" << critical << formatError;
    QTest::addRow("paste, species type") << "actionPaste" << false << none << ""
                                         << R"({"Type": "Species v1"})" << critical << formatError;
    QTest::addRow("paste, type not a string") << "actionPaste" << false << none << ""
                                              << R"({"Type": 1})" << critical << formatError;
}

void TestMainWindowSpectra::failureShowsItsBoxAndChangesNothing()
{
    QFETCH(QString, action);
    QFETCH(bool, withWindow);
    QFETCH(QByteArray, given);
    QFETCH(QString, answer);
    QFETCH(QString, clipboard);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QString, text);

    if (!given.isNull())
        QVERIFY(TestFiles::write(fixture.filePath(QStringLiteral("given.json")), given));
    QVERIFY(QDir(fixture.folderPath()).mkdir(QStringLiteral("folder")));
    if (withWindow)
        fixture.trigger("actionNew");
    ClipboardText::set(clipboard);
    const QString title = unmarkedTitle();
    const QList<SpectrumWindow*> windowsBefore = fixture.spectrumWindows();
    const QMap<QString, QByteArray> filesBefore = folderContents(fixture.folderPath());

    {
        const MessageBoxCatcher catcher;
        const auto answerer = answer.isEmpty()
                                  ? std::make_unique<FileDialogAnswerer>(FileDialogAnswerer::Cancel)
                                  : std::make_unique<FileDialogAnswerer>(fixture.filePath(answer));
        fixture.trigger(action.toLatin1().constData());
        QCOMPARE(answerer->dialogs().size(), answer.isEmpty() ? 0 : 1);
        verifyBox(catcher, icon, text.contains("%1") ? text.arg(fixture.folderPath()) : text);
    }

    QCOMPARE(fixture.spectrumWindows(), windowsBefore);
    QCOMPARE(fixture.window()->windowTitle(), title);
    QCOMPARE(fixture.window()->lastfolder(), QDir::homePath());
    QCOMPARE(folderContents(fixture.folderPath()), filesBefore);
    QVERIFY(folderContents(fixture.filePath(QStringLiteral("folder"))).isEmpty());
    QCOMPARE(ClipboardText::get(), clipboard);
}

void TestMainWindowSpectra::failedWriteIsReportedAndKeepsTheOldFile()
{
    const SmallDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(disk.problem())));

    // Indented, 4000 points are far more than the disk holds.
    QString points;
    for (int i = 0; i < 4000; ++i)
        points += QStringLiteral("%1; %2\n").arg(10 + i * 0.001, 0, 'f', 3).arg(i % 997);
    QVERIFY(newFilledWindow(0, points));
    const QString path = QDir(disk.path()).filePath(QStringLiteral("CH4.json"));
    const QByteArray old = R"({"Type": "Spectrum v1", "Title": "saved before"})";
    QVERIFY(TestFiles::write(path, old));
    const QString title = unmarkedTitle();

    {
        const MessageBoxCatcher catcher;
        const FileDialogAnswerer answerer(path);
        fixture.trigger("actionSaveSpectrumAs");
        verifyBox(catcher, QMessageBox::Warning,
                  QStringLiteral("Cannot write %1: No space left on device").arg(path));
    }

    QCOMPARE(folderContents(disk.path()), (QMap<QString, QByteArray>{{"CH4.json", old}}));
    QCOMPARE(fixture.window()->windowTitle(), title);
    QCOMPARE(fixture.window()->lastfolder(), QDir::homePath());
}

void TestMainWindowSpectra::newAndDeleteMarkModified()
{
    fixture.trigger("actionNew");
    QCOMPARE(fixture.window()->windowTitle(), marked);
    const QList<SpectrumWindow*> windows = fixture.spectrumWindows();
    QCOMPARE(windows.size(), 1);
    QVERIFY(windows.first());
    QVERIFY(windows.first()->isVisible());
    const QPointer<QWidget> subWindow = windows.first()->parentWidget();
    QVERIFY(subWindow->testAttribute(Qt::WA_DeleteOnClose));

    // The spectrum and its sub-window go together.
    unmarkedTitle();
    const QPointer<SpectrumWindow> spectrum = windows.first();
    fixture.trigger("actionDelete");
    QVERIFY(fixture.spectrumWindows().isEmpty());
    QVERIFY(!spectrum);
    QVERIFY(!subWindow);
    QCOMPARE(fixture.window()->windowTitle(), marked);
}

// Only a window joining the document changes it: one built and dropped, as
// by a cancelled Open, leaves it as it was.
void TestMainWindowSpectra::buildingAWindowMarksNothing()
{
    const QString title = unmarkedTitle();
    {
        const SpectrumWindow empty(fixture.window());
        const SpectrumWindow loaded(QJsonObject{{"Title", "TPES"},
                                                {"SpectType", 4},
                                                {"E", QJsonArray{12.6}},
                                                {"I", QJsonArray{0.1}}},
                                    fixture.window());
    }
    QCOMPARE(fixture.window()->windowTitle(), title);
}

void TestMainWindowSpectra::deleteClosesTheActiveWindowOnly()
{
    fixture.trigger("actionNew");
    fixture.trigger("actionNew");
    const QList<SpectrumWindow*> windows = fixture.spectrumWindows();
    QCOMPARE(windows.size(), 2);
    auto* mdiArea = fixture.window()->findChild<QMdiArea*>();
    mdiArea->setActiveSubWindow(mdiArea->subWindowList().first());

    fixture.trigger("actionDelete");
    QCOMPARE(fixture.spectrumWindows(), QList<SpectrumWindow*>{windows.last()});
}

void TestMainWindowSpectra::deleteWithoutWindowDoesNothing()
{
    const MessageBoxCatcher catcher;
    fixture.trigger("actionDelete");
    QVERIFY(catcher.boxes().isEmpty());
    QCOMPARE(fixture.window()->windowTitle(), QStringLiteral("QUORVEL Entry Edit"));
}

void TestMainWindowSpectra::closeButtonMarksNothing()
{
    fixture.trigger("actionNew");
    const QString title = unmarkedTitle();
    // The sub-window's close button closes it like this.
    fixture.window()->findChild<QMdiArea*>()->subWindowList().first()->close();
    QVERIFY(fixture.spectrumWindows().isEmpty());
    QCOMPARE(fixture.window()->windowTitle(), title);
}

void TestMainWindowSpectra::editsMarkModified_data()
{
    // A word that the chain of ifs in the test knows; "box" is the one left for its final else.
    QTest::addColumn<QString>("edit");

    QTest::addRow("point text") << "point text";
    QTest::addRow("field typed and left") << "field";
    QTest::addRow("type") << "type";
    QTest::addRow("line-spectrum box") << "box";
}

void TestMainWindowSpectra::editsMarkModified()
{
    QFETCH(QString, edit);

    fixture.trigger("actionNew");
    SpectrumWindow* spectrum = fixture.spectrumWindows().first();
    const QString title = unmarkedTitle();

    if (edit == "point text") {
        spectrum->findChild<QPlainTextEdit*>("textEditSpect")->setPlainText("12.6; 0.1");
    } else if (edit == "field") {
        auto* uploader = spectrum->findChild<QTextEdit*>("lineEditUploader");
        uploader->setFocus();
        QTRY_VERIFY(uploader->hasFocus());
        QTest::keyClicks(uploader, "A. Tester");
        // Typing alone stores nothing; leaving the field does.
        QCOMPARE(fixture.window()->windowTitle(), title);
        auto* doi = spectrum->findChild<QTextEdit*>("lineEditSpectDOI");
        doi->setFocus();
        QTRY_VERIFY(doi->hasFocus());
    } else if (edit == "type") {
        spectrum->findChild<QComboBox*>("comboBoxType")->setCurrentIndex(4);
    } else {
        spectrum->findChild<QCheckBox*>("checkBoxLineSpectrum")->click();
    }
    QCOMPARE(fixture.window()->windowTitle(), marked);
}

void TestMainWindowSpectra::chartTakesTheFreeHeightOfATab()
{
    fixture.trigger("actionNew");
    const SpectrumWindow* spectrum = fixture.spectrumWindows().first();
    const auto* chart = spectrum->findChild<QWidget*>("chartSpectrum");
    const auto* comments = spectrum->findChild<QWidget*>("textEditComments");
    const auto* points = spectrum->findChild<QWidget*>("textEditSpect");
    QVERIFY(chart && comments && points);

    // At the window's first size the tab fits, the form above the chart
    // without overlap, and the chart has more than its minimum.
    QTRY_VERIFY(spectrum->height() >= spectrum->minimumSizeHint().height());
    QVERIFY(chart->height() > chart->minimumHeight());
    QVERIFY(comments->geometry().bottom() < chart->geometry().top());
    QVERIFY(points->geometry().bottom() < chart->geometry().top());
    const int firstHeight = chart->height();

    // Height added to the window goes to the chart too.
    fixture.window()->resize(fixture.window()->width(), fixture.window()->height() + 300);
    QTRY_VERIFY(chart->height() > firstHeight + 100);
}

QTEST_MAIN(TestMainWindowSpectra)
#include "tst_mainwindowspectra.moc"

#include "app/mainwindow.h"

#include "document/speciesdocument.h"
#include "species/jsonfilewriter.h"
#include "species/watchedfile.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/completespecies.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowdriver.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/savefault.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>

#include <unistd.h>

namespace {
constexpr int largeSpectrumCount = 4;
constexpr int largePointCount = 20000;

// Benzene with a picture, members the editor does not read at every level,
// a spectrum in the earlier "Spectrum" form and spectra of many points, so
// that the worker writes for a while and every part of a record is composed
// away from the window.
QJsonObject largeDocument()
{
    QJsonObject document =
        CompleteSpecies::changed(CompleteSpecies::document(), "Species/Notes", "kept as read");
    document.insert("Curation", QJsonObject{{"by", "Curator"}, {"round", 2}});
    QJsonObject earlier = CompleteSpecies::simulation();
    earlier.remove("E");
    earlier.remove("I");
    earlier.insert("Spectrum", QJsonArray{QJsonObject{{"E", 9.3}, {"I", 12}},
                                          QJsonObject{{"E", 9.4}, {"I", 7.5}}});
    document.insert("Dataset3", earlier);
    for (int number = 0; number < largeSpectrumCount; ++number) {
        QJsonArray energies;
        QJsonArray intensities;
        for (int k = 0; k < largePointCount; ++k) {
            energies.append(9.0 + 0.001 * k + 1e-7 * number);
            intensities.append(double((k * 37 + number) % 1000) + 0.25);
        }
        QJsonObject record = CompleteSpecies::experiment();
        record.insert("Title", QStringLiteral("Band %1").arg(number));
        record.insert("Instrument", "analyser");
        record.insert("E", energies);
        record.insert("I", intensities);
        document.insert(QStringLiteral("Dataset%1").arg(number + 4), record);
    }
    return document;
}

QJsonObject readJson(const QString& path)
{
    return QJsonDocument::fromJson(TestFiles::read(path)).object();
}
} // namespace

// Save and Save as run in the background: the window goes on taking input
// while the file is written, what is edited meanwhile stays marked and is in
// the next save, and whatever needs the save over waits for it.
class TestBackgroundSave : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void workerWritesWhatTheWindowComposes();
    void editsWhileSavingStayMarked_data();
    void editsWhileSavingStayMarked();
    void saveRunningAtCloseCompletes_data();
    void saveRunningAtCloseCompletes();
    void failedSaveKeepsState_data();
    void failedSaveKeepsState();
    void ownSaveIsNoChangeOnDisk_data();
    void ownSaveIsNoChangeOnDisk();

private:
    // The large document written to a file of the name and opened.
    QString openLarge(const QString& name = QStringLiteral("C6H6.json"));
    // The action as the tool bar runs it, not waiting for a save.
    void triggerNow(const char* action);
    // A save as the tool bar runs it, returning once the save has begun.
    void startSave(const char* action = "actionSaveSpecies");
    QString status() const { return fixture.window()->statusBar()->currentMessage(); }
    bool marked() const { return fixture.window()->windowTitle().endsWith(QStringLiteral(" *")); }
    SpeciesDocument* document() const { return fixture.window()->document(); }

    MainWindowFixture fixture;
};

void TestBackgroundSave::init()
{
    QVERIFY(fixture.start(MainWindowFixture::Showing::MadeActive));
}

void TestBackgroundSave::cleanup()
{
    // Nothing left to prompt for when the window goes.
    if (fixture.window())
        fixture.window()->updateWindowTitle(false);
    fixture.stop();
}

QString TestBackgroundSave::openLarge(const QString& name)
{
    const QString path = fixture.filePath(name);
    if (!TestFiles::write(path, QJsonDocument(largeDocument()).toJson()) ||
        !fixture.window()->loadSpeciesFile(path))
        return QString();
    // The tab in front fills its editor once drawn.
    QApplication::processEvents();
    return path;
}

void TestBackgroundSave::triggerNow(const char* action)
{
    auto* found = fixture.window()->findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY(found);
    found->trigger();
}

void TestBackgroundSave::startSave(const char* action)
{
    triggerNow(action);
    QVERIFY(document()->isSaving());
    QCOMPARE(status(), QStringLiteral("Saving…"));
}

// The worker writes the bytes that the document composed on the window's
// thread gives, as the save wrote them before it ran in a worker; so does a
// save that is waited for.
void TestBackgroundSave::workerWritesWhatTheWindowComposes()
{
    const MessageBoxCatcher boxes;
    const QString path = openLarge();
    QVERIFY(!path.isEmpty());
    const QString reference = fixture.filePath(QStringLiteral("reference.json"));
    const auto writeReference = [this, &reference] {
        return JsonFileWriter::write(reference, QJsonDocument(document()->compose()),
                                     QJsonDocument::Indented);
    };
    fixture.editName(QStringLiteral("Benzene, saved in the background"));
    QVERIFY(writeReference());
    startSave();
    MainWindowDriver::waitForSave(fixture.window());
    QCOMPARE(TestFiles::read(path), TestFiles::read(reference));
    QVERIFY(!marked());

    fixture.editName(QStringLiteral("Benzene, saved and waited for"));
    QVERIFY(writeReference());
    QVERIFY(fixture.window()->saveSpecies());
    QCOMPARE(TestFiles::read(path), TestFiles::read(reference));
    QVERIFY(boxes.boxes().isEmpty());
}

void TestBackgroundSave::editsWhileSavingStayMarked_data()
{
    QTest::addColumn<QString>("edit");

    for (const char* edit :
         {"species name", "points typed", "spectrum added", "spectrum deleted", "step undone"})
        QTest::newRow(edit) << QString::fromLatin1(edit);
}

// An edit made while the file is written: the file holds the document as it
// was when Save was chosen, the document keeps the edit and its mark, and
// the next Save writes it and clears the mark.
void TestBackgroundSave::editsWhileSavingStayMarked()
{
    QFETCH(QString, edit);

    const MessageBoxCatcher boxes;
    const QString path = openLarge();
    QVERIFY(!path.isEmpty());
    fixture.trigger("actionNew");
    QVERIFY(marked());
    const QJsonObject written = document()->compose();

    startSave();
    if (edit == "species name") {
        fixture.editName(QStringLiteral("Benzene, edited while saving"));
    } else if (edit == "points typed") {
        auto* editor = fixture.spectrumWindows().first()->findChild<QPlainTextEdit*>(
            QStringLiteral("textEditSpect"));
        QTest::keyClicks(editor, QStringLiteral("9.1 5"));
        QTest::keyClick(editor, Qt::Key_Return);
    } else if (edit == "spectrum added") {
        triggerNow("actionNew");
    } else if (edit == "spectrum deleted") {
        triggerNow("actionDelete");
    } else {
        QCOMPARE(edit, "step undone");
        triggerNow("actionUndo");
    }
    QVERIFY(document()->isSaving());
    const QJsonObject edited = document()->compose();
    QVERIFY(edited != written);

    MainWindowDriver::waitForSave(fixture.window());
    QCOMPARE(readJson(path), written);
    QCOMPARE(document()->compose(), edited);
    QVERIFY(marked());
    QCOMPARE(status(), QStringLiteral("Saved"));

    fixture.trigger("actionSaveSpecies");
    QCOMPARE(readJson(path), edited);
    QVERIFY(!marked());
    QVERIFY(boxes.boxes().isEmpty());
}

void TestBackgroundSave::saveRunningAtCloseCompletes_data()
{
    QTest::addColumn<bool>("editedMeanwhile");
    // The answer to the save prompt, which comes only for an edit made
    // while the save ran.
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("closed");

    QTest::newRow("nothing changed meanwhile") << false << QMessageBox::Cancel << true;
    QTest::newRow("edited meanwhile, discarded") << true << QMessageBox::Discard << true;
    QTest::newRow("edited meanwhile, cancelled") << true << QMessageBox::Cancel << false;
}

// Closing the window while a save runs waits for it: the file is whole,
// then the window closes, or asks about what the save did not write.
void TestBackgroundSave::saveRunningAtCloseCompletes()
{
    QFETCH(bool, editedMeanwhile);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, closed);

    const QString path = openLarge();
    QVERIFY(!path.isEmpty());
    fixture.editName(QStringLiteral("Benzene, saved at close"));
    const QJsonObject written = document()->compose();
    startSave();
    if (editedMeanwhile)
        fixture.editName(QStringLiteral("Benzene, edited while saving"));

    const MessageBoxCatcher boxes(answer);
    QCOMPARE(fixture.window()->close(), closed);
    QVERIFY(!document()->isSaving());
    QCOMPARE(readJson(path), written);
    QCOMPARE(fixture.window()->isVisible(), !closed);
    QCOMPARE(boxes.boxes().size(), editedMeanwhile ? 1 : 0);
    if (editedMeanwhile)
        QCOMPARE(boxes.boxes().first().text, QStringLiteral("The species has been modified."));
    if (!closed)
        QVERIFY(marked());
}

void TestBackgroundSave::failedSaveKeepsState_data()
{
    QTest::addColumn<QString>("fault");

    for (const QString& fault : SaveFault::kinds())
        QTest::newRow(qPrintable(fault)) << fault;
}

// A Save as that cannot write: the box names the file and the reason, and
// the document keeps its name, its mark and what the status bar said.
void TestBackgroundSave::failedSaveKeepsState()
{
    QFETCH(QString, fault);

    const SaveFault place(fault, fixture.folderPath(), QStringLiteral("CH4.json"), "{}");
    if (place.needsSkipping())
        QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(place.problem())));
    QVERIFY2(place.problem().isEmpty(), qPrintable(place.problem()));
    // A picture that is not read, which the status bar tells of.
    const QJsonObject unreadPicture = CompleteSpecies::changed(
        largeDocument(), "Species/StructuralFormula", QString::fromLatin1("not a picture"));
    const QString path = fixture.filePath(QStringLiteral("C6H6.json"));
    QVERIFY(TestFiles::write(path, QJsonDocument(unreadPicture).toJson()));
    QVERIFY(fixture.window()->loadSpeciesFile(path));
    const QString told = status();
    QVERIFY(told.startsWith(QStringLiteral("Picture not read")));
    fixture.editName(QStringLiteral("Benzene, edited"));
    const QString title = fixture.window()->windowTitle();
    const QMap<QString, QByteArray> before = place.snapshot();

    const MessageBoxCatcher boxes;
    {
        const FileDialogAnswerer answerer(place.target());
        startSave("actionSaveSpeciesAs");
    }
    MainWindowDriver::waitForSave(fixture.window());
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().title, QStringLiteral("Error"));
    QVERIFY(boxes.boxes().first().text.endsWith(
        QStringLiteral("Cannot write %1: %2").arg(place.target(), place.reason())));
    QCOMPARE(place.snapshot(), before);
    QCOMPARE(fixture.window()->windowTitle(), title);
    QVERIFY(marked());
    QCOMPARE(document()->path(), path);
    QCOMPARE(status(), told);
}

void TestBackgroundSave::ownSaveIsNoChangeOnDisk_data()
{
    QTest::addColumn<bool>("secondName");

    // A file with a second name is written in place, the watch seeing it
    // grow as it is written.
    QTest::newRow("replaced") << false;
    QTest::newRow("written in place") << true;
}

// While a save here writes the file, the watch on it tells of no change.
void TestBackgroundSave::ownSaveIsNoChangeOnDisk()
{
    QFETCH(bool, secondName);

    const QString path = openLarge();
    QVERIFY(!path.isEmpty());
    if (secondName)
        QCOMPARE(
            ::link(QFile::encodeName(path).constData(),
                   QFile::encodeName(fixture.filePath(QStringLiteral("other.json"))).constData()),
            0);
    int told = 0;
    connect(document()->watchedFile(), &WatchedFile::changedOnDisk, this, [&told] { ++told; });
    fixture.editName(QStringLiteral("Benzene, a longer name than before"));

    startSave();
    MainWindowDriver::waitForSave(fixture.window());
    // Late notices of the writing come in too.
    QTest::qWait(200);
    QCOMPARE(told, 0);
    QVERIFY(!marked());
    QCOMPARE(document()->watchedFile()->change(), FileIdentity::Unchanged);
}

QTEST_MAIN(TestBackgroundSave)
#include "tst_backgroundsave.moc"

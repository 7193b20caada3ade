#include "app/mainwindow.h"
#include "tests/support/mainwindowdriver.h"

#include "species/speciesmodel.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/completespecies.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"

#include <QDropEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QUrl>

#include <algorithm>

// The checker's findings on the open document, shown in the status bar after
// an open and after a save, with neither changed by them.
class TestDocumentCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cleanDocumentShowsNothing();
    void findingsAfterOpen_data();
    void findingsAfterOpen();
    void findingsFollowTheSave();
    void spectraOutOfSightStayUnfilled();
    void cleanAndFailedOpen();
    void droppedFile();

private:
    QString write(const QString& name, const QJsonObject& document);
    // The count shown, empty when nothing is; the list of its tool tip.
    QString countShown() const;
    QStringList listShown() const;

    MainWindowFixture fixture;
};

void TestDocumentCheck::init()
{
    QVERIFY(fixture.start());
}

void TestDocumentCheck::cleanup()
{
    fixture.stop();
}

QString TestDocumentCheck::write(const QString& name, const QJsonObject& document)
{
    const QString path = fixture.filePath(name);
    return TestFiles::write(path, QJsonDocument(document).toJson()) ? path : QString();
}

QString TestDocumentCheck::countShown() const
{
    const auto* label =
        fixture.window()->statusBar()->findChild<QLabel*>(QStringLiteral("labelFindings"));
    return label && label->isVisible() ? label->text() : QString();
}

QStringList TestDocumentCheck::listShown() const
{
    const auto* label =
        fixture.window()->statusBar()->findChild<QLabel*>(QStringLiteral("labelFindings"));
    if (!label || !label->isVisible())
        return {};
    return QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText().split(u'\n');
}

void TestDocumentCheck::cleanDocumentShowsNothing()
{
    const MessageBoxCatcher boxes;
    QVERIFY(fixture.window()->loadSpeciesFile(write("benzene.json", CompleteSpecies::document())));
    QCOMPARE(countShown(), QString());
    QVERIFY(fixture.window()->saveSpecies());
    QCOMPARE(countShown(), QString());
    // The save says it is done, and the check nothing.
    QCOMPARE(fixture.window()->statusBar()->currentMessage(), QStringLiteral("Saved"));
    QVERIFY(boxes.boxes().isEmpty());
}

void TestDocumentCheck::findingsAfterOpen_data()
{
    QTest::addColumn<QJsonObject>("document");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("list");

    using CompleteSpecies::changed;
    const QJsonObject complete = CompleteSpecies::document();
    QTest::newRow("check digit and order")
        << changed(changed(complete, "Species/CAS", "71-43-3"), "Dataset2/E",
                   QJsonArray{9.48, 9.36, 9.24})
        << "Check: 1 error, 1 warning"
        << QStringList{"error: Species/CAS: 71-43-3 fails its check digit",
                       "warning: Dataset2: energies not in ascending order: lines 2 and 3 are "
                       "below the lines before them"};
    QTest::newRow("a spectrum without points")
        << changed(complete, "Dataset1/E", QJsonArray()) << "Check: 1 error"
        << QStringList{"error: Dataset1: no points"};
    // The record writers keep these, so a save would write them as they are.
    QTest::newRow("kept tags in other forms")
        << changed(complete, "Species/Name", "a<br/>b<sub>2") << "Check: 1 error"
        << QStringList{"error: Species/Name: not restricted rich text: \"<br/>\" is not one of "
                       "<sub>, </sub>, <sup>, </sup> and <br>"};
    // What the reader repairs on opening is not in the open document: its
    // record holds the mass as 0 and the name without the tag.
    QTest::newRow("repaired by the reader")
        << changed(changed(complete, "Species/Mass", "78"), "Species/Name", "<b>Benzene</b>")
        << QString() << QStringList();
}

void TestDocumentCheck::findingsAfterOpen()
{
    QFETCH(QJsonObject, document);
    QFETCH(QString, count);
    QFETCH(QStringList, list);

    const MessageBoxCatcher boxes;
    QVERIFY(fixture.window()->loadSpeciesFile(write("species.json", document)));
    QCOMPARE(countShown(), count);
    QCOMPARE(listShown(), list);
    // The open itself is as it was: no box, no mark.
    QVERIFY(boxes.boxes().isEmpty());
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("species.json"));
}

void TestDocumentCheck::findingsFollowTheSave()
{
    const MessageBoxCatcher boxes;
    const QString path = write("benzene.json", CompleteSpecies::document());
    QVERIFY(fixture.window()->loadSpeciesFile(path));
    auto* model = fixture.window()->findChild<SpeciesModel*>();

    QVERIFY(model->setData(model->index(0, SpeciesModel::CASColumn), "71-43-3"));
    QCOMPARE(countShown(), QString());
    QVERIFY(fixture.window()->saveSpecies());
    QCOMPARE(countShown(), "Check: 1 error");
    QCOMPARE(listShown(), QStringList{"error: Species/CAS: 71-43-3 fails its check digit"});
    QCOMPARE(QJsonDocument::fromJson(TestFiles::read(path))["Species"]["CAS"], "71-43-3");
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("benzene.json"));

    QVERIFY(model->setData(model->index(0, SpeciesModel::CASColumn), "71-43-2"));
    {
        const FileDialogAnswerer answerer(fixture.filePath("fixed.json"));
        fixture.trigger("actionSaveSpeciesAs");
    }
    QCOMPARE(countShown(), QString());
    QVERIFY(boxes.boxes().isEmpty());
}

// The check reads the spectrum records, not the editors, so the tabs behind
// the one in front keep their editors empty until they are seen.
void TestDocumentCheck::spectraOutOfSightStayUnfilled()
{
    QJsonObject document = CompleteSpecies::document();
    document.insert("Dataset3", CompleteSpecies::experiment());
    QVERIFY(fixture.window()->loadSpeciesFile(write("three.json", document)));
    QCOMPARE(countShown(), QString());

    const QList<SpectrumWindow*> spectra = fixture.spectrumWindows();
    QCOMPARE(spectra.size(), 3);
    const auto unfilled = [&spectra] {
        return std::count_if(spectra.begin(), spectra.end(), [](const SpectrumWindow* spectrum) {
            return spectrum->findChild<QPlainTextEdit*>("textEditSpect")->document()->isEmpty();
        });
    };
    // None has been painted yet; then only the one in front is.
    QCOMPARE(unfilled(), 3);
    QTRY_COMPARE(unfilled(), 2);
}

void TestDocumentCheck::cleanAndFailedOpen()
{
    const MessageBoxCatcher boxes;
    const QString broken =
        write("broken.json",
              CompleteSpecies::changed(CompleteSpecies::document(), "Species/CAS", "1-1-1"));
    QVERIFY(fixture.window()->loadSpeciesFile(broken));
    QCOMPARE(countShown(), "Check: 1 error");

    // A file that is refused leaves the open document, and its findings, as they were.
    QVERIFY(!fixture.window()->loadSpeciesFile(
        write("spectrum.json", QJsonObject{{"Type", "Spectrum v1"}})));
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(countShown(), "Check: 1 error");

    fixture.trigger("actionClean");
    QCOMPARE(countShown(), QString());
}

void TestDocumentCheck::droppedFile()
{
    const QString path =
        write("dropped.json", CompleteSpecies::changed(CompleteSpecies::document(), "Dataset1/I",
                                                       QJsonArray{1, 2, "x", 4}));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent event(fixture.window()->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                     Qt::NoModifier);
    // Straight to the window, as its event handling hands it on.
    static_cast<QObject*>(fixture.window())->event(&event);
    QVERIFY(event.isAccepted());
    // The document holds the point the reader made of it, 0 for the text.
    QCOMPARE(countShown(), QString());
    QCOMPARE(fixture.spectrumWindows().size(), 2);

    const QString unordered =
        write("unordered.json", CompleteSpecies::changed(CompleteSpecies::document(), "Dataset1/E",
                                                         QJsonArray{9.203, 9.2, 9.201, 9.202}));
    data.setUrls({QUrl::fromLocalFile(unordered)});
    QDropEvent second(fixture.window()->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                      Qt::NoModifier);
    static_cast<QObject*>(fixture.window())->event(&second);
    QCOMPARE(countShown(), "Check: 1 warning");
}

QTEST_MAIN(TestDocumentCheck)
#include "tst_documentcheck.moc"

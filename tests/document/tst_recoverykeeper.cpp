#include "document/recoverycopy.h"
#include "document/recoverykeeper.h"
#include "document/speciesdocument.h"
#include "species/speciesmodel.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/compactspecies.h"
#include "tests/support/completespecies.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {
constexpr auto quiet = 50ms;
constexpr auto longest = 200ms;
// Far longer than either, for a copy to turn up on a busy machine.
constexpr int waitMs = 10000;

void setName(SpeciesDocument* document, const QString& name)
{
    document->species()->setData(document->species()->index(0, SpeciesModel::NameColumn), name);
}

QString nameIn(const QString& path)
{
    return QJsonDocument::fromJson(TestFiles::read(path))
        .object()
        .value("Species")
        .toObject()
        .value("Name")
        .toString();
}

// A keeper of the document in folder that writes soon after a change.
RecoveryKeeper* keeperOf(SpeciesDocument* document, const QString& folder)
{
    auto* keeper = new RecoveryKeeper(document, folder);
    keeper->setDelays(quiet, longest);
    return keeper;
}
} // namespace

// The recovery copy of a document's changes not saved: what it holds, when
// it goes, and which copies are offered as left by an editor that ended.
class TestRecoveryKeeper : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyIsTheDocumentAsSaveWritesIt();
    void copyGoesOnlyWithTheChanges_data();
    void copyGoesOnlyWithTheChanges();
    void changesGoingOnStillGetACopy();
    void twoEditorsKeepTheirOwnCopies();
    void recoveredCopyIsTheOneKept();
    void copyWithoutItsMetadataIsStillOffered();

private:
    QString file(const QString& name) const { return folder->filePath(name); }
    QString copies() const { return folder->filePath("recovery"); }
    // The document opened from a file of that name holding the bytes.
    bool open(SpeciesDocument* document, const QString& name, const QByteArray& bytes) const;

    std::unique_ptr<QTemporaryDir> folder;
};

void TestRecoveryKeeper::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestRecoveryKeeper::cleanup()
{
    folder.reset();
}

bool TestRecoveryKeeper::open(SpeciesDocument* document, const QString& name,
                              const QByteArray& bytes) const
{
    return TestFiles::write(file(name), bytes) &&
           document->open(file(name)).outcome == SpeciesDocument::OpenResult::Opened;
}

void TestRecoveryKeeper::copyIsTheDocumentAsSaveWritesIt()
{
    SpeciesDocument document;
    QVERIFY(open(&document, "H2O.json", QJsonDocument(CompleteSpecies::document()).toJson()));
    RecoveryKeeper* keeper = keeperOf(&document, copies());
    QSignalSpy written(keeper, &RecoveryKeeper::copyWritten);

    setName(&document, "Heavy water");
    // Typed just now, long before the spectrum takes it up by itself.
    auto* points = document.spectrumAt(0)->findChild<QPlainTextEdit*>("textEditSpect");
    QVERIFY(points);
    points->appendPlainText("21.5\t0.25");
    QVERIFY(written.wait(waitMs));

    const QString copy = written.constFirst().constFirst().toString();
    QCOMPARE(keeper->copyPath(), copy);
    QCOMPARE(QFileInfo(copy).absolutePath(), copies());
    const QJsonObject composed = document.compose();
    QCOMPARE(TestFiles::read(copy), QJsonDocument(composed).toJson(QJsonDocument::Indented));
    QCOMPARE(composed.value("Species").toObject().value("Name").toString(), "Heavy water");
    QCOMPARE(composed.value("Dataset1").toObject().value("E").toArray().last().toDouble(), 21.5);
    // The typing is left to end as one step, as it would without a copy.
    QCOMPARE(document.undoStack()->count(), 0);

    // Held by this editor, which is still running.
    QVERIFY(RecoveryCopy::ofEndedEditors(copies()).isEmpty());
    const QJsonObject metadata =
        QJsonDocument::fromJson(TestFiles::read(copy.chopped(5) + ".meta")).object();
    QCOMPARE(metadata.value("Path").toString(), file("H2O.json"));
    QCOMPARE(metadata.value("Spectra").toInt(), document.spectrumCount());
    QCOMPARE(metadata.value("Pid").toInteger(), QCoreApplication::applicationPid());
    const QDateTime time =
        QDateTime::fromString(metadata.value("Written").toString(), Qt::ISODateWithMs);
    QVERIFY(qAbs(time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    // The file itself is as it was.
    QCOMPARE(TestFiles::read(file("H2O.json")),
             QJsonDocument(CompleteSpecies::document()).toJson());
}

void TestRecoveryKeeper::copyGoesOnlyWithTheChanges_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("stays");

    QTest::addRow("saved") << "save" << false;
    QTest::addRow("emptied") << "clear" << false;
    QTest::addRow("replaced by another file") << "open" << false;
    QTest::addRow("undone to where it was saved") << "undo" << false;
    QTest::addRow("closed without saving") << "discard" << false;
    QTest::addRow("a save that fails") << "fail" << true;
    QTest::addRow("an editor that ends otherwise") << "end" << true;
}

void TestRecoveryKeeper::copyGoesOnlyWithTheChanges()
{
    QFETCH(QString, end);
    QFETCH(bool, stays);

    auto document = std::make_unique<SpeciesDocument>();
    QVERIFY(open(document.get(), "H2O.json", CompactSpecies::speciesFile(R"({"Name":"Water"})")));
    RecoveryKeeper* keeper = keeperOf(document.get(), copies());
    QSignalSpy written(keeper, &RecoveryKeeper::copyWritten);
    QVERIFY(document->addSpectrum(nullptr, "New Spectrum"));
    QVERIFY(written.wait(waitMs));
    const QString copy = keeper->copyPath();
    const QByteArray copied = TestFiles::read(copy);

    if (end == "save") {
        QVERIFY(document->save(document->path()).saved);
    } else if (end == "clear") {
        document->clear();
    } else if (end == "open") {
        QVERIFY(open(document.get(), "D2O.json", CompactSpecies::speciesFile("{}")));
    } else if (end == "undo") {
        document->undo();
        QVERIFY(!document->isModified());
    } else if (end == "discard") {
        keeper->discard();
    } else if (end == "fail") {
        // Its folder is a file.
        QVERIFY(!document->save(file("H2O.json") + "/H2O.json").saved);
    } else {
        QCOMPARE(end, "end");
        document.reset();
    }
    QTest::qWait(int((longest + quiet).count()));

    if (!stays) {
        QCOMPARE(TestFiles::entries(copies()), QStringList());
        return;
    }
    QCOMPARE(TestFiles::read(copy), copied);
    if (document) {
        QVERIFY(RecoveryCopy::ofEndedEditors(copies()).isEmpty());
        return;
    }
    const QList<RecoveryCopy> offered = RecoveryCopy::ofEndedEditors(copies());
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered.first().filePath(), copy);
    QCOMPARE(offered.first().originalPath(), file("H2O.json"));
    QCOMPARE(offered.first().spectrumCount(), 1);
}

void TestRecoveryKeeper::changesGoingOnStillGetACopy()
{
    SpeciesDocument document;
    RecoveryKeeper* keeper = new RecoveryKeeper(&document, copies());
    keeper->setDelays(300ms, 1s);
    QSignalSpy written(keeper, &RecoveryKeeper::copyWritten);
    // Never a pause as long as the quiet delay, for far longer than the
    // longest one.
    int changes = 0;
    QTimer typing;
    connect(&typing, &QTimer::timeout, this,
            [&] { setName(&document, QString::number(++changes)); });
    typing.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(!written.isEmpty() || changes > 400, waitMs);
    typing.stop();
    QVERIFY2(!written.isEmpty(), "no copy while the changes went on");
    // What was there when the copy was written: some of the changes.
    QVERIFY(nameIn(keeper->copyPath()).toInt() > 0);
}

void TestRecoveryKeeper::twoEditorsKeepTheirOwnCopies()
{
    auto first = std::make_unique<SpeciesDocument>();
    SpeciesDocument second;
    RecoveryKeeper* firstKeeper = keeperOf(first.get(), copies());
    RecoveryKeeper* secondKeeper = keeperOf(&second, copies());
    QSignalSpy firstWritten(firstKeeper, &RecoveryKeeper::copyWritten);
    QSignalSpy secondWritten(secondKeeper, &RecoveryKeeper::copyWritten);
    setName(first.get(), "Methane");
    setName(&second, "Ethane");
    QVERIFY(firstWritten.wait(waitMs));
    QVERIFY(secondWritten.count() == 1 || secondWritten.wait(waitMs));

    const QString firstCopy = firstKeeper->copyPath();
    const QString secondCopy = secondKeeper->copyPath();
    QVERIFY(firstCopy != secondCopy);
    QCOMPARE(nameIn(firstCopy), "Methane");
    QCOMPARE(nameIn(secondCopy), "Ethane");
    QVERIFY(RecoveryCopy::ofEndedEditors(copies()).isEmpty());

    // The first editor ends: its copy is offered, the second's is not.
    first.reset();
    QList<RecoveryCopy> offered = RecoveryCopy::ofEndedEditors(copies());
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered.first().filePath(), firstCopy);
    QCOMPARE(offered.first().originalPath(), QString());
    QVERIFY(offered.first().remove());
    QVERIFY(!QFileInfo::exists(firstCopy));
    QCOMPARE(nameIn(secondCopy), "Ethane");
}

void TestRecoveryKeeper::recoveredCopyIsTheOneKept()
{
    const QString original = file("CH4.json");
    QVERIFY(TestFiles::write(original, CompactSpecies::speciesFile(R"({"Name":"Methane"})")));
    {
        SpeciesDocument ended;
        QVERIFY(ended.open(original).outcome == SpeciesDocument::OpenResult::Opened);
        QSignalSpy written(keeperOf(&ended, copies()), &RecoveryKeeper::copyWritten);
        setName(&ended, "Deuteromethane");
        QVERIFY(written.wait(waitMs));
    }
    QList<RecoveryCopy> offered = RecoveryCopy::ofEndedEditors(copies());
    QCOMPARE(offered.size(), 1);
    const RecoveryCopy copy = offered.takeFirst();
    // Held while it is offered: another editor does not offer it too.
    QVERIFY(RecoveryCopy::ofEndedEditors(copies()).isEmpty());

    SpeciesDocument document;
    RecoveryKeeper* keeper = keeperOf(&document, copies());
    QVERIFY(document.open(copy.filePath()).outcome == SpeciesDocument::OpenResult::Opened);
    document.adoptPath(copy.originalPath());
    keeper->adopt(copy);
    QCOMPARE(keeper->copyPath(), copy.filePath());

    QSignalSpy written(keeper, &RecoveryKeeper::copyWritten);
    setName(&document, "Deuteromethane-d4");
    QVERIFY(written.wait(waitMs));
    QCOMPARE(written.constFirst().constFirst().toString(), copy.filePath());
    QCOMPARE(nameIn(copy.filePath()), "Deuteromethane-d4");
    QCOMPARE(TestFiles::entries(copies()).size(), 3);
    QVERIFY(RecoveryCopy::ofEndedEditors(copies()).isEmpty());

    QVERIFY(document.save(document.path()).saved);
    QCOMPARE(nameIn(original), "Deuteromethane-d4");
    QCOMPARE(TestFiles::entries(copies()), QStringList());
}

void TestRecoveryKeeper::copyWithoutItsMetadataIsStillOffered()
{
    // An editor that ended between its first copy and the metadata.
    QVERIFY(QDir().mkpath(copies()));
    const QString copy = copies() + "/2b1c36e2-5d8e-4c0e-9a51-3e8f7a1d0c44.json";
    QVERIFY(
        TestFiles::write(copy, CompactSpecies::speciesFile(R"({"Name":"Ozone"})",
                                                           {CompactSpecies::spectrumRecord(3),
                                                            CompactSpecies::spectrumRecord(4)})));

    const QList<RecoveryCopy> offered = RecoveryCopy::ofEndedEditors(copies());
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered.first().filePath(), copy);
    QCOMPARE(offered.first().originalPath(), QString());
    QCOMPARE(offered.first().spectrumCount(), 2);
    QCOMPARE(offered.first().written(), QFileInfo(copy).lastModified());
}

QTEST_MAIN(TestRecoveryKeeper)
#include "tst_recoverykeeper.moc"

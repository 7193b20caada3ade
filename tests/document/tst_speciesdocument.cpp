#include "document/speciesdocument.h"
#include "document/undohistory.h"
#include "species/fileidentity.h"
#include "species/speciesmodel.h"
#include "species/watchedfile.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/compactspecies.h"
#include "tests/support/completespecies.h"
#include "tests/support/isolatedsettings.h"
#include "tests/support/jcampfile.h"
#include "tests/support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUndoStack>
#include <QWidget>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {
using CompactSpecies::speciesFile;
using CompactSpecies::spectrumRecord;
using Outcome = SpeciesDocument::OpenResult::Outcome;
using Refusal = SpeciesDocument::Refusal;

QString speciesName(const SpeciesDocument& document)
{
    return document.species()->index(0, SpeciesModel::NameColumn).data(Qt::EditRole).toString();
}

QList<QJsonObject> records(const SpeciesDocument& document)
{
    QList<QJsonObject> all;
    for (const SpectrumWindow* spectrum : document.spectra())
        all.append(spectrum->toJson());
    return all;
}

QStringList titles(const SpeciesDocument& document)
{
    QStringList all;
    for (const QJsonObject& record : records(document))
        all.append(record.value("Title").toString());
    return all;
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson();
}

QJsonObject readJson(const QString& path)
{
    return QJsonDocument::fromJson(TestFiles::read(path)).object();
}

// A double's bits: equal numbers can differ in them (0 and -0).
quint64 bitsOf(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

QJsonObject titled(const QString& title)
{
    return CompleteSpecies::changed(CompleteSpecies::experiment(), "Title", title);
}

// Three spectra and, at every level, members the editor does not read.
QJsonObject threeSpectra()
{
    QJsonObject document = CompleteSpecies::document();
    document.insert("Dataset3", CompleteSpecies::changed(titled("PES"), "Instrument", "analyser"));
    document.insert("Curation", QJsonObject{{"by", "Curator"}, {"round", 2}});
    return CompleteSpecies::changed(document, "Species/Notes", "kept as read");
}

// The pictures the steps set, all of one size and all different.
QImage picture(int step)
{
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(qRgb(step % 256, 255 - step % 256, step / 256));
    return image;
}

// Sets picture(step) as a step; true when modifiedChanged told only a
// change of the modified state, once.
bool pictureStep(SpeciesDocument* document, int step)
{
    const bool wasModified = document->isModified();
    QSignalSpy told(document, &SpeciesDocument::modifiedChanged);
    document->setPicture(picture(step), QStringLiteral("Paste Picture"));
    return told.size() == (document->isModified() == wasModified ? 0 : 1);
}

// Runs the reading in a thread of its own, as the window does.
bool inWorkerThread(const QString&, const std::function<void(const std::atomic_bool&)>& work)
{
    const std::atomic_bool stop{false};
    const std::unique_ptr<QThread> thread(QThread::create([&] { work(stop); }));
    thread->start();
    return thread->wait();
}

// What a failed open must leave as it was.
struct DocumentState
{
    explicit DocumentState(const SpeciesDocument& document)
        : path(document.path()), spectrumCount(document.spectrumCount()),
          name(speciesName(document)), modified(document.isModified()),
          steps(document.undoStack()->count()), composed(document.compose())
    {
    }

    QString path;
    int spectrumCount;
    QString name;
    bool modified;
    int steps;
    QJsonObject composed;
};
} // namespace

class TestSpeciesDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveKeepsEveryNumber_data();
    void saveKeepsEveryNumber();
    void failedOpenKeepsDocument_data();
    void failedOpenKeepsDocument();
    void spectraFollowDatasetNumbers();
    void deletedSpectrumComesBackAtItsIndex_data();
    void deletedSpectrumComesBackAtItsIndex();
    void addedSpectrumGoesAndComesBack_data();
    void addedSpectrumGoesAndComesBack();
    void modifiedFollowsSavedState_data();
    void modifiedFollowsSavedState();
    void historyDropsOldestSteps_data();
    void historyDropsOldestSteps();
    void pickedEnergySetsAField_data();
    void pickedEnergySetsAField();
    void everyChangeOfTheUsersIsTold_data();
    void everyChangeOfTheUsersIsTold();
    void adoptedPathIsSavedToAndWatched_data();
    void adoptedPathIsSavedToAndWatched();

private:
    QString file(const QString& name) const { return folder->filePath(name); }
    // True when the bytes, written to a file of that name, opened.
    bool opened(SpeciesDocument* document, const QString& name, const QByteArray& bytes) const;

    IsolatedSettings settings;
    std::unique_ptr<QTemporaryDir> folder;
};

void TestSpeciesDocument::initTestCase()
{
    // For the spies on the spectrum signals.
    qRegisterMetaType<SpectrumWindow*>();
}

void TestSpeciesDocument::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestSpeciesDocument::cleanup()
{
    folder.reset();
    // A document without a spectrum parent leaves no spectrum behind.
    int left = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        left += qobject_cast<const SpectrumWindow*>(widget) ? 1 : 0;
    QCOMPARE(left, 0);
}

bool TestSpeciesDocument::opened(SpeciesDocument* document, const QString& name,
                                 const QByteArray& bytes) const
{
    if (!TestFiles::write(file(name), bytes) ||
        document->open(file(name)).outcome != SpeciesDocument::OpenResult::Opened)
        return false;
    // Nothing a spectrum window posts as it is built counts as an edit.
    QApplication::processEvents();
    return !document->isModified();
}

void TestSpeciesDocument::saveKeepsEveryNumber_data()
{
    QTest::addColumn<QList<double>>("energies");
    QTest::addColumn<QList<double>>("intensities");

    QString problem;
    const JcampFile::Points indene =
        JcampFile::readXyTable(QStringLiteral(FIXTURES "/xyinc1.jdx"), &problem);
    QVERIFY2(!indene.x.isEmpty(), qPrintable(problem));
    QTest::newRow("infrared spectrum of a JCAMP-DX file") << indene.x << indene.y;
    QTest::newRow("ends of the double range")
        << QList<double>{5e-324,
                         2.2250738585072014e-308,
                         0.1,
                         0.30000000000000004,
                         9.200000000000001,
                         1.7976931348623157e308}
        << QList<double>{1e22, -2.5e-7, 3.141592653589793, 123456789, 0, -1.0000000000000002};
}

void TestSpeciesDocument::saveKeepsEveryNumber()
{
    QFETCH(QList<double>, energies);
    QFETCH(QList<double>, intensities);

    QJsonObject record{{"Title", "IR of indene"}, {"SpectType", 1}, {"XUnits", "1/CM"}};
    record.insert("E", QJsonArray::fromVariantList(QVariantList(energies.begin(), energies.end())));
    record.insert(
        "I", QJsonArray::fromVariantList(QVariantList(intensities.begin(), intensities.end())));
    const QJsonObject species{{"Name", "Indene"}, {"Formula", "C<sub>9</sub>H<sub>8</sub>"}};
    const QJsonObject written{{"Type", "Species v1"}, {"Species", species}, {"Dataset1", record}};

    SpeciesDocument document;
    document.setRunner(inWorkerThread);
    QVERIFY(opened(&document, "indene.json", json(written)));
    QVERIFY(document.save(file("saved.json")).saved);

    const QJsonObject saved = readJson(file("saved.json"));
    const QJsonObject savedRecord = saved.value("Dataset1").toObject();
    for (const QString& key : record.keys())
        QCOMPARE(savedRecord.value(key), record.value(key));
    for (const QString& key : species.keys())
        QCOMPARE(saved.value("Species").toObject().value(key), species.value(key));
    const QJsonArray savedEnergies = savedRecord.value("E").toArray();
    const QJsonArray savedIntensities = savedRecord.value("I").toArray();
    QCOMPARE(savedEnergies.size(), energies.size());
    QCOMPARE(savedIntensities.size(), intensities.size());
    for (qsizetype i = 0; i < energies.size(); ++i) {
        QCOMPARE(bitsOf(savedEnergies.at(i).toDouble()), bitsOf(energies.at(i)));
        QCOMPARE(bitsOf(savedIntensities.at(i).toDouble()), bitsOf(intensities.at(i)));
    }
}

void TestSpeciesDocument::failedOpenKeepsDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Empty for a file of the bytes; else "missing", "dangling link",
    // "folder" or a kind of TestFiles::makeUnread.
    QTest::addColumn<QString>("entry");
    // "progress N": the progress cancels when N spectra are built;
    // "runner before" or "runner after" the work: the runner cancels.
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("holdsSpectrum");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("record");

    const QByteArray twoSpectra = speciesFile(R"({"Name":"Ethane"})", {spectrumRecord(3), "{}"});
    const auto row = [](const char* name, const QByteArray& bytes, const QString& entry,
                        const QString& cancel, Outcome outcome) -> QTestData& {
        return QTest::newRow(name) << bytes << entry << cancel << int(outcome);
    };
    const auto noRefusal = [](QTestData& data) {
        data << int(Refusal::None) << qint64(0) << QString() << QString();
    };
    const auto refused = [&row](const char* name, const QByteArray& bytes, const QString& entry,
                                Refusal::Kind kind, qint64 amount, const QString& field = QString(),
                                const QString& record = QString()) {
        row(name, bytes, entry, QString(), Outcome::Refused)
            << QString() << false << int(kind) << amount << field << record;
    };

    noRefusal(row("missing", {}, "missing", {}, Outcome::NotFound) << QString() << false);
    noRefusal(row("dangling link", {}, "dangling link", {}, Outcome::NotFound)
              << QString() << false);
    noRefusal(row("folder", {}, "folder", {}, Outcome::NotOpened)
              << "it cannot be read (file to open is a directory)" << false);
    noRefusal(row("FIFO", {}, "FIFO", {}, Outcome::NotOpened)
              << "it is not a regular file" << false);
    noRefusal(row("spectrum file", R"({"Type":"Spectrum v1","E":[1],"I":[2]})", {}, {},
                  Outcome::NotSpeciesFile)
              << R"(its Type is "Spectrum v1")" << true);
    noRefusal(row("not JSON", "Type: Species v1", {}, {}, Outcome::NotSpeciesFile)
              << "it is not JSON (illegal value at offset 1)" << false);
    refused("above 2 GB", {}, "above 2 GB", Refusal::FileTooLarge, qint64(2000) * 1000 * 1000 + 1);
    refused("1,001 spectra", speciesFile("{}", QList<QByteArray>(1001, spectrumRecord(1))), {},
            Refusal::TooManySpectra, 1001);
    // The earlier form, one value a point; the larger second.
    const auto points = [](qsizetype count) {
        return "{\"Spectrum\":[" + QByteArray("0,").repeated(count - 1) + "0]}";
    };
    refused("largest spectrum beyond the limit",
            speciesFile("{}", {spectrumRecord(2), points(5000001), points(5000002)}), {},
            Refusal::SpectrumTooLarge, 5000002);
    const QByteArray longText = '"' + QByteArray((1 << 20) + 1, 'a') + '"';
    refused("species text beyond the limit", speciesFile("{\"Name\":" + longText + '}'), {},
            Refusal::TextTooLarge, (1 << 20) + 1, "Name");
    refused(
        "spectrum text beyond the limit",
        R"({"Type":"Species v1","Species":{},"Dataset3":{"Title":"short"},"Dataset7":{"Title":)" +
            longText + "}}",
        {}, Refusal::TextTooLarge, (1 << 20) + 1, "Title", "Dataset7");
    const std::pair<const char*, const char*> cancels[] = {
        {"cancelled before a spectrum is built", "progress 0"},
        {"cancelled once a spectrum is built", "progress 1"},
        {"runner cancels before the reading", "runner before"},
        {"runner cancels after the reading", "runner after"}};
    for (const auto& [name, cancel] : cancels)
        noRefusal(row(name, twoSpectra, {}, cancel, Outcome::Cancelled) << QString() << false);
}

void TestSpeciesDocument::failedOpenKeepsDocument()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, entry);
    QFETCH(QString, cancel);
    QFETCH(int, outcome);
    QFETCH(QString, problem);
    QFETCH(bool, holdsSpectrum);
    QFETCH(int, refusal);
    QFETCH(qint64, amount);
    QFETCH(QString, field);
    QFETCH(QString, record);

    // Opened, then a step and an edit of a field.
    QWidget view;
    SpeciesDocument document;
    document.setSpectrumParent(&view);
    QVERIFY(
        opened(&document, "CH4.json", speciesFile(R"({"Name":"Methane"})", {spectrumRecord(3)})));
    QVERIFY(document.addSpectrum(nullptr, "New Spectrum"));
    document.species()->setData(document.species()->index(0, SpeciesModel::NameColumn), "CH4");
    const DocumentState before(document);
    QVERIFY(before.modified);

    const QString path = file("other.json");
    if (entry.isEmpty())
        QVERIFY(TestFiles::write(path, bytes));
    else if (entry == "dangling link")
        QVERIFY(QFile::link(file("gone.json"), path));
    else if (entry == "folder")
        QVERIFY(QDir().mkpath(path));
    else if (entry != "missing")
        QVERIFY(TestFiles::makeUnread(path, entry));
    if (cancel.startsWith("progress ")) {
        const int at = cancel.mid(9).toInt();
        document.setProgress([at](int done, int) { return done < at; });
    } else if (!cancel.isEmpty()) {
        const bool work = cancel == "runner after";
        document.setRunner([work](const QString&, const auto& read) {
            if (work)
                read(std::atomic_bool{false});
            return false;
        });
    }

    std::vector<std::unique_ptr<QSignalSpy>> told;
    for (const auto& signal : {QMetaMethod::fromSignal(&SpeciesDocument::pathChanged),
                               QMetaMethod::fromSignal(&SpeciesDocument::modifiedChanged),
                               QMetaMethod::fromSignal(&SpeciesDocument::spectrumInserted),
                               QMetaMethod::fromSignal(&SpeciesDocument::spectrumAboutToBeRemoved),
                               QMetaMethod::fromSignal(&SpeciesDocument::spectraReplaced),
                               QMetaMethod::fromSignal(&SpeciesDocument::aboutToRemoveAll)})
        told.push_back(std::make_unique<QSignalSpy>(&document, signal));

    const SpeciesDocument::OpenResult result = document.open(path);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.problem, problem);
    QCOMPARE(result.holdsSpectrum, holdsSpectrum);
    QCOMPARE(int(result.refusal.kind), refusal);
    QCOMPARE(result.refusal.amount, amount);
    QCOMPARE(result.refusal.field, field);
    QCOMPARE(result.refusal.record, record);

    const DocumentState after(document);
    QCOMPARE(after.path, before.path);
    QCOMPARE(after.spectrumCount, before.spectrumCount);
    QCOMPARE(after.name, before.name);
    QCOMPARE(after.modified, before.modified);
    QCOMPARE(after.steps, before.steps);
    QCOMPARE(after.composed, before.composed);
    for (const auto& spy : std::as_const(told))
        QCOMPARE(spy->size(), 0);
    // No spectrum built for the file is left behind.
    QCOMPARE(view.findChildren<SpectrumWindow*>().size(), before.spectrumCount);
}

void TestSpeciesDocument::spectraFollowDatasetNumbers()
{
    const QJsonObject unreadRecord{{"Title", "no spectrum key"}};
    QJsonObject written{{"Type", "Species v1"},
                        {"Species", QJsonObject{{"Name", "Ordered"}, {"Notes", "kept"}}},
                        {"Dataset10", titled("ten")},
                        {"Dataset2", CompleteSpecies::changed(titled("two"), "Grid", 0.5)},
                        {"Dataset1", titled("one")},
                        {"Dataset", unreadRecord},
                        {"Dataset2b", unreadRecord},
                        {"Comment", "kept as read"}};

    SpeciesDocument document;
    QVERIFY(opened(&document, "ordered.json", json(written)));
    QCOMPARE(titles(document), QStringList({"one", "two", "ten"}));
    QCOMPARE(document.spectrumAt(1)->toJson().value("Grid"), QJsonValue(0.5));

    document.deleteSpectrum(0);
    const QJsonObject four = titled("four");
    QVERIFY(document.addSpectrum(&four, "Load Spectrum"));
    QVERIFY(document.save(file("saved.json")).saved);

    const QJsonObject saved = readJson(file("saved.json"));
    QCOMPARE(saved.keys(), QStringList({"Comment", "Dataset", "Dataset1", "Dataset2", "Dataset2b",
                                        "Dataset3", "Species", "Type"}));
    QCOMPARE(saved.value("Dataset1").toObject().value("Title"), "two");
    QCOMPARE(saved.value("Dataset1").toObject().value("Grid"), 0.5);
    QCOMPARE(saved.value("Dataset2").toObject().value("Title"), "ten");
    QCOMPARE(saved.value("Dataset3").toObject().value("Title"), "four");
    for (const char* key : {"Dataset", "Dataset2b", "Comment"})
        QCOMPARE(saved.value(key), written.value(key));
    QCOMPARE(saved.value("Species").toObject().value("Notes"), "kept");
}

void TestSpeciesDocument::deletedSpectrumComesBackAtItsIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("first") << 0;
    QTest::newRow("middle") << 1;
    QTest::newRow("last") << 2;
}

void TestSpeciesDocument::deletedSpectrumComesBackAtItsIndex()
{
    QFETCH(int, index);

    SpeciesDocument document;
    QVERIFY(opened(&document, "C6H6.json", json(threeSpectra())));
    QVERIFY(document.save(file("before.json")).saved);
    const QList<QJsonObject> all = records(document);
    QList<QJsonObject> others = all;
    others.removeAt(index);
    QSignalSpy removed(&document, &SpeciesDocument::spectrumAboutToBeRemoved);
    QSignalSpy inserted(&document, &SpeciesDocument::spectrumInserted);

    for (int round = 0; round < 2; ++round) {
        SpectrumWindow* const deleted = document.spectrumAt(index);
        if (round == 0)
            document.deleteSpectrum(index);
        else
            document.redo();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.takeFirst(), QVariantList({index, QVariant::fromValue(deleted)}));
        QCOMPARE(records(document), others);
        QVERIFY(document.isModified());
        QCOMPARE(document.undoStack()->count(), 1);

        document.undo();
        QCOMPARE(inserted.size(), 1);
        const QVariantList back = inserted.takeFirst();
        QCOMPARE(back.at(0).toInt(), index);
        QCOMPARE(back.at(1).value<SpectrumWindow*>(), document.spectrumAt(index));
        QCOMPARE(records(document), all);
        QVERIFY(!document.isModified());
    }
    QVERIFY(document.save(file("after.json")).saved);
    QCOMPARE(TestFiles::read(file("after.json")), TestFiles::read(file("before.json")));
}

void TestSpeciesDocument::addedSpectrumGoesAndComesBack_data()
{
    QTest::addColumn<bool>("fromRecord");
    QTest::newRow("new spectrum") << false;
    QTest::newRow("spectrum of a record") << true;
}

void TestSpeciesDocument::addedSpectrumGoesAndComesBack()
{
    QFETCH(bool, fromRecord);

    SpeciesDocument document;
    QVERIFY(opened(&document, "C6H6.json", json(threeSpectra())));
    const QList<QJsonObject> before = records(document);
    QSignalSpy removed(&document, &SpeciesDocument::spectrumAboutToBeRemoved);
    QSignalSpy inserted(&document, &SpeciesDocument::spectrumInserted);

    const QJsonObject pasted = titled("pasted");
    SpectrumWindow* added = document.addSpectrum(fromRecord ? &pasted : nullptr, "Paste Spectrum");
    QVERIFY(added);
    QCOMPARE(inserted.takeFirst(), QVariantList({3, QVariant::fromValue(added)}));
    QCOMPARE(document.indexOf(added), 3);
    if (fromRecord)
        QCOMPARE(added->toJson().value("Title"), "pasted");
    // Fields edited after it came go and come back with it.
    SpectrumModel* model = added->spectrumModel();
    model->setData(model->index(0, SpectrumModel::TitleColumn), "retitled");
    const QJsonObject edited = added->toJson();

    document.undo();
    QCOMPARE(removed.takeFirst(), QVariantList({3, QVariant::fromValue(added)}));
    QCOMPARE(records(document), before);
    document.redo();
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.first().at(0).toInt(), 3);
    QCOMPARE(document.spectrumAt(3)->toJson(), edited);
    QCOMPARE(document.spectrumCount(), 4);
}

void TestSpeciesDocument::modifiedFollowsSavedState_data()
{
    // Each action, then whether the document is modified after it: "step"
    // adds a spectrum, "field" edits the species name outside the steps,
    // "saved" is setModified(false), "save" writes the file and "fail"
    // cannot (its folder is a file), "clear" and "open" (another file) start
    // anew. "begin" starts a save in a worker thread, which "begin-fail"
    // starts to where it cannot write, and "end" waits for it to be over:
    // what comes between is done while it runs.
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("modified");

    const auto row = [](const char* name, const char* actions, const char* modified) {
        QTest::newRow(name) << QString::fromLatin1(actions).split(' ') << QString(modified);
    };
    row("a step undone is the saved state again", "step undo redo", "+-+");
    row("marked saved after a step", "step saved undo redo", "+-+-");
    row("marked saved with a step to redo", "step step undo saved redo undo", "+++-+-");
    row("a new step where the saved state was loses it", "step saved undo step undo", "+-+++");
    row("a field edit outlives the undo of a step", "step field undo redo", "++++");
    row("a field edit before the saved state does not", "field saved step undo", "+-+-");
    row("a save is the saved state", "step field save undo redo", "++-+-");
    row("a failed save is not", "step save step fail undo", "+-++-");
    row("clear empties the history", "step field clear undo", "++--");
    row("open empties the history", "step field open undo", "++--");
    row("a save in the background is the saved state", "step begin end undo redo", "++-+-");
    row("a step while it runs stays marked, undone too", "step begin step end undo", "+++++");
    row("a field edit while it runs stays marked", "step begin field end", "++++");
    row("an undo while it runs stays marked", "step begin undo end redo", "++-++");
    row("a failed save in the background is not", "step begin-fail end undo", "+++-");
    row("a clean while it runs stays as it left", "step begin clear end undo", "++---");
    row("an open while it runs stays as it left", "step begin open end", "++--");
}

void TestSpeciesDocument::modifiedFollowsSavedState()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, modified);
    QCOMPARE(modified.size(), actions.size());

    SpeciesDocument document;
    QVERIFY(opened(&document, "C6H6.json", json(threeSpectra())));
    QSignalSpy told(&document, &SpeciesDocument::modifiedChanged);
    QSignalSpy saveOver(&document, &SpeciesDocument::saveFinished);
    QVariantList changes;
    bool was = false;
    // The path the document has once the save in the background is over.
    QString pathAfterSave;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QString& action = actions.at(i);
        if (action == "begin" || action == "begin-fail") {
            const bool fails = action == "begin-fail";
            pathAfterSave = fails ? document.path() : file("saved.json");
            QVERIFY(document.startSave(
                fails ? file("C6H6.json") + "/saved.json" : file("saved.json"), false));
            QVERIFY(document.isSaving());
            QVERIFY(!document.startSave(file("other.json"), false));
        } else if (action == "end") {
            // An open runs the events, and with them the save's end.
            QVERIFY(!saveOver.isEmpty() || saveOver.wait());
            QCOMPARE(saveOver.size(), 1);
            saveOver.clear();
            QVERIFY(!document.isSaving());
            QCOMPARE(document.path(), pathAfterSave);
        } else if (action == "step") {
            QVERIFY(document.addSpectrum(nullptr, "New Spectrum"));
        } else if (action == "field") {
            document.species()->setData(document.species()->index(0, SpeciesModel::NameColumn),
                                        QStringLiteral("Benzene %1").arg(i));
        } else if (action == "saved") {
            document.setModified(false);
        } else if (action == "save") {
            QVERIFY(document.save(file("saved.json")).saved);
            QCOMPARE(document.path(), file("saved.json"));
        } else if (action == "fail") {
            const QString path = document.path();
            QVERIFY(!document.save(file("C6H6.json") + "/saved.json").saved);
            QCOMPARE(document.path(), path);
        } else if (action == "clear") {
            document.clear();
            pathAfterSave.clear();
            QCOMPARE(document.spectrumCount(), 0);
            QCOMPARE(document.path(), QString());
            QCOMPARE(speciesName(document), QString());
        } else if (action == "open") {
            QVERIFY(opened(&document, "C2H6.json", speciesFile(R"({"Name":"Ethane"})")));
            QCOMPARE(speciesName(document), "Ethane");
            pathAfterSave = file("C2H6.json");
        } else if (action == "undo") {
            document.undo();
        } else {
            QCOMPARE(action, "redo");
            document.redo();
        }
        if (action == "clear" || action == "open")
            QCOMPARE(document.undoStack()->count(), 0);
        const bool now = modified.at(i) == '+';
        QVERIFY2(document.isModified() == now, qPrintable(action + " at " + QString::number(i)));
        if (now != was)
            changes.append(now);
        was = now;
    }
    QVariantList toldChanges;
    for (const QVariantList& arguments : std::as_const(told))
        toldChanges.append(arguments.first());
    QCOMPARE(toldChanges, changes);
}

void TestSpeciesDocument::historyDropsOldestSteps_data()
{
    QTest::addColumn<int>("steps");
    // The history holds the bytes of two and a half steps; else only their
    // count limits it.
    QTest::addColumn<bool>("byteLimit");
    // After how many steps the document is marked saved.
    QTest::addColumn<int>("savedAfter");
    QTest::addColumn<int>("kept");
    // The index on the stack of the saved state; -1 once it is dropped.
    QTest::addColumn<int>("savedAt");

    QTest::newRow("101 steps, saved before them") << 101 << false << 0 << 100 << -1;
    QTest::newRow("101 steps, saved after the first") << 101 << false << 1 << 100 << 0;
    QTest::newRow("101 steps, saved after the 60th") << 101 << false << 60 << 100 << 59;
    QTest::newRow("bytes, saved before the steps") << 4 << true << 0 << 2 << -1;
    QTest::newRow("bytes, saved after the first") << 4 << true << 1 << 2 << -1;
    QTest::newRow("bytes, saved after the second") << 4 << true << 2 << 2 << 0;
    QTest::newRow("bytes, saved after the third") << 4 << true << 3 << 2 << 1;
}

void TestSpeciesDocument::historyDropsOldestSteps()
{
    QFETCH(int, steps);
    QFETCH(bool, byteLimit);
    QFETCH(int, savedAfter);
    QFETCH(int, kept);
    QFETCH(int, savedAt);

    // Its picture is of the size of those the steps set: all steps hold as
    // many bytes.
    SpeciesDocument document;
    QVERIFY(opened(&document, "C6H6.json", json(threeSpectra())));
    UndoHistory* history = document.findChild<UndoHistory*>();
    QVERIFY(history);
    qint64 stepBytes = 0;
    qint64 limit = 0;
    for (int step = 1; step <= steps; ++step) {
        if (step - 1 == savedAfter)
            document.setModified(false);
        QVERIFY2(pictureStep(&document, step), "modifiedChanged tells only changes");
        if (step == 1)
            stepBytes = history->size();
        if (byteLimit && step == 2) {
            QCOMPARE(history->size(), 2 * stepBytes);
            limit = stepBytes * 5 / 2;
            history->setByteLimit(limit);
        }
    }
    QCOMPARE(document.undoStack()->count(), kept);
    if (byteLimit)
        QVERIFY(history->size() <= limit);

    // Down to the oldest state kept: the one after the steps dropped.
    for (int index = kept; index >= 0; --index) {
        QCOMPARE(document.species()->getImage(), picture(steps - kept + index));
        QCOMPARE(document.undoStack()->isClean(), index == savedAt);
        QCOMPARE(document.isModified(), index != savedAt);
        if (index > 0)
            document.undo();
    }
    QVERIFY(!document.undoStack()->canUndo());
    for (int index = 0; index < kept; ++index)
        document.redo();
    QCOMPARE(document.species()->getImage(), picture(steps));
}

void TestSpeciesDocument::pickedEnergySetsAField_data()
{
    QTest::addColumn<double>("energy");
    QTest::addColumn<bool>("vertical");
    // Picked in a spectrum deleted and brought back by Undo.
    QTest::addColumn<bool>("broughtBack");
    // The field's text after the pick, and the step; none when empty.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("step");

    QTest::newRow("AIE") << 12.621 << false << false << "12.621"
                         << "Set AIE";
    QTest::newRow("VIE") << 9.3 << true << false << "9.3"
                         << "Set VIE";
    QTest::newRow("every digit of the point")
        << 9.243800000000002 << false << false << "9.243800000000002"
        << "Set AIE";
    QTest::newRow("in a spectrum brought back") << 1e-5 << true << true << "1e-05"
                                                << "Set VIE";
    QTest::newRow("the text the field holds") << 9.25 << true << false << "9.25"
                                              << "";
    QTest::newRow("no number") << qQNaN() << false << false << "9.2438"
                               << "";
}

void TestSpeciesDocument::pickedEnergySetsAField()
{
    QFETCH(double, energy);
    QFETCH(bool, vertical);
    QFETCH(bool, broughtBack);
    QFETCH(QString, text);
    QFETCH(QString, step);

    // Its AIE is "9.2438" and its VIE "9.25".
    SpeciesDocument document;
    QVERIFY(opened(&document, "C6H6.json", json(threeSpectra())));
    if (broughtBack) {
        document.deleteSpectrum(1);
        document.undo();
        QVERIFY(!document.isModified());
    }
    const int column = vertical ? SpeciesModel::VIEColumn : SpeciesModel::AIEColumn;
    const QString key = vertical ? "VIE" : "AIE";
    const QModelIndex field = document.species()->index(0, column);
    const QString before = field.data(Qt::EditRole).toString();
    const int steps = document.undoStack()->index();

    emit document.spectrumAt(1)->energyPicked(energy, vertical);
    QCOMPARE(field.data(Qt::EditRole).toString(), text);
    QCOMPARE(document.compose().value("Species").toObject().value(key), text);
    if (step.isEmpty()) {
        QCOMPARE(document.undoStack()->index(), steps);
        QVERIFY(!document.isModified());
        return;
    }
    // The text reads back as the energy picked.
    QCOMPARE(bitsOf(text.toDouble()), bitsOf(energy));
    QVERIFY(document.isModified());
    QCOMPARE(document.undoStack()->index(), steps + 1);
    QCOMPARE(document.undoStack()->undoText(), step);

    document.undo();
    QCOMPARE(field.data(Qt::EditRole).toString(), before);
    QVERIFY(!document.isModified());
    document.redo();
    QCOMPARE(field.data(Qt::EditRole).toString(), text);
    QVERIFY(document.isModified());
}

void TestSpeciesDocument::everyChangeOfTheUsersIsTold_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("told");

    QTest::addRow("a step") << "step" << true;
    QTest::addRow("a field") << "field" << true;
    QTest::addRow("points typed") << "type" << true;
    QTest::addRow("an undo") << "undo" << true;
    QTest::addRow("a redo") << "redo" << true;
    QTest::addRow("an undo of nothing") << "undo nothing" << false;
    QTest::addRow("a save") << "save" << false;
    QTest::addRow("a clear") << "clear" << false;
    QTest::addRow("an open") << "open" << false;
    QTest::addRow("marked saved") << "saved" << false;
}

void TestSpeciesDocument::everyChangeOfTheUsersIsTold()
{
    QFETCH(QString, action);
    QFETCH(bool, told);

    SpeciesDocument document;
    QVERIFY(opened(&document, "C6H6.json", json(threeSpectra())));
    if (action == "undo" || action == "redo") {
        QVERIFY(document.addSpectrum(nullptr, "New Spectrum"));
        if (action == "redo")
            document.undo();
    } else if (action == "save" || action == "saved") {
        QVERIFY(document.addSpectrum(nullptr, "New Spectrum"));
    }
    QSignalSpy changes(&document, &SpeciesDocument::changed);

    if (action == "step") {
        QVERIFY(document.addSpectrum(nullptr, "New Spectrum"));
    } else if (action == "field") {
        document.species()->setData(document.species()->index(0, SpeciesModel::NameColumn),
                                    QStringLiteral("Benzene-d6"));
    } else if (action == "type") {
        auto* points = document.spectrumAt(0)->findChild<QPlainTextEdit*>("textEditSpect");
        QVERIFY(points);
        points->appendPlainText("9.5 1");
    } else if (action == "undo" || action == "undo nothing") {
        document.undo();
    } else if (action == "redo") {
        document.redo();
    } else if (action == "save") {
        QVERIFY(document.save(file("saved.json")).saved);
    } else if (action == "clear") {
        document.clear();
    } else if (action == "open") {
        QVERIFY(opened(&document, "C2H6.json", speciesFile(R"({"Name":"Ethane"})")));
    } else {
        QCOMPARE(action, "saved");
        document.setModified(false);
    }
    QCOMPARE(changes.isEmpty(), !told);
}

void TestSpeciesDocument::adoptedPathIsSavedToAndWatched_data()
{
    QTest::addColumn<QString>("original");

    QTest::addRow("a file") << "file";
    QTest::addRow("a file gone since") << "missing";
    QTest::addRow("untitled") << "untitled";
}

void TestSpeciesDocument::adoptedPathIsSavedToAndWatched()
{
    QFETCH(QString, original);
    const QString path = original == "untitled" ? QString() : file("C6H6.json");
    const QByteArray onDisk = speciesFile(R"({"Name":"Benzene, as saved before"})");
    if (original == "file")
        QVERIFY(TestFiles::write(path, onDisk));

    SpeciesDocument document;
    QVERIFY(opened(&document, "copy.json", json(threeSpectra())));
    const QJsonObject composed = document.compose();
    QSignalSpy paths(&document, &SpeciesDocument::pathChanged);
    document.adoptPath(path);

    QCOMPARE(document.path(), path);
    QCOMPARE(paths.size(), 1);
    QVERIFY(document.isModified());
    QCOMPARE(document.compose(), composed);
    QCOMPARE(document.undoStack()->count(), 0);
    if (original == "file") {
        // Save asks before it writes over a change made from here on, and
        // over nothing it took over.
        QVERIFY(TestFiles::touch(path));
        QCOMPARE(document.watchedFile()->recheck(path), FileIdentity::Unchanged);
        QVERIFY(TestFiles::replace(path, onDisk + ' '));
        QCOMPARE(document.watchedFile()->recheck(path), FileIdentity::Changed);
    } else {
        QCOMPARE(document.watchedFile()->path(), QString());
    }
    if (path.isEmpty())
        return;
    QVERIFY(document.save(path).saved);
    QCOMPARE(readJson(path), composed);
    QVERIFY(!document.isModified());
}

QTEST_MAIN(TestSpeciesDocument)
#include "tst_speciesdocument.moc"

#include "species/jsonfilewriter.h"
#include "species/speciesfile.h"
#include "tests/species/largespeciesdocument.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {
constexpr int killCount = 20;
const QString fileName = QStringLiteral("large.json");

// Waits for the child's line "saving N"; false when it ends first.
bool waitForSave(QProcess& child, unsigned save)
{
    const QByteArray line = "saving " + QByteArray::number(save) + '\n';
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000))
            return false;
    }
    return child.readLine() == line;
}
} // namespace

// A save killed at any moment, while the document is turned into text or
// while the text goes to disk, leaves the file as the last complete save.
class TestKilledSave : public QObject
{
    Q_OBJECT

private slots:
    void oldFileSurvivesEveryKill();
};

void TestKilledSave::oldFileSurvivesEveryKill()
{
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(fileName);
    const QByteArray versions[] = {
        largeSpeciesDocument(QStringLiteral("first")).toJson(QJsonDocument::Indented),
        largeSpeciesDocument(QStringLiteral("secnd")).toJson(QJsonDocument::Indented)};
    QVERIFY2(versions[0].size() > 25 * 1000 * 1000,
             QByteArray::number(versions[0].size()).constData());
    QVERIFY(
        JsonFileWriter::write(path, QJsonDocument::fromJson(versions[0]), QJsonDocument::Indented));
    QCOMPARE(TestFiles::read(path), versions[0]);

    QDir dir(folder.path());
    for (int kill = 0; kill < killCount; ++kill) {
        QProcess child;
        child.start(QStringLiteral(SAVING_LOOP), {path});
        QVERIFY(child.waitForStarted());
        // The time of one whole save, then each kill a little later into
        // the next one: from the first moments, which turn the document
        // into text, to the last, which write it.
        QVERIFY(waitForSave(child, 0));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(waitForSave(child, 1));
        const qint64 saveTime = clock.nsecsElapsed();
        QThread::usleep(quint64(saveTime / 1000 * kill / killCount));
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QByteArray left = TestFiles::read(path);
        QVERIFY2(left == versions[0] || left == versions[1],
                 qPrintable(QStringLiteral("kill %1 left %2 bytes").arg(kill).arg(left.size())));
        QVERIFY(SpeciesFile::isSpeciesFile(path));
        // Where the system gives the writer an unnamed temporary file, a
        // kill leaves nothing behind; elsewhere the named one stays, which
        // the next save does not reuse. Removed here either way.
        for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden)) {
            if (entry != fileName)
                QVERIFY(dir.remove(entry));
        }
    }
}

QTEST_GUILESS_MAIN(TestKilledSave)
#include "tst_killedsave.moc"

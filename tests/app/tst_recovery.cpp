#include "app/mainwindow.h"
#include "document/recoverykeeper.h"
#include "spectrum/spectrumwindow.h"
#include "tests/support/compactspecies.h"
#include "tests/support/isolateddatafolder.h"
#include "tests/support/mainwindowdriver.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {
const QString startTitle = QStringLiteral("QUORVEL Entry Edit");
constexpr auto quiet = 50ms;
constexpr auto longest = 200ms;
// Long enough for any copy asked for to have been written.
constexpr int settleMs = 1000;
// The editor's first copy comes after its quiet delay.
constexpr int copyWaitMs = 60000;

QByteArray waterFile()
{
    return CompactSpecies::speciesFile(R"({"Name":"Water"})",
                                       {R"({"Title":"Water TPES","E":[12.6,12.7],"I":[1,2]})"});
}

QJsonObject readJson(const QString& path)
{
    return QJsonDocument::fromJson(TestFiles::read(path)).object();
}

QString nameIn(const QString& path)
{
    return readJson(path).value("Species").toObject().value("Name").toString();
}

// A killed editor, or one that still runs, with a copy of its changes.
class ChildEditor
{
public:
    ~ChildEditor()
    {
        process.kill();
        process.waitForFinished();
    }

    // Starts it on the file with the new name; the path of its first copy,
    // empty when none came.
    QString start(const QString& file, const QString& name)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(RECOVERING_EDITOR), {file, name});
        if (!process.waitForStarted())
            return QString();
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(copyWaitMs))
                return QString();
        }
        const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
        return line.startsWith("copied ") ? line.mid(7) : QString();
    }

    // SIGKILL: nothing of the editor runs after it.
    bool kill()
    {
        process.kill();
        return process.waitForFinished() && process.exitStatus() == QProcess::CrashExit;
    }

private:
    QProcess process;
};
} // namespace

// The recovery copy kept of the document's changes not saved, as the editor
// keeps it: left by an editor killed or crashed and offered at the next
// start, gone after a save or the user's Discard, never another editor's.
class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void killedEditorsChangesComeBack();
    void copyOfAnEndedEditorIsAskedAbout_data();
    void copyOfAnEndedEditorIsAskedAbout();
    void saveAndQuitLeaveNoCopy_data();
    void saveAndQuitLeaveNoCopy();
    void twoEditorsKeepTheirOwnCopies();
    void failedWriteKeepsTheLastCopyAndSaysSoOnce();

private:
    // Where the editor keeps its copies, in the data folder of the test.
    QString copies() const { return data.path() + "/quorvel-entry-edit/recovery"; }
    QString file(const QString& name) const { return files->filePath(name); }
    // A window that keeps copies in folder (copies() when empty), written soon
    // after a change.
    bool startEditor(const QString& folder = QString());
    // An editor with a change in a copy, ended without removing it.
    bool leaveCopy(const QString& path, const QString& name);
    MainWindow* window() const { return fixture.window(); }

    const IsolatedDataFolder data;
    MainWindowFixture fixture;
    // Outlive each window of a test, as the user's files outlive the editor.
    std::unique_ptr<QTemporaryDir> files;
};

void TestRecovery::init()
{
    QVERIFY(data.isValid());
    files = std::make_unique<QTemporaryDir>();
    QVERIFY(files->isValid());
    QVERIFY(TestFiles::write(file("water.json"), waterFile()));
}

void TestRecovery::cleanup()
{
    fixture.stop();
    QDir(data.path()).removeRecursively();
    files.reset();
}

bool TestRecovery::startEditor(const QString& folder)
{
    if (window())
        fixture.stop();
    if (!fixture.start(MainWindowFixture::Showing::Shown))
        return false;
    window()->keepRecoveryCopies(folder.isEmpty() ? copies() : folder);
    window()->recoveryKeeper()->setDelays(quiet, longest);
    return true;
}

bool TestRecovery::leaveCopy(const QString& path, const QString& name)
{
    if (!startEditor() || (!path.isEmpty() && !window()->loadSpeciesFile(path)))
        return false;
    QSignalSpy written(window()->recoveryKeeper(), &RecoveryKeeper::copyWritten);
    fixture.editName(name);
    if (!written.wait(copyWaitMs))
        return false;
    // Gone without a word, as in a crash: the lock goes with the process.
    fixture.stop();
    return true;
}

void TestRecovery::killedEditorsChangesComeBack()
{
    const QString path = file("water.json");
    QString copy;
    {
        ChildEditor killed;
        copy = killed.start(path, "Heavy water");
        QVERIFY2(!copy.isEmpty(), "the editor wrote no recovery copy");
        QCOMPARE(QFileInfo(copy).absolutePath(), copies());
        QVERIFY(killed.kill());
    }
    // What the killed editor left: its copy, and the lock of a process gone.
    QVERIFY(QFileInfo::exists(copy.chopped(5) + ".lock"));
    const QJsonObject metadata = readJson(copy.chopped(5) + ".meta");
    const QDateTime written =
        QDateTime::fromString(metadata.value("Written").toString(), Qt::ISODateWithMs);

    QVERIFY(startEditor());
    {
        const MessageBoxCatcher catcher(QStringList{"Recover"});
        window()->offerRecoveryCopies();
        QCOMPARE(catcher.boxes().size(), 1);
        const MessageBoxCatcher::Box& box = catcher.boxes().constFirst();
        QCOMPARE(box.title, "Recover Changes");
        QCOMPARE(box.text, "Changes to water.json were not saved when the editor ended.");
        QCOMPARE(box.informativeText,
                 QStringLiteral("File: %1\nKept: %2\nSpectra: 2\n\nRecover opens them, not yet "
                                "saved; Discard deletes them; Later keeps them for the next start.")
                     .arg(path, QLocale().toString(written.toLocalTime(), QLocale::ShortFormat)));
        // In the order of the platform's button layout.
        QStringList buttons = box.buttonTexts;
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Discard", "Later", "Recover"}));
        QCOMPARE(box.defaultButtonText, "Recover");
        QCOMPARE(box.parent.data(), window());
    }

    // The change exactly, not saved, as the file it belongs to.
    QCOMPARE(fixture.nameShown(), "Heavy water");
    QCOMPARE(fixture.spectrumWindows().size(), 2);
    QCOMPARE(fixture.spectrumWindows().first()->toJson().value("Title").toString(), "Water TPES");
    QVERIFY(window()->document()->isModified());
    QCOMPARE(window()->document()->path(), path);
    QCOMPARE(window()->windowTitle(), MainWindowDriver::title("water.json", true));
    QCOMPARE(TestFiles::read(path), waterFile());

    // Save writes it there, unasked, and the copy goes.
    const MessageBoxCatcher catcher;
    fixture.trigger("actionSaveSpecies");
    QVERIFY(catcher.boxes().isEmpty());
    QCOMPARE(nameIn(path), "Heavy water");
    QVERIFY(readJson(path).contains("Dataset2"));
    QCOMPARE(window()->windowTitle(), MainWindowDriver::title("water.json"));
    QCOMPARE(TestFiles::entries(copies()), QStringList());
}

void TestRecovery::copyOfAnEndedEditorIsAskedAbout_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("untitled");

    QTest::addRow("Recover, a file") << "Recover" << false;
    QTest::addRow("Recover, untitled") << "Recover" << true;
    QTest::addRow("Discard") << "Discard" << false;
    QTest::addRow("Later") << "Later" << false;
}

void TestRecovery::copyOfAnEndedEditorIsAskedAbout()
{
    QFETCH(QString, answer);
    QFETCH(bool, untitled);
    const QString path = untitled ? QString() : file("water.json");
    QVERIFY(leaveCopy(path, "Heavy water"));
    // The copy and its metadata; the lock went with the editor.
    const QStringList left = TestFiles::entries(copies());
    QCOMPARE(left.size(), 2);
    const QString copy = copies() + '/' + left.first();
    QVERIFY(copy.endsWith(".json"));

    QVERIFY(startEditor());
    {
        const MessageBoxCatcher catcher(QStringList{answer});
        window()->offerRecoveryCopies();
        QCOMPARE(catcher.boxes().size(), 1);
        const MessageBoxCatcher::Box& box = catcher.boxes().constFirst();
        QCOMPARE(box.text, QStringLiteral("Changes to %1 were not saved when the editor ended.")
                               .arg(untitled ? "Untitled" : "water.json"));
        QVERIFY(box.informativeText.startsWith(
            QStringLiteral("File: %1\n").arg(untitled ? "Untitled" : path)));
        QVERIFY(box.informativeText.contains(untitled ? "\nSpectra: 0\n" : "\nSpectra: 1\n"));
    }
    QCOMPARE(TestFiles::read(file("water.json")), waterFile());

    if (answer == "Recover") {
        QCOMPARE(fixture.nameShown(), "Heavy water");
        QVERIFY(window()->document()->isModified());
        QCOMPARE(window()->document()->path(), path);
        QCOMPARE(window()->windowTitle(),
                 MainWindowDriver::title(untitled ? QString() : "water.json", true));
        // Kept from here on, as this editor's own copy.
        QCOMPARE(window()->recoveryKeeper()->copyPath(), copy);
        QCOMPARE(TestFiles::entries(copies()).size(), 3);
        return;
    }
    QCOMPARE(window()->windowTitle(), startTitle);
    QVERIFY(!window()->document()->isModified());
    if (answer == "Discard") {
        QCOMPARE(TestFiles::entries(copies()), QStringList());
        return;
    }
    // Later: asked about again at the next start.
    QCOMPARE(TestFiles::entries(copies()), left);
    QVERIFY(startEditor());
    const MessageBoxCatcher catcher(QStringList{"Later"});
    window()->offerRecoveryCopies();
    QCOMPARE(catcher.boxes().size(), 1);
}

void TestRecovery::saveAndQuitLeaveNoCopy_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("stays");

    QTest::addRow("Save") << "actionSaveSpecies" << QString() << false;
    QTest::addRow("quit, Save") << "actionExit"
                                << "Save" << false;
    QTest::addRow("quit, Discard") << "actionExit"
                                   << "Discard" << false;
    QTest::addRow("Clean, Discard") << "actionClean"
                                    << "Discard" << false;
    QTest::addRow("quit, Cancel") << "actionExit"
                                  << "Cancel" << true;
    QTest::addRow("Clean, Cancel") << "actionClean"
                                   << "Cancel" << true;
}

void TestRecovery::saveAndQuitLeaveNoCopy()
{
    QFETCH(QString, action);
    QFETCH(QString, answer);
    QFETCH(bool, stays);
    const QString path = file("water.json");
    QVERIFY(startEditor());
    QVERIFY(window()->loadSpeciesFile(path));
    QSignalSpy written(window()->recoveryKeeper(), &RecoveryKeeper::copyWritten);
    fixture.editName("Heavy water");
    QVERIFY(written.wait(copyWaitMs));
    const QString copy = window()->recoveryKeeper()->copyPath();

    {
        const MessageBoxCatcher catcher(answer.isEmpty() ? QStringList() : QStringList{answer});
        fixture.trigger(action.toLatin1().constData());
        QCOMPARE(catcher.boxes().size(), answer.isEmpty() ? 0 : 1);
    }
    QTest::qWait(settleMs);

    QCOMPARE(window()->isVisible(), action != "actionExit" || stays);
    QCOMPARE(nameIn(path),
             answer == "Save" || action == "actionSaveSpecies" ? "Heavy water" : "Water");
    if (stays)
        QCOMPARE(nameIn(copy), "Heavy water");
    else
        QCOMPARE(TestFiles::entries(copies()), QStringList());
}

void TestRecovery::twoEditorsKeepTheirOwnCopies()
{
    ChildEditor other;
    const QString otherCopy = other.start(file("water.json"), "Heavy water");
    QVERIFY2(!otherCopy.isEmpty(), "the other editor wrote no recovery copy");
    const QByteArray otherCopied = TestFiles::read(otherCopy);

    // The other editor runs: its copy is not offered.
    QVERIFY(startEditor());
    {
        const MessageBoxCatcher catcher(QStringList{"Discard"});
        window()->offerRecoveryCopies();
        QVERIFY(catcher.boxes().isEmpty());
    }
    // This one keeps a copy of its own.
    QVERIFY(TestFiles::write(file("ice.json"), waterFile()));
    QVERIFY(window()->loadSpeciesFile(file("ice.json")));
    QSignalSpy written(window()->recoveryKeeper(), &RecoveryKeeper::copyWritten);
    fixture.editName("Ice");
    QVERIFY(written.wait(copyWaitMs));
    const QString ownCopy = window()->recoveryKeeper()->copyPath();
    QVERIFY(ownCopy != otherCopy);
    QCOMPARE(nameIn(ownCopy), "Ice");
    QCOMPARE(TestFiles::read(otherCopy), otherCopied);

    // Once the other is killed its copy is offered, and only that one.
    QVERIFY(other.kill());
    const MessageBoxCatcher catcher(QStringList{"Later"});
    window()->offerRecoveryCopies();
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().constFirst().text,
             "Changes to water.json were not saved when the editor ended.");
    QCOMPARE(TestFiles::read(otherCopy), otherCopied);
    QCOMPARE(nameIn(ownCopy), "Ice");
    QCOMPARE(fixture.nameShown(), "Ice");
}

void TestRecovery::failedWriteKeepsTheLastCopyAndSaysSoOnce()
{
    const SmallDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(disk.problem()));
    QVERIFY(startEditor(disk.path() + "/recovery"));
    RecoveryKeeper* keeper = window()->recoveryKeeper();
    QVERIFY(window()->loadSpeciesFile(file("water.json")));
    QSignalSpy written(keeper, &RecoveryKeeper::copyWritten);
    QSignalSpy said(window()->statusBar(), &QStatusBar::messageChanged);
    fixture.editName("Heavy water");
    QVERIFY(written.wait(copyWaitMs));
    const QString copy = keeper->copyPath();
    const QByteArray copied = TestFiles::read(copy);

    // Each copy from here on is larger than the disk.
    const QJsonObject large =
        QJsonDocument::fromJson(CompactSpecies::spectrumRecord(20000)).object();
    QVERIFY(window()->document()->addSpectrum(&large, "Paste Spectrum"));
    QTest::qWait(settleMs);
    fixture.editName("Heavy water, twice");
    QTest::qWait(settleMs);

    QCOMPARE(written.size(), 1);
    QCOMPARE(TestFiles::read(copy), copied);
    QStringList messages;
    for (const QList<QVariant>& arguments : std::as_const(said)) {
        if (!arguments.first().toString().isEmpty())
            messages.append(arguments.first().toString());
    }
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith("The changes could not be kept in a recovery copy (Cannot "
                                         "write " +
                                         disk.path() + "/recovery/"),
             qPrintable(messages.first()));
    QVERIFY2(messages.first().endsWith("). Saving keeps them."), qPrintable(messages.first()));

    // With room again, the copy follows the changes.
    window()->document()->deleteSpectrum(1);
    QVERIFY(written.wait(copyWaitMs));
    QCOMPARE(nameIn(copy), "Heavy water, twice");
    // Its lock is open on the disk, which must be let go before it.
    fixture.stop();
}

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"

#include "app/mainwindow.h"
#include "tests/support/mainwindowdriver.h"

#include "spectrum/spectrumwindow.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/savefault.h"
#include "tests/support/testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTest>

namespace {
const QString speciesWriter = QStringLiteral("species file");
const QString spectrumWriter = QStringLiteral("spectrum file");

// Far more than the small disk holds once indented.
QString manyPoints()
{
    QString points;
    for (int i = 0; i < 4000; ++i)
        points += QStringLiteral("%1 %2\n").arg(10 + i * 0.001, 0, 'f', 3).arg(i % 997);
    return points;
}

QJsonObject savedDocument(const QString& path)
{
    return QJsonDocument::fromJson(TestFiles::read(path)).object();
}
} // namespace

// Every document writer of the window under a save that cannot succeed: a
// full disk, a folder that is gone, a folder where the file should be, a
// file where its folder should be. The old file stays as it was, nothing is
// left behind, the user is told, the document stays marked, and the next
// save to a good place works.
class TestSaveFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();

private:
    // Saves with the writer's action, the dialog (if any) answered with path.
    void save(const QString& writer, const QString& path);
    SpectrumWindow* spectrum() const;

    MainWindowFixture fixture;
};

void TestSaveFaults::init()
{
    QVERIFY(fixture.start());
    fixture.editName(QStringLiteral("Methane"));
    fixture.trigger("actionNew");
    spectrum()
        ->findChild<QPlainTextEdit*>(QStringLiteral("textEditSpect"))
        ->setPlainText(QStringLiteral("12.6 1\n12.7 2\n"));
}

void TestSaveFaults::cleanup()
{
    fixture.stop();
}

SpectrumWindow* TestSaveFaults::spectrum() const
{
    const QList<SpectrumWindow*> windows = fixture.spectrumWindows();
    return windows.isEmpty() ? nullptr : windows.first();
}

void TestSaveFaults::save(const QString& writer, const QString& path)
{
    const FileDialogAnswerer answerer(path);
    fixture.trigger(writer == speciesWriter ? "actionSaveSpeciesAs" : "actionSaveSpectrumAs");
    QCOMPARE(answerer.dialogs().size(), 1);
}

void TestSaveFaults::failedSaveChangesNothing_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("firstLine");

    for (const QString& writer : {speciesWriter, spectrumWriter}) {
        // A file that cannot be opened is said so first, in each writer's
        // own words; the box then names the file and the reason.
        const QString cannotOpen = writer == speciesWriter
                                       ? QStringLiteral("Could not open file for writing.")
                                       : QStringLiteral("Could not open file for writing");
        for (const QString& fault : SaveFault::kinds())
            QTest::addRow("%s, %s", qPrintable(writer), qPrintable(fault))
                << writer << fault << (fault == "disk full" ? QString() : cannotOpen);
    }
}

void TestSaveFaults::failedSaveChangesNothing()
{
    QFETCH(QString, writer);
    QFETCH(QString, fault);
    QFETCH(QString, firstLine);

    const SaveFault place(fault, fixture.folderPath(), QStringLiteral("CH4.json"), QByteArray());
    if (place.needsSkipping())
        QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(place.problem())));
    QVERIFY2(place.problem().isEmpty(), qPrintable(place.problem()));

    // The old file as the writer saved it.
    {
        const MessageBoxCatcher catcher;
        save(writer, place.oldFile());
        QVERIFY(catcher.boxes().isEmpty());
    }
    const QByteArray old = TestFiles::read(place.oldFile());
    QVERIFY(!old.isEmpty());
    if (place.isFullDisk()) {
        // Far more than the small disk holds.
        fixture.editName(QString(70 * 1024, u'x'));
        spectrum()
            ->findChild<QPlainTextEdit*>(QStringLiteral("textEditSpect"))
            ->setPlainText(manyPoints());
    } else {
        fixture.editName(QStringLiteral("Methane, edited"));
    }
    const QMap<QString, QByteArray> before = place.snapshot();

    {
        const MessageBoxCatcher catcher;
        save(writer, place.target());
        QCOMPARE(catcher.boxes().size(), 1);
        const MessageBoxCatcher::Box& box = catcher.boxes().first();
        QCOMPARE(box.title, QStringLiteral("Error"));
        const QString named =
            QStringLiteral("Cannot write %1: %2").arg(place.target(), place.reason());
        QCOMPARE(box.text, firstLine.isEmpty() ? named : firstLine + '\n' + named);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.parent.data(), fixture.window());
    }
    QCOMPARE(TestFiles::read(place.oldFile()), old);
    // No temporary file beside the old one or the target, and nothing made.
    QCOMPARE(place.snapshot(), before);
    QVERIFY(fixture.window()->windowTitle().endsWith(QStringLiteral(" *")));

    // The failed Save as leaves the document under its old name, which Save
    // then writes to without asking (on the full disk the two are one).
    if (writer == speciesWriter && !place.isFullDisk()) {
        const MessageBoxCatcher catcher;
        const FileDialogAnswerer answerer(FileDialogAnswerer::Cancel);
        fixture.trigger("actionSaveSpecies");
        QVERIFY(answerer.dialogs().isEmpty());
        QVERIFY(catcher.boxes().isEmpty());
        QCOMPARE(savedDocument(place.oldFile()).value("Species").toObject().value("Name"),
                 QJsonValue(fixture.nameShown()));
        QCOMPARE(fixture.window()->windowTitle(),
                 MainWindowDriver::title(QStringLiteral("CH4.json")));
    }

    const QString good = fixture.filePath(QStringLiteral("good.json"));
    {
        const MessageBoxCatcher catcher;
        save(writer, good);
        QVERIFY(catcher.boxes().isEmpty());
    }
    const QJsonObject saved = savedDocument(good);
    if (writer == speciesWriter) {
        QCOMPARE(saved.value("Type").toString(), QStringLiteral("Species v1"));
        QCOMPARE(saved.value("Species").toObject().value("Name"), QJsonValue(fixture.nameShown()));
        QCOMPARE(fixture.window()->windowTitle(),
                 MainWindowDriver::title(QStringLiteral("good.json")));
    } else {
        QCOMPARE(saved.value("Type").toString(), QStringLiteral("Spectrum v1"));
        QCOMPARE(saved.value("E").toArray().size(), place.isFullDisk() ? 4000 : 2);
        // A spectrum file is no save of the document.
        QVERIFY(fixture.window()->windowTitle().endsWith(QStringLiteral(" *")));
    }
}

QTEST_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"

/*
 * Checks which files of a folder are offered as candidates, in what order, and which of them a
 * step forwards or backwards arrives at. Each test fills a temporary folder of its own with empty
 * files and calls candidates() or choose() on it. The step tests pass choose() a function that
 * accepts the names listed in the row and notes each path it is asked about, so they check the
 * result as well as the files tested on the way.
 */
#include "species/speciesfolder.h"

#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The order and the stepping through a folder's species files, without a
// window and without reading any file: which files count as species files
// is the test's own choice. The program runs once under the C locale and
// once under a named one (see CMakeLists.txt).
class TestSpeciesFolder : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each row of a table. The listing must hold exactly the files of
    // that row, so a folder shared between rows would spoil the results.
    void init();
    void cleanup();

    void runsUnderTheLocaleOfItsEnvironment();
    void collatorSortsNumerically();
    void candidatesInOrder_data();
    void candidatesInOrder();
    void candidatesAreJsonFilesOnly();
    void candidatesAreRegularFilesOnly();
    void choose_data();
    void choose();
    void seesFilesAddedSinceTheLastStep();

private:
    void createFiles(const QStringList& names);

    // Held by pointer so that cleanup() can remove the folder, with what is in it, by destroying
    // the object.
    std::unique_ptr<QTemporaryDir> folder;
};

void TestSpeciesFolder::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestSpeciesFolder::cleanup()
{
    folder.reset();
}

void TestSpeciesFolder::createFiles(const QStringList& names)
{
    for (const QString& name : names) {
        // Opening for writing is enough to create the file, which stays empty, and leaving the
        // loop body closes it. A failure ends this helper alone; the caller goes on and fails on
        // the listing.
        QFile file(folder->filePath(name));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(name));
    }
}

// Each run must really be under the locale its environment names, or one of
// the two orders below would go untested.
void TestSpeciesFolder::runsUnderTheLocaleOfItsEnvironment()
{
    const QString lang = QString::fromLocal8Bit(qgetenv("LANG"));
    QVERIFY2(!lang.isEmpty(), "LANG is not set for this run");
    // Cuts off the encoding, so de_DE.UTF-8 becomes de_DE, the form in which QLocale::name() gives
    // a language and its country.
    const QString asked = lang.section(u'.', 0, 0);
    const QLocale system = QLocale::system();
    // The C locale has no order of its own for words, so the collator is expected to use English
    // there. A comparison by character code would put B (66) before a (97) and file10 before
    // file2.
    if (asked == QStringLiteral("C")) {
        QCOMPARE(system.language(), QLocale::C);
        QCOMPARE(SpeciesFolder::collator().locale().language(), QLocale::English);
    } else {
        QCOMPARE(system.name(), asked);
        // Under a named locale the collator follows the system, so the user's own order of letters
        // holds.
        QCOMPARE(SpeciesFolder::collator().locale(), system);
    }
}

void TestSpeciesFolder::collatorSortsNumerically()
{
    const QCollator collator = SpeciesFolder::collator();
    QVERIFY(collator.numericMode());
    QCOMPARE(collator.caseSensitivity(), Qt::CaseInsensitive);
    // Compared sign by sign, 10 would come first, as 1 is less than 2; by value, 2 is less than
    // 10.
    QVERIFY(collator.compare(QStringLiteral("file2.json"), QStringLiteral("file10.json")) < 0);
    QVERIFY(collator.compare(QStringLiteral("B.json"), QStringLiteral("c.json")) < 0);
    // This pair shows that case is ignored: the pair above would also hold by character code, this
    // one would not.
    QVERIFY(collator.compare(QStringLiteral("a.json"), QStringLiteral("B.json")) < 0);
}

void TestSpeciesFolder::candidatesInOrder_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("runs of digits by their value")
        << QStringList{"file10.json", "file2.json", "file1.json", "file100.json"}
        << QStringList{"file1.json", "file2.json", "file10.json", "file100.json"};
    QTest::newRow("letter case ignored")
        << QStringList{"c.json", "B.json", "a.json"} << QStringList{"a.json", "B.json", "c.json"};
    // The extension is matched without regard to case, and the names come back in their own
    // spelling.
    QTest::newRow("upper-case extension listed")
        << QStringList{"X.JSON", "b.Json", "a.json"} << QStringList{"a.json", "b.Json", "X.JSON"};
    // Leading zeros do not count: 011 is 11 and stands between 9 and 12, although the three names
    // differ in case.
    QTest::newRow("digits and case together")
        << QStringList{"Entry12.json", "entry9.json", "ENTRY011.json"}
        << QStringList{"entry9.json", "ENTRY011.json", "Entry12.json"};
    QTest::newRow("empty folder") << QStringList() << QStringList();
}

void TestSpeciesFolder::candidatesInOrder()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    createFiles(files);
    // The folder goes in as a path, and bare file names come out, without the folder in front.
    QCOMPARE(SpeciesFolder::candidates(folder->path()), expected);
}

void TestSpeciesFolder::candidatesAreJsonFilesOnly()
{
    // Four of these must be left out: a hidden file, two with another ending, and json, which has
    // no dot before it.
    createFiles({"a.json", ".hidden.json", "notes.txt", "b.json.bak", "json", "c.json"});
    // A folder with a fitting name must not pass for a file.
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("folder.json")));
    QCOMPARE(SpeciesFolder::candidates(folder->path()), (QStringList{"a.json", "c.json"}));
}

// What a link leads to counts, a link to a device or a FIFO is none; a
// file above the readers' limit is one, which the test of its content
// then passes over.
void TestSpeciesFolder::candidatesAreRegularFilesOnly()
{
    createFiles({"a.json"});
    // Three links, to a file, to nothing and to a folder. The first alone is expected in the list,
    // since it alone leads to a regular file.
    QVERIFY(QFile::link(folder->filePath("a.json"), folder->filePath("link.json")));
    QVERIFY(QFile::link(folder->filePath("gone"), folder->filePath("gone.json")));
    QVERIFY(QFile::link(folder->path(), folder->filePath("folder.json")));
    const QStringList kinds = TestFiles::unreadKinds();
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        // Named by index, because a kind's text, such as "above 2 GB", is no name ending in .json.
        const QString name = QStringLiteral("unread%1.json").arg(i);
        QVERIFY2(TestFiles::makeUnread(folder->filePath(name), kinds.at(i)), qPrintable(name));
    }
    // The one unread kind that is still a regular file. Its name is found through its place in the
    // list, so the text must match the one in TestFiles exactly.
    const QString tooLarge =
        QStringLiteral("unread%1.json").arg(kinds.indexOf(QStringLiteral("above 2 GB")));
    QCOMPARE(SpeciesFolder::candidates(folder->path()),
             (QStringList{"a.json", "link.json", tooLarge}));
}

void TestSpeciesFolder::choose_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("species");
    // Empty: the folder itself.
    QTest::addColumn<QString>("from");
    // 1 is the next file, -1 the previous one and 0 the first species file of the folder.
    QTest::addColumn<int>("step");
    // The enum is carried as an int, here and in the comparison, so the table needs no type of its
    // own for it.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("found");
    // The candidates tested, in order.
    QTest::addColumn<QStringList>("tested");

    const QStringList abc{"a.json", "b.json", "c.json"};
    const QStringList ac{"a.json", "c.json"};
    // From a.json the step goes to b.json, which is refused, and on to c.json. The starting file
    // is not tested.
    QTest::newRow("next skips what is no species file")
        << abc << ac << "a.json" << 1 << int(SpeciesFolder::Found) << "c.json"
        << QStringList{"b.json", "c.json"};
    // After the last file the search goes on at the first, which is accepted at once, so b.json is
    // not tested.
    QTest::newRow("next wraps to the first")
        << abc << ac << "c.json" << 1 << int(SpeciesFolder::Found) << "a.json"
        << QStringList{"a.json"};
    QTest::newRow("previous wraps to the last")
        << abc << ac << "a.json" << -1 << int(SpeciesFolder::Found) << "c.json"
        << QStringList{"c.json"};
    QTest::newRow("previous skips what is no species file")
        << abc << ac << "c.json" << -1 << int(SpeciesFolder::Found) << "a.json"
        << QStringList{"b.json", "a.json"};
    QTest::newRow("next in numeric order")
        << QStringList{"file1.json", "file2.json", "file10.json"}
        << QStringList{"file1.json", "file2.json", "file10.json"} << "file2.json" << 1
        << int(SpeciesFolder::Found) << "file10.json" << QStringList{"file10.json"};
    // The start is looked up among the candidates, not among the species files, so a step also
    // works from a file of another type.
    QTest::newRow("the current file need not be a species file")
        << abc << ac << "b.json" << 1 << int(SpeciesFolder::Found) << "c.json"
        << QStringList{"c.json"};
    // One full round: c.json, then a.json past the end, then it stops before b.json. Without that
    // stop, the search would come back to its start and report it as another file.
    QTest::newRow("next from the only species file")
        << abc << QStringList{"b.json"} << "b.json" << 1 << int(SpeciesFolder::NoOtherSpeciesFiles)
        << QString() << QStringList{"c.json", "a.json"};
    QTest::newRow("previous from the only species file")
        << abc << QStringList{"b.json"} << "b.json" << -1 << int(SpeciesFolder::NoOtherSpeciesFiles)
        << QString() << QStringList{"a.json", "c.json"};
    QTest::newRow("alone in its folder")
        << QStringList{"a.json"} << QStringList{"a.json"} << "a.json" << 1
        << int(SpeciesFolder::NoOtherSpeciesFiles) << QString() << QStringList();
    // The file exists but is no candidate, so it has no place to step from. The outcome is settled
    // before anything is tested.
    QTest::newRow("current file not ending in .json")
        << QStringList{"a.json", "c.json", "notes.txt"} << ac << "notes.txt" << 1
        << int(SpeciesFolder::NotInFolder) << QString() << QStringList();
    QTest::newRow("current file gone")
        << abc << ac << "gone.json" << 1 << int(SpeciesFolder::NotInFolder) << QString()
        << QStringList();
    // The order ignores case, but the lookup does not: c.json is not found where the folder has
    // C.json.
    QTest::newRow("current name looked up with its case")
        << QStringList{"a.json", "C.json"} << QStringList{"a.json", "C.json"} << "c.json" << 1
        << int(SpeciesFolder::NotInFolder) << QString() << QStringList();
    QTest::newRow("folder: the first species file")
        << abc << QStringList{"c.json"} << QString() << 0 << int(SpeciesFolder::Found) << "c.json"
        << abc;
    // With step 0 a file stands for its folder: the search begins at the first candidate and not
    // at c.json.
    QTest::newRow("file and step 0: the folder's first species file")
        << abc << ac << "c.json" << 0 << int(SpeciesFolder::Found) << "a.json"
        << QStringList{"a.json"};
    // Tested to the end without success. This differs from the outcome for a step, where the
    // current file may itself be a species file.
    QTest::newRow("folder without species files")
        << abc << QStringList() << QString() << 0 << int(SpeciesFolder::NoSpeciesFiles) << QString()
        << abc;
    QTest::newRow("folder without JSON files")
        << QStringList{"notes.txt"} << QStringList() << QString() << 0
        << int(SpeciesFolder::NoJsonFiles) << QString() << QStringList();
    // Two outcomes would fit here, as notes.txt is no candidate either. The row fixes which is
    // reported: an empty list is noticed first.
    QTest::newRow("no JSON files comes before the current file's lookup")
        << QStringList{"notes.txt"} << QStringList() << "notes.txt" << 1
        << int(SpeciesFolder::NoJsonFiles) << QString() << QStringList();
    // A folder gives no place to step from, even though it holds species files.
    QTest::newRow("step from a folder")
        << abc << ac << QString() << 1 << int(SpeciesFolder::NoCurrentFile) << QString()
        << QStringList();
}

void TestSpeciesFolder::choose()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, species);
    QFETCH(QString, from);
    QFETCH(int, step);
    QFETCH(int, outcome);
    QFETCH(QString, found);
    QFETCH(QStringList, tested);
    createFiles(files);

    QStringList seen;
    // Takes the place of the test of a file's content: the row's list decides, and the name is
    // noted before the answer, so refused files are noted too.
    const auto isSpecies = [&seen, &species](const QString& path) {
        const QFileInfo info(path);
        // QVERIFY2 leaves its function by a plain return, which a function returning bool does not
        // allow. The inner function returns nothing, so the check can be used; after a failure the
        // outer one still goes on to answer.
        [&] { QVERIFY2(info.isAbsolute(), qPrintable(path)); }();
        seen.append(info.fileName());
        return species.contains(info.fileName());
    };
    const QString path = from.isEmpty() ? folder->path() : folder->filePath(from);
    const SpeciesFolder::Choice choice = SpeciesFolder::choose(path, step, isSpecies);

    QCOMPARE(int(choice.outcome), outcome);
    // An empty path is expected whenever nothing was found, so a caller may use the path only with
    // the outcome Found.
    QCOMPARE(choice.path,
             found.isEmpty() ? QString() : QDir(folder->path()).absoluteFilePath(found));
    // Compares order and number as well, so a candidate tested twice, or one tested after the
    // search had its answer, would fail.
    QCOMPARE(seen, tested);
}

void TestSpeciesFolder::seesFilesAddedSinceTheLastStep()
{
    createFiles({"a.json", "c.json"});
    // Accepts whatever it is asked about, so each step stops at the very next candidate.
    const auto all = [](const QString&) { return true; };
    const QString from = folder->filePath(QStringLiteral("a.json"));
    QCOMPARE(QFileInfo(SpeciesFolder::choose(from, 1, all).path).fileName(),
             QStringLiteral("c.json"));
    createFiles({"b.json"});
    // The same call as before now gives b.json, which sorts between the two. The folder must be
    // listed anew at each step; a list kept from the first call would give c.json again.
    QCOMPARE(QFileInfo(SpeciesFolder::choose(from, 1, all).path).fileName(),
             QStringLiteral("b.json"));
}

QTEST_GUILESS_MAIN(TestSpeciesFolder)
#include "tst_speciesfolder.moc"

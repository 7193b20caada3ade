#include "species/jsonfilewriter.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testfiles.h"
#include "tests/support/unprivilegedchild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>
#include <utility>

namespace {

// A document of about the given size, with nesting and text beyond ASCII.
QJsonDocument document(int paddingBytes)
{
    QJsonObject record{{"Title", QStringLiteral("CH<sub>4</sub> µ-TPES, \U0001D70E")},
                       {"E", QJsonArray{9.5, 10.25}},
                       {"Padding", QString(paddingBytes, QLatin1Char('x'))}};
    return QJsonDocument(QJsonObject{{"Type", "Spectrum v1"}, {"Dataset1", record}});
}

// The permission bits of a file, followed through links.
mode_t permissionBits(const QString& path)
{
    struct stat status;
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

bool setPermissionBits(const QString& path, mode_t bits)
{
    return chmod(QFile::encodeName(path).constData(), bits) == 0;
}

// The folder in which nobody may not make a file: root's, read and search
// only.
bool lock(const QString& folder)
{
    return setPermissionBits(folder, 0555);
}

const QString noChild = QStringLiteral("No user but root to test with: %1");

// Writes the document as nobody and returns the writer's failure as the
// child's exit code, or 99 when its result and its failure disagree.
int writeAsNobody(const QString& path, const QJsonDocument& document,
                  const JsonFileWriter::Progress& progress, QString* problem)
{
    return UnprivilegedChild::run(
        [&] {
            auto failure = JsonFileWriter::NoFailure;
            const bool written = JsonFileWriter::write(path, document, QJsonDocument::Indented,
                                                       nullptr, &failure, progress);
            return written == (failure == JsonFileWriter::NoFailure) ? int(failure) : 99;
        },
        problem);
}

} // namespace

class TestJsonFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesTheDocument_data();
    void writesTheDocument();
    void writesTheWritersOwnText_data();
    void writesTheWritersOwnText();
    void replacesAnExistingFile();
    void progressIsAskedPerMember();
    void cancelKeepsTheOldFile_data();
    void cancelKeepsTheOldFile();
    void refusesAPathItCannotWrite_data();
    void refusesAPathItCannotWrite();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void keepsPermissionsAndLinks_data();
    void keepsPermissionsAndLinks();
    void lockedFolderIsWrittenInPlace_data();
    void lockedFolderIsWrittenInPlace();
    void fullDiskInPlaceIsAFailure();

private:
    std::unique_ptr<QTemporaryDir> folder;
};

void TestJsonFileWriter::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestJsonFileWriter::cleanup()
{
    folder.reset();
}

void TestJsonFileWriter::writesTheDocument_data()
{
    QTest::addColumn<QJsonDocument::JsonFormat>("format");
    QTest::addColumn<int>("paddingBytes");

    QTest::addRow("indented") << QJsonDocument::Indented << 10;
    QTest::addRow("compact") << QJsonDocument::Compact << 10;
    // Beyond the file device's write buffer.
    QTest::addRow("indented, large") << QJsonDocument::Indented << 300000;
}

void TestJsonFileWriter::writesTheWritersOwnText_data()
{
    QTest::addColumn<QJsonDocument>("document");

    const QJsonObject nested{{"Empty", QJsonObject()},
                             {"List", QJsonArray{1.5, QJsonObject{{"In", "list"}}, QJsonArray()}},
                             {"Text", QStringLiteral("\"quoted\"\n\t\u00e9")}};
    QTest::addRow("empty object") << QJsonDocument(QJsonObject());
    QTest::addRow("one member") << QJsonDocument(QJsonObject{{"Type", "Database v1"}});
    QTest::addRow("nested members")
        << QJsonDocument(QJsonObject{{"Entry1", nested}, {"Entry10", nested}, {"Number", 2}});
    QTest::addRow("array at the top") << QJsonDocument(QJsonArray{nested, 3});
    QTest::addRow("empty array") << QJsonDocument(QJsonArray());
}

// Written a piece at a time, the file holds exactly the text the toolkit
// makes of the whole document.
void TestJsonFileWriter::writesTheWritersOwnText()
{
    QFETCH(QJsonDocument, document);

    const QString path = folder->filePath(QStringLiteral("document.json"));
    for (const QJsonDocument::JsonFormat format :
         {QJsonDocument::Indented, QJsonDocument::Compact}) {
        QVERIFY(JsonFileWriter::write(path, document, format));
        QCOMPARE(TestFiles::read(path), document.toJson(format));
    }
}

void TestJsonFileWriter::writesTheDocument()
{
    QFETCH(QJsonDocument::JsonFormat, format);
    QFETCH(int, paddingBytes);

    const QString path = folder->filePath(QStringLiteral("CH4.json"));
    QString errorText;
    auto failure = JsonFileWriter::WriteFailure;
    QVERIFY(JsonFileWriter::write(path, document(paddingBytes), format, &errorText, &failure));
    QVERIFY(errorText.isEmpty());
    QCOMPARE(failure, JsonFileWriter::NoFailure);

    const QByteArray written = TestFiles::read(path);
    QCOMPARE(written, document(paddingBytes).toJson(format));
    QCOMPARE(QJsonDocument::fromJson(written), document(paddingBytes));
    QCOMPARE(TestFiles::entries(folder->path()), QStringList{"CH4.json"});
}

void TestJsonFileWriter::replacesAnExistingFile()
{
    const QString path = folder->filePath(QStringLiteral("CH4.json"));
    QVERIFY(TestFiles::write(path, QByteArray(5000, 'o')));

    QVERIFY(JsonFileWriter::write(path, document(10), QJsonDocument::Indented));
    QCOMPARE(TestFiles::read(path), document(10).toJson(QJsonDocument::Indented));
    QCOMPARE(TestFiles::entries(folder->path()), QStringList{"CH4.json"});
}

void TestJsonFileWriter::progressIsAskedPerMember()
{
    const QString path = folder->filePath(QStringLiteral("CH4.json"));
    QList<std::pair<qsizetype, qsizetype>> asked;
    QVERIFY(JsonFileWriter::write(path, document(10), QJsonDocument::Indented, nullptr, nullptr,
                                  [&asked](qsizetype done, qsizetype total) {
                                      asked.append({done, total});
                                      return true;
                                  }));
    const QList<std::pair<qsizetype, qsizetype>> expected{{0, 2}, {1, 2}};
    QCOMPARE(asked, expected);
    QCOMPARE(TestFiles::read(path), document(10).toJson(QJsonDocument::Indented));
}

void TestJsonFileWriter::cancelKeepsTheOldFile_data()
{
    QTest::addColumn<qsizetype>("cancelAt");

    QTest::addRow("before the first member") << qsizetype(0);
    QTest::addRow("after the first member") << qsizetype(1);
}

void TestJsonFileWriter::cancelKeepsTheOldFile()
{
    QFETCH(qsizetype, cancelAt);

    const QString path = folder->filePath(QStringLiteral("CH4.json"));
    QVERIFY(TestFiles::write(path, "old"));
    QString errorText;
    auto failure = JsonFileWriter::NoFailure;
    QVERIFY(
        !JsonFileWriter::write(path, document(10), QJsonDocument::Indented, &errorText, &failure,
                               [cancelAt](qsizetype done, qsizetype) { return done < cancelAt; }));
    QCOMPARE(failure, JsonFileWriter::Cancelled);
    QCOMPARE(errorText, QStringLiteral("Cannot write %1: cancelled").arg(path));
    QCOMPARE(TestFiles::read(path), "old");
    QCOMPARE(TestFiles::entries(folder->path()), QStringList{"CH4.json"});
}

void TestJsonFileWriter::refusesAPathItCannotWrite_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("reason");

    // Root may write anywhere, so these are the failures a test can force.
    QTest::addRow("parent is a regular file") << "file.txt/CH4.json"
                                              << "Not a directory";
    QTest::addRow("target is a folder") << "folder"
                                        << "Filename refers to a directory";
    QTest::addRow("parent is missing") << "missing/CH4.json"
                                       << "No such file or directory";
}

void TestJsonFileWriter::refusesAPathItCannotWrite()
{
    QFETCH(QString, relativePath);
    QFETCH(QString, reason);

    QVERIFY(TestFiles::write(folder->filePath(QStringLiteral("file.txt")), "text"));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("folder")));
    const QString path = folder->filePath(relativePath);

    QString errorText;
    auto failure = JsonFileWriter::NoFailure;
    QVERIFY(
        !JsonFileWriter::write(path, document(10), QJsonDocument::Indented, &errorText, &failure));
    QCOMPARE(errorText, QStringLiteral("Cannot write %1: %2").arg(path, reason));
    QCOMPARE(failure, JsonFileWriter::OpenFailure);
    QCOMPARE(TestFiles::entries(folder->path()), QStringList({"file.txt", "folder"}));
    QCOMPARE(TestFiles::read(folder->filePath(QStringLiteral("file.txt"))), "text");
    QVERIFY(TestFiles::entries(folder->filePath(QStringLiteral("folder"))).isEmpty());
}

void TestJsonFileWriter::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("fillerBytes");
    QTest::addColumn<int>("paddingBytes");

    QTest::addRow("larger than the disk") << 0 << 200 * 1024;
    // A buffered write would take this document whole and lose its tail when
    // the buffer is flushed, and the old file would still be replaced.
    QTest::addRow("within the write buffer, beyond the free space") << 14 * 4096 << 10 * 1024;
}

void TestJsonFileWriter::fullDiskKeepsTheOldFile()
{
    QFETCH(int, fillerBytes);
    QFETCH(int, paddingBytes);

    const SmallDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(disk.problem())));

    const QString path = QDir(disk.path()).filePath(QStringLiteral("CH4.json"));
    const QByteArray old = document(10).toJson(QJsonDocument::Indented);
    QVERIFY(TestFiles::write(path, old));
    if (fillerBytes > 0)
        QVERIFY(TestFiles::write(QDir(disk.path()).filePath(QStringLiteral("filler")),
                                 QByteArray(fillerBytes, 'f')));
    const QStringList before = TestFiles::entries(disk.path());

    QString errorText;
    auto failure = JsonFileWriter::NoFailure;
    QVERIFY(!JsonFileWriter::write(path, document(paddingBytes), QJsonDocument::Indented,
                                   &errorText, &failure));
    QCOMPARE(errorText, QStringLiteral("Cannot write %1: No space left on device").arg(path));
    QCOMPARE(failure, JsonFileWriter::WriteFailure);
    QCOMPARE(TestFiles::read(path), old);
    QCOMPARE(TestFiles::entries(disk.path()), before);
}

void TestJsonFileWriter::keepsPermissionsAndLinks_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<int>("bits");

    QTest::addRow("file, 0640") << false << 0640;
    QTest::addRow("link to a file in another folder, 0604") << true << 0604;
}

// The file is replaced, but keeps its permissions, and a link stays a link
// to the file that now holds the document.
void TestJsonFileWriter::keepsPermissionsAndLinks()
{
    QFETCH(bool, throughLink);
    QFETCH(int, bits);

    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("data")));
    const QString target = folder->filePath(QStringLiteral("data/CH4.json"));
    QVERIFY(TestFiles::write(target, "old"));
    QVERIFY(setPermissionBits(target, mode_t(bits)));
    const QString link = folder->filePath(QStringLiteral("CH4.json"));
    if (throughLink)
        QVERIFY(QFile::link(QStringLiteral("data/CH4.json"), link));
    const QString path = throughLink ? link : target;

    QVERIFY(JsonFileWriter::write(path, document(10), QJsonDocument::Indented));
    QCOMPARE(TestFiles::read(target), document(10).toJson(QJsonDocument::Indented));
    QCOMPARE(permissionBits(target), mode_t(bits));
    QCOMPARE(QFileInfo(link).isSymLink(), throughLink);
    if (throughLink)
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(TestFiles::entries(folder->filePath(QStringLiteral("data"))), QStringList{"CH4.json"});
}

void TestJsonFileWriter::lockedFolderIsWrittenInPlace_data()
{
    QTest::addColumn<QString>("oldFile");
    QTest::addColumn<qsizetype>("cancelAt");
    QTest::addColumn<int>("failure");

    QTest::addRow("own file") << "own" << qsizetype(-1) << int(JsonFileWriter::NoFailure);
    // Written in place, the old text is gone from the start: stopping would
    // leave only part of the new one.
    QTest::addRow("own file, cancelled after the first member")
        << "own" << qsizetype(1) << int(JsonFileWriter::NoFailure);
    QTest::addRow("another user's file")
        << "other" << qsizetype(-1) << int(JsonFileWriter::OpenFailure);
    QTest::addRow("no file") << "none" << qsizetype(-1) << int(JsonFileWriter::OpenFailure);
}

// A user who may write the file but not its folder, where no temporary file
// can be made: the file is written in place, with its permissions; what the
// user may not write stays as it was.
void TestJsonFileWriter::lockedFolderIsWrittenInPlace()
{
    QFETCH(QString, oldFile);
    QFETCH(qsizetype, cancelAt);
    QFETCH(int, failure);

    if (!UnprivilegedChild::problem().isEmpty())
        QSKIP(qPrintable(noChild.arg(UnprivilegedChild::problem())));
    QVERIFY(setPermissionBits(folder->path(), 0755));
    const QString locked = folder->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    const QString path = QDir(locked).filePath(QStringLiteral("CH4.json"));
    // Longer than the new text, which must not keep its tail.
    const QByteArray old(5000, 'o');
    if (oldFile != "none") {
        QVERIFY(TestFiles::write(path, old));
        QVERIFY(setPermissionBits(path, 0640));
    }
    if (oldFile == "own")
        QVERIFY(UnprivilegedChild::give(path));
    QVERIFY(lock(locked));

    JsonFileWriter::Progress progress;
    if (cancelAt >= 0)
        progress = [cancelAt](qsizetype done, qsizetype) { return done < cancelAt; };
    QString problem;
    const int result = writeAsNobody(path, document(10), progress, &problem);
    if (result < 0)
        QSKIP(qPrintable(noChild.arg(problem)));

    QCOMPARE(result, failure);
    if (oldFile == "none") {
        QVERIFY(TestFiles::entries(locked).isEmpty());
        return;
    }
    QCOMPARE(TestFiles::read(path), failure == JsonFileWriter::NoFailure
                                        ? document(10).toJson(QJsonDocument::Indented)
                                        : old);
    QCOMPARE(permissionBits(path), mode_t(0640));
    QCOMPARE(TestFiles::entries(locked), QStringList{"CH4.json"});
}

// Written in place, a full disk costs the old file; the write must still
// fail rather than leave a short file that looks saved.
void TestJsonFileWriter::fullDiskInPlaceIsAFailure()
{
    if (!UnprivilegedChild::problem().isEmpty())
        QSKIP(qPrintable(noChild.arg(UnprivilegedChild::problem())));
    const SmallDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(disk.problem())));
    const QString locked = QDir(disk.path()).filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    const QString path = QDir(locked).filePath(QStringLiteral("CH4.json"));
    QVERIFY(TestFiles::write(path, document(10).toJson(QJsonDocument::Indented)));
    QVERIFY(UnprivilegedChild::give(path));
    QVERIFY(lock(locked));

    QString problem;
    const int result = writeAsNobody(path, document(200 * 1024), {}, &problem);
    if (result < 0)
        QSKIP(qPrintable(noChild.arg(problem)));
    QCOMPARE(result, int(JsonFileWriter::WriteFailure));
    QCOMPARE(TestFiles::entries(locked), QStringList{"CH4.json"});
}

QTEST_GUILESS_MAIN(TestJsonFileWriter)
#include "tst_jsonfilewriter.moc"

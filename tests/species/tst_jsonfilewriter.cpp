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

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace {

// A document of about the given size, with nesting and text beyond ASCII.
QJsonDocument document(int paddingBytes)
{
    // QJsonObject keeps its keys sorted, so Dataset1, which holds the padding, comes before Type.
    // The tests rely on exactly two members at the top: progress counts against 2, and a cancel at
    // 1 falls between them. The last letter of the title lies beyond U+FFFF, so it takes two
    // QChars and four bytes of UTF-8.
    QJsonObject record{{"Title", QStringLiteral("CH<sub>4</sub> µ-TPES, \U0001D70E")},
                       {"E", QJsonArray{9.5, 10.25}},
                       {"Padding", QString(paddingBytes, QLatin1Char('x'))}};
    return QJsonDocument(QJsonObject{{"Type", "Spectrum v1"}, {"Dataset1", record}});
}

// What the system holds about a file, followed through links; all zero when
// there is none.
struct stat fileStatus(const QString& path)
{
    struct stat status = {};
    // A failed stat() leaves the contents of the structure open, so it is cleared again before it
    // is returned.
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        status = {};
    return status;
}

// The permission bits of a file, followed through links.
mode_t permissionBits(const QString& path)
{
    // The mask keeps the set-ID and sticky bits along with the nine rwx bits and drops the file
    // type: a regular file with st_mode 0100640 gives 0640.
    return fileStatus(path).st_mode & 07777;
}

bool setPermissionBits(const QString& path, mode_t bits)
{
    return chmod(QFile::encodeName(path).constData(), bits) == 0;
}

// The folder in which nobody may not make a file: root's, read and search
// only.
bool lock(const QString& folder)
{
    // 0555 takes the write bit from the owner too, but root gets past it, so the lock holds for a
    // writer run through writeAsNobody() and not for one run by the test itself.
    return setPermissionBits(folder, 0555);
}

const QString noChild = QStringLiteral("No user but root to test with: %1");

// Writes the document as nobody, a member of the groups given, and returns
// the writer's failure as the child's exit code, or 99 when its result and
// its failure disagree.
int writeAsNobody(const QString& path, const QJsonDocument& document,
                  const JsonFileWriter::Progress& progress, QString* problem,
                  const QList<gid_t>& groups = {})
{
    // Callers take a negative result to mean that the child could not be used, and skip with the
    // problem text. They must test for it before they compare the result with a JsonFileWriter
    // failure.
    return UnprivilegedChild::run(
        [&] {
            // Starting from NoFailure catches a writer that returns false without setting a
            // failure: false is then compared with true, and 99 comes back. A true result with a
            // failure set gives 99 as well.
            auto failure = JsonFileWriter::NoFailure;
            const bool written = JsonFileWriter::write(path, document, QJsonDocument::Indented,
                                                       nullptr, &failure, progress);
            return written == (failure == JsonFileWriter::NoFailure) ? int(failure) : 99;
        },
        problem, groups);
}

// The names in a folder that a backup of the file would have.
QStringList backups(const QString& folder, const QString& fileName)
{
    // The name becomes part of a wildcard pattern, so characters such as * or [ in it would not
    // stand for themselves.
    return QDir(folder).entryList({fileName + QStringLiteral(".backup-*")},
                                  QDir::Files | QDir::Hidden);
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
    void writesATextMadeInPieces();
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
    void fullDiskInPlaceKeepsTheOldFile();
    void keepsTheSharedGroup_data();
    void keepsTheSharedGroup();
    void otherNamesShareTheNewText_data();
    void otherNamesShareTheNewText();
    void failureInPlaceKeepsTheOldText_data();
    void failureInPlaceKeepsTheOldText();

private:
    // Makes the temporary folder, where a backup may go, one that every user
    // may write and this test sees, until cleanup(); returns its path.
    QString useTemporaryFolder(const QString& path);

    std::unique_ptr<QTemporaryDir> folder;
    // Null when TMPDIR was not set, which cleanup() tells apart from a value that is set but
    // empty.
    QByteArray originalTemporaryFolder;
};

void TestJsonFileWriter::init()
{
    originalTemporaryFolder = qgetenv("TMPDIR");
    // QTemporaryDir gives access to its owner alone, so tests that run a child as nobody must
    // widen the folder to 0755 first.
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

void TestJsonFileWriter::cleanup()
{
    // TMPDIR may point into the folder deleted below. Left like that, the next init() would try to
    // make its folder inside one that no longer exists.
    if (originalTemporaryFolder.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", originalTemporaryFolder);
    folder.reset();
}

QString TestJsonFileWriter::useTemporaryFolder(const QString& path)
{
    // The mode is set by a separate call because mkpath() makes folders under the umask. In 01777
    // the sticky bit keeps users from deleting each other's files.
    if (!QDir().mkpath(path) || !setPermissionBits(path, 01777))
        return QString();
    qputenv("TMPDIR", QFile::encodeName(path));
    // QDir::tempPath() reads TMPDIR anew, so this confirms that the new folder is in force. On a
    // mismatch the null string makes the caller's QVERIFY fail.
    return QDir::tempPath() == path ? path : QString();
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
    const QString nul(QChar(0));
    QTest::addRow("keys holding NUL")
        << QJsonDocument(QJsonObject{{nul, 1},
                                     {"Dataset1" + nul, QJsonObject{{"Title" + nul, "a" + nul}}},
                                     {"Species", QJsonObject{{nul + "SMILES", "C"}, {"", nul}}}});
    QTest::addRow("array at the top") << QJsonDocument(QJsonArray{nested, 3});
    QTest::addRow("empty array") << QJsonDocument(QJsonArray());
}

// Written a piece at a time, the file holds exactly the text the toolkit
// makes of the whole document, which reads back as the document.
void TestJsonFileWriter::writesTheWritersOwnText()
{
    QFETCH(QJsonDocument, document);

    const QString path = folder->filePath(QStringLiteral("document.json"));
    // Both rounds use one path: the second replaces the indented text with the compact one, which
    // is shorter, so a tail left from the first round would break the comparison.
    for (const QJsonDocument::JsonFormat format :
         {QJsonDocument::Indented, QJsonDocument::Compact}) {
        QVERIFY(JsonFileWriter::write(path, document, format));
        const QByteArray written = TestFiles::read(path);
        QCOMPARE(written, document.toJson(format));
        QCOMPARE(QJsonDocument::fromJson(written), document);
    }
}

void TestJsonFileWriter::writesTheDocument()
{
    QFETCH(QJsonDocument::JsonFormat, format);
    QFETCH(int, paddingBytes);

    const QString path = folder->filePath(QStringLiteral("CH4.json"));
    QString errorText;
    // Starts with a wrong value, so that NoFailure below proves that write() sets it on success
    // too.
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
    // Far longer than the new text of some 200 bytes, so a file overwritten without being cut
    // would not compare equal.
    QVERIFY(TestFiles::write(path, QByteArray(5000, 'o')));

    QVERIFY(JsonFileWriter::write(path, document(10), QJsonDocument::Indented));
    QCOMPARE(TestFiles::read(path), document(10).toJson(QJsonDocument::Indented));
    QCOMPARE(TestFiles::entries(folder->path()), QStringList{"CH4.json"});
}

// A text that the caller makes piece by piece goes the same safe way as a
// document: the old file stays until the whole text is on the disk.
void TestJsonFileWriter::writesATextMadeInPieces()
{
    const QString path = folder->filePath(QStringLiteral("CH4.json"));
    QVERIFY(TestFiles::write(path, "old"));
    // Beyond the file device's write buffer.
    const QByteArray padding(300000, 'x');
    const auto text = [&padding](bool stopHalfway) {
        return [&padding, stopHalfway](const JsonFileWriter::Sink& sink) {
            return sink("{\"Padding\": \"") && sink(padding) && !stopHalfway && sink("\"}\n");
        };
    };

    QString errorText;
    auto failure = JsonFileWriter::NoFailure;
    QVERIFY(!JsonFileWriter::writeText(path, text(true), &errorText, &failure));
    QCOMPARE(failure, JsonFileWriter::WriteFailure);
    QVERIFY(errorText.startsWith(QStringLiteral("Cannot write %1: ").arg(path)));
    QCOMPARE(TestFiles::read(path), "old");
    QCOMPARE(TestFiles::entries(folder->path()), QStringList{"CH4.json"});

    QVERIFY(JsonFileWriter::writeText(path, text(false), &errorText, &failure));
    QCOMPARE(failure, JsonFileWriter::NoFailure);
    QCOMPARE(TestFiles::read(path), "{\"Padding\": \"" + padding + "\"}\n");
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
    // The writer asks before each member at the top, with the number already done: 0 of 2 before
    // Dataset1, 1 of 2 before Type. There is no call for 2 of 2, and the members inside Dataset1
    // do not count.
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
    // The callback lets the write go on while done is below cancelAt. With 0 the first question, 0
    // < 0, already stops it; with 1 the first passes, 0 < 1, and the second, 1 < 1, stops it
    // between Dataset1 and Type.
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
    // Compared word for word with the message of the system or the toolkit, so the rows hold for
    // untranslated English messages.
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
    // Also shows that a missing parent folder is not created.
    QCOMPARE(TestFiles::entries(folder->path()), QStringList({"file.txt", "folder"}));
    QCOMPARE(TestFiles::read(folder->filePath(QStringLiteral("file.txt"))), "text");
    QVERIFY(TestFiles::entries(folder->filePath(QStringLiteral("folder"))).isEmpty());
}

void TestJsonFileWriter::fullDiskKeepsTheOldFile_data()
{
    // The sizes are chosen against a disk of 64 KiB. In the first row 204800 bytes of padding
    // alone exceed its 65536. In the second the filler takes 57344, which leaves at most 8192 for
    // a document of more than 10240.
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
    QTest::addColumn<bool>("nobodys");

    // Under the common umask of 022 a new file would get 0644, so 0640 here and 0604 below have to
    // be carried over from the old file to the replacement.
    QTest::addRow("file, 0640") << false << 0640 << false;
    QTest::addRow("link to a file in another folder, 0604") << true << 0604 << false;
    // Root may give the replacement back to the owner.
    QTest::addRow("nobody's file, 0664") << false << 0664 << true;
}

// The file is replaced, but keeps its permissions, owner and group, and a
// link stays a link to the file that now holds the document.
void TestJsonFileWriter::keepsPermissionsAndLinks()
{
    QFETCH(bool, throughLink);
    QFETCH(int, bits);
    QFETCH(bool, nobodys);

    if (nobodys && !UnprivilegedChild::problem().isEmpty())
        QSKIP(qPrintable(noChild.arg(UnprivilegedChild::problem())));
    QVERIFY(QDir(folder->path()).mkdir(QStringLiteral("data")));
    const QString target = folder->filePath(QStringLiteral("data/CH4.json"));
    QVERIFY(TestFiles::write(target, "old"));
    QVERIFY(setPermissionBits(target, mode_t(bits)));
    if (nobodys)
        QVERIFY(UnprivilegedChild::give(target));
    const struct stat before = fileStatus(target);
    const QString link = folder->filePath(QStringLiteral("CH4.json"));
    // The link holds a relative path, which counts from the folder the link lies in, not from the
    // current one.
    if (throughLink)
        QVERIFY(QFile::link(QStringLiteral("data/CH4.json"), link));
    const QString path = throughLink ? link : target;

    QVERIFY(JsonFileWriter::write(path, document(10), QJsonDocument::Indented));
    QCOMPARE(TestFiles::read(target), document(10).toJson(QJsonDocument::Indented));
    const struct stat after = fileStatus(target);
    QCOMPARE(after.st_mode & 07777, mode_t(bits));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    // The replacement exists before the old file goes, so the two cannot share an inode number; an
    // equal number would mean that the file was written in place.
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(QFileInfo(link).isSymLink(), throughLink);
    if (throughLink)
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    QCOMPARE(TestFiles::entries(folder->filePath(QStringLiteral("data"))), QStringList{"CH4.json"});
}

void TestJsonFileWriter::lockedFolderIsWrittenInPlace_data()
{
    QTest::addColumn<QString>("oldFile");
    // At -1 no callback is set; otherwise it refuses once this many members are done.
    QTest::addColumn<qsizetype>("cancelAt");
    QTest::addColumn<int>("failure");

    QTest::addRow("own file") << "own" << qsizetype(-1) << int(JsonFileWriter::NoFailure);
    // The backup of the old text is put back.
    QTest::addRow("own file, cancelled after the first member")
        << "own" << qsizetype(1) << int(JsonFileWriter::Cancelled);
    // The file belongs to root and has mode 0640, which gives other users no access at all.
    QTest::addRow("another user's file")
        << "other" << qsizetype(-1) << int(JsonFileWriter::OpenFailure);
    QTest::addRow("no file") << "none" << qsizetype(-1) << int(JsonFileWriter::OpenFailure);
}

// A user who may write the file but not its folder, where no temporary file
// can be made: the file is written in place, with its permissions, its backup
// in the temporary folder; what the user may not write stays as it was.
void TestJsonFileWriter::lockedFolderIsWrittenInPlace()
{
    QFETCH(QString, oldFile);
    QFETCH(qsizetype, cancelAt);
    QFETCH(int, failure);

    if (!UnprivilegedChild::problem().isEmpty())
        QSKIP(qPrintable(noChild.arg(UnprivilegedChild::problem())));
    // Nobody must be able to pass through this folder to reach the file and the temporary folder
    // inside it.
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
    const QString temporary = useTemporaryFolder(folder->filePath(QStringLiteral("tmp")));
    QVERIFY(!temporary.isEmpty());

    JsonFileWriter::Progress progress;
    if (cancelAt >= 0)
        progress = [cancelAt](qsizetype done, qsizetype) { return done < cancelAt; };
    QString problem;
    const int result = writeAsNobody(path, document(10), progress, &problem);
    if (result < 0)
        QSKIP(qPrintable(noChild.arg(problem)));

    QCOMPARE(result, failure);
    // The backup must be gone in every row, whether the write went through, was cancelled or could
    // not start.
    QVERIFY(TestFiles::entries(temporary).isEmpty());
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

// Written in place, on a full disk, the write fails and the old text is put
// back from its backup in the temporary folder.
void TestJsonFileWriter::fullDiskInPlaceKeepsTheOldFile()
{
    if (!UnprivilegedChild::problem().isEmpty())
        QSKIP(qPrintable(noChild.arg(UnprivilegedChild::problem())));
    const SmallDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(disk.problem())));
    // The document lies on the small disk but the temporary folder below does not, so the backup
    // has room even though the new text has none.
    const QString locked = QDir(disk.path()).filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    const QString path = QDir(locked).filePath(QStringLiteral("CH4.json"));
    const QByteArray old = document(10).toJson(QJsonDocument::Indented);
    QVERIFY(TestFiles::write(path, old));
    QVERIFY(UnprivilegedChild::give(path));
    QVERIFY(lock(locked));
    QVERIFY(setPermissionBits(folder->path(), 0755));
    const QString temporary = useTemporaryFolder(folder->filePath(QStringLiteral("tmp")));
    QVERIFY(!temporary.isEmpty());

    QString problem;
    // 204800 bytes of padding cannot fit on the disk. Nobody owns the file, so opening it succeeds
    // and the failure comes from the write.
    const int result = writeAsNobody(path, document(200 * 1024), {}, &problem);
    if (result < 0)
        QSKIP(qPrintable(noChild.arg(problem)));
    QCOMPARE(result, int(JsonFileWriter::WriteFailure));
    QCOMPARE(TestFiles::read(path), old);
    QCOMPARE(TestFiles::entries(locked), QStringList{"CH4.json"});
    QVERIFY(TestFiles::entries(temporary).isEmpty());
}

void TestJsonFileWriter::keepsTheSharedGroup_data()
{
    QTest::addColumn<bool>("nobodys");

    // Nobody may not give a file to root: it is written in place.
    QTest::addRow("another member's file") << false;
    // Nobody may give the replacement to a group of its own.
    QTest::addRow("own file") << true;
}

// A file in a folder shared by a group, saved by another member of the
// group, keeps its owner, its group and its mode, so the group may still
// write it.
void TestJsonFileWriter::keepsTheSharedGroup()
{
    QFETCH(bool, nobodys);

    if (!UnprivilegedChild::problem().isEmpty())
        QSKIP(qPrintable(noChild.arg(UnprivilegedChild::problem())));
    // getgrnam() returns a pointer to static storage that a later lookup may overwrite, so the
    // group number is copied out at once.
    const struct group* users = getgrnam("users");
    if (!users)
        QSKIP("No group users to share a folder with");
    const gid_t shared = users->gr_gid;
    // 65534 has to be the user the child runs as, or the second row would not test a file of the
    // writer's own.
    const uid_t owner = nobodys ? 65534 : 0;

    QVERIFY(setPermissionBits(folder->path(), 0755));
    const QString sharedFolder = folder->filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(sharedFolder));
    QCOMPARE(chown(QFile::encodeName(sharedFolder).constData(), 0, shared), 0);
    // 0775 lets members of the group make files here, so the folder itself does not stand in the
    // way of a replacement in either row. It has no set-group-ID bit, so a new file takes the
    // group of the process that makes it and must be given the shared one.
    QVERIFY(setPermissionBits(sharedFolder, 0775));
    const QString path = QDir(sharedFolder).filePath(QStringLiteral("CH4.json"));
    QVERIFY(TestFiles::write(path, QByteArray(5000, 'o')));
    QCOMPARE(chown(QFile::encodeName(path).constData(), owner, shared), 0);
    QVERIFY(setPermissionBits(path, 0664));
    const ino_t inode = fileStatus(path).st_ino;
    const QString temporary = useTemporaryFolder(folder->filePath(QStringLiteral("tmp")));
    QVERIFY(!temporary.isEmpty());

    QString problem;
    // For root's file the membership is what grants access: an outsider would have 5 of 0775 on
    // the folder and 4 of 0664 on the file, and neither includes writing.
    const int result = writeAsNobody(path, document(10), {}, &problem, {shared});
    if (result < 0)
        QSKIP(qPrintable(noChild.arg(problem)));
    QCOMPARE(result, int(JsonFileWriter::NoFailure));
    QCOMPARE(TestFiles::read(path), document(10).toJson(QJsonDocument::Indented));
    const struct stat after = fileStatus(path);
    QCOMPARE(after.st_gid, shared);
    QCOMPARE(after.st_uid, owner);
    QCOMPARE(after.st_mode & 07777, mode_t(0664));
    QCOMPARE(after.st_ino == inode, !nobodys);
    // A backup may lie beside the file or in the temporary folder, so both are checked for
    // leftovers.
    QCOMPARE(TestFiles::entries(sharedFolder), QStringList{"CH4.json"});
    QVERIFY(TestFiles::entries(temporary).isEmpty());
}

void TestJsonFileWriter::otherNamesShareTheNewText_data()
{
    QTest::addColumn<QString>("otherName");
    QTest::addColumn<bool>("throughLink");

    // Replaced: the old file stays whole until the new one is.
    QTest::addRow("one name") << QString() << false;
    QTest::addRow("second name in the same folder") << "data/CH4 copy.json" << false;
    QTest::addRow("second name in another folder") << "other/CH4.json" << false;
    QTest::addRow("symbolic link to a file with a second name") << "other/CH4.json" << true;
}

// A file with more names than one (hard links) is written in place: every
// name shows the new text, all are still one file, with its permissions.
// While it is written a backup of the old text lies beside it.
void TestJsonFileWriter::otherNamesShareTheNewText()
{
    QFETCH(QString, otherName);
    QFETCH(bool, throughLink);

    const QDir top(folder->path());
    QVERIFY(top.mkdir(QStringLiteral("data")) && top.mkdir(QStringLiteral("other")));
    const QString target = top.filePath(QStringLiteral("data/CH4.json"));
    const QByteArray old(5000, 'o');
    QVERIFY(TestFiles::write(target, old));
    QVERIFY(setPermissionBits(target, 0640));
    const QString other = otherName.isEmpty() ? QString() : top.filePath(otherName);
    // A hard link needs both names on one file system, which holds here because both folders lie
    // under the same temporary one.
    if (!other.isEmpty())
        QCOMPARE(link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()),
                 0);
    const QString path = throughLink ? top.filePath(QStringLiteral("CH4.json")) : target;
    if (throughLink)
        QVERIFY(QFile::link(QStringLiteral("data/CH4.json"), path));
    const ino_t inode = fileStatus(target).st_ino;
    const QString temporary = useTemporaryFolder(top.filePath(QStringLiteral("tmp")));
    QVERIFY(!temporary.isEmpty());

    QByteArray textWhileWriting;
    // Stays 0 if the callback is not reached in the middle of the write, and the comparison with
    // the old inode then fails.
    ino_t inodeWhileWriting = 0;
    QByteArray backupWhileWriting;
    const auto progress = [&](qsizetype done, qsizetype) {
        if (done == 1) {
            textWhileWriting = TestFiles::read(target);
            inodeWhileWriting = fileStatus(target).st_ino;
            const QDir data(top.filePath(QStringLiteral("data")));
            const QStringList names = backups(data.path(), "CH4.json");
            // With no backup, or more than one, the text stays null, which the row with one name
            // expects and the others reject.
            if (names.size() == 1)
                backupWhileWriting = TestFiles::read(data.filePath(names.first()));
        }
        return true;
    };
    QVERIFY(JsonFileWriter::write(path, document(10), QJsonDocument::Indented, nullptr, nullptr,
                                  progress));

    const QByteArray written = document(10).toJson(QJsonDocument::Indented);
    QCOMPARE(TestFiles::read(target), written);
    QCOMPARE(permissionBits(target), mode_t(0640));
    // Holds for both ways of saving: at this point a replacement has not yet taken the place of
    // the old file, and writing in place keeps the inode throughout.
    QCOMPARE(inodeWhileWriting, inode);
    // With one name the old text can be read until the new file is complete, so no backup is
    // needed, and the inode changes at the very end.
    if (other.isEmpty()) {
        QCOMPARE(textWhileWriting, old);
        QVERIFY(backupWhileWriting.isNull());
        QVERIFY(fileStatus(target).st_ino != inode);
    } else {
        // The text seen in the middle of the write is not compared here, since how much of it has
        // reached the file depends on buffering; it is the backup that has to be whole.
        QCOMPARE(TestFiles::read(other), written);
        QCOMPARE(fileStatus(target).st_ino, inode);
        QCOMPARE(fileStatus(other).st_ino, inode);
        QCOMPARE(fileStatus(target).st_nlink, nlink_t(2));
        QCOMPARE(backupWhileWriting, old);
    }
    QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
    QVERIFY(backups(top.filePath(QStringLiteral("data")), "CH4.json").isEmpty());
    QVERIFY(TestFiles::entries(temporary).isEmpty());
}

void TestJsonFileWriter::failureInPlaceKeepsTheOldText_data()
{
    // Chosen against the 65536 bytes of the disk: 1000 bytes leave room for a backup, so the
    // failure comes later, while 40960 bytes held twice would take 81920, so the backup itself
    // fails.
    QTest::addColumn<int>("oldBytes");
    QTest::addColumn<int>("paddingBytes");
    QTest::addColumn<bool>("temporaryOnTheDisk");
    QTest::addColumn<qsizetype>("cancelAt");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("reason");

    // The old text is put back into the blocks it held.
    QTest::addRow("disk full while writing")
        << 1000 << 200 * 1024 << false << qsizetype(-1) << int(JsonFileWriter::WriteFailure)
        << "No space left on device";
    // Nothing is written without a whole backup, beside the file or in the
    // temporary folder.
    QTest::addRow("no room for a backup")
        << 40 * 1024 << 10 << true << qsizetype(-1) << int(JsonFileWriter::WriteFailure)
        << "no copy of the old file could be kept: No space left on device";
    QTest::addRow("cancelled after the first member")
        << 1000 << 10 << false << qsizetype(1) << int(JsonFileWriter::Cancelled) << "cancelled";
}

// A file with a second name written in place on a disk of 64 KiB: a failure
// or a cancel leaves the old text under both names and no backup behind.
void TestJsonFileWriter::failureInPlaceKeepsTheOldText()
{
    QFETCH(int, oldBytes);
    QFETCH(int, paddingBytes);
    QFETCH(bool, temporaryOnTheDisk);
    QFETCH(qsizetype, cancelAt);
    QFETCH(int, failure);
    QFETCH(QString, reason);

    const SmallDisk disk;
    if (!disk.problem().isEmpty())
        QSKIP(qPrintable(QStringLiteral("No full disk to test on: %1").arg(disk.problem())));
    const QDir top(disk.path());
    const QString path = top.filePath(QStringLiteral("CH4.json"));
    const QString other = top.filePath(QStringLiteral("CH4 copy.json"));
    const QByteArray old(oldBytes, 'o');
    QVERIFY(TestFiles::write(path, old));
    // The second name is what makes the writer work in place. No child is needed, as no permission
    // stands in the way.
    QCOMPARE(link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    const QString temporary = useTemporaryFolder(
        temporaryOnTheDisk ? top.filePath(QStringLiteral("tmp")) : folder->filePath("tmp"));
    QVERIFY(!temporary.isEmpty());
    // Listed once the second name and, in one row, the folder tmp exist, so that both belong to
    // the expected result.
    const QStringList before = TestFiles::entries(disk.path());

    JsonFileWriter::Progress progress;
    if (cancelAt >= 0)
        progress = [cancelAt](qsizetype done, qsizetype) { return done < cancelAt; };
    QString errorText;
    auto failed = JsonFileWriter::NoFailure;
    QVERIFY(!JsonFileWriter::write(path, document(paddingBytes), QJsonDocument::Indented,
                                   &errorText, &failed, progress));
    QCOMPARE(int(failed), failure);
    // A full disk and a failed backup are both a WriteFailure; the text is what tells them apart.
    QCOMPARE(errorText, QStringLiteral("Cannot write %1: %2").arg(path, reason));
    QCOMPARE(TestFiles::read(path), old);
    QCOMPARE(TestFiles::read(other), old);
    // The old text must go back into the same file: a backup renamed over one name would restore
    // the text there but part that name from the other.
    QCOMPARE(fileStatus(other).st_ino, fileStatus(path).st_ino);
    QCOMPARE(TestFiles::entries(disk.path()), before);
    QVERIFY(TestFiles::entries(temporary).isEmpty());
}

QTEST_GUILESS_MAIN(TestJsonFileWriter)
#include "tst_jsonfilewriter.moc"

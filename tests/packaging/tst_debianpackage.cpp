#include "tests/packaging/installedfiles.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// Joins both streams, since a tool may report its trouble on either one; when the run did not
// finish, out carries the reason.
QByteArray failure(const InstalledFiles::Run& run)
{
    return run.out + run.err;
}

// The package names of a Depends field, alternatives included.
QStringList packageNames(const QString& depends)
{
    QStringList names;
    // Commas separate dependencies and bars separate alternatives; the version in brackets is cut
    // off. "libc6 (>= 2.34), a | b" gives libc6, a and b.
    for (const QString& entry : depends.split(QLatin1Char(','), Qt::SkipEmptyParts))
        for (const QString& alternative : entry.split(QLatin1Char('|')))
            names.append(alternative.section(QLatin1Char('('), 0, 0).trimmed());
    return names;
}
} // namespace

// The .deb that `make package` writes, packed from the build tree into a
// folder of its own and unpacked with dpkg-deb: its files, and dependencies
// that a fresh system can meet from its own archive.
class TestDebianPackage : public QObject
{
    Q_OBJECT

private slots:
    // The package takes seconds to make, so it is made once; the tests only
    // read it.
    void initTestCase();
    void cleanupTestCase();

    void oneDebianPackage();
    void filesInPlace_data();
    void filesInPlace();
    void nothingElsePacked();
    void dependsOnTheQtRuntime_data();
    void dependsOnTheQtRuntime();
    void dependsOnlyOnDebianPackages();
    void dataFilesHoldNoBuildTreePath();
    void programsFindTheirLibrariesOnTheSystem_data();
    void programsFindTheirLibrariesOnTheSystem();

private:
    // Owns the temporary folder that holds the package and its unpacked files, so it must live
    // until the last test has run.
    std::unique_ptr<QTemporaryDir> workDir;
    QStringList packages;
    QString unpacked;
    QString depends;
};

// A failed check here returns at once, and Qt Test then skips the test functions, so they can rely
// on the members being filled.
void TestDebianPackage::initTestCase()
{
    workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(workDir->isValid());
    const InstalledFiles::Run pack =
        InstalledFiles::run(QStringLiteral(QUORVEL_CPACK),
                            {QStringLiteral("--config"),
                             InstalledFiles::buildDir() + QStringLiteral("/CPackConfig.cmake"),
                             QStringLiteral("-B"), workDir->path()});
    QVERIFY2(pack.finished && pack.exitCode == 0, failure(pack).constData());

    // The pattern leaves the version and architecture open; oneDebianPackage compares the whole
    // list with the exact name, which also catches a second match.
    packages =
        QDir(workDir->path()).entryList({QStringLiteral("quorvel-entry-edit_*.deb")}, QDir::Files);
    QVERIFY2(!packages.isEmpty(), "no package written");
    const QString package = workDir->filePath(packages.constFirst());

    unpacked = workDir->filePath(QStringLiteral("unpacked"));
    const InstalledFiles::Run extract =
        InstalledFiles::run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package, unpacked});
    QVERIFY2(extract.finished && extract.exitCode == 0, failure(extract).constData());

    // Asked for a single field, dpkg-deb prints its value without the field name, so the output
    // needs only trimming.
    const InstalledFiles::Run field = InstalledFiles::run(
        QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), package, QStringLiteral("Depends")});
    QVERIFY2(field.finished && field.exitCode == 0, failure(field).constData());
    depends = QString::fromUtf8(field.out).trimmed();
}

void TestDebianPackage::cleanupTestCase()
{
    // Destroying the QTemporaryDir removes the folder from disk, after which the stored paths lead
    // nowhere and are cleared too.
    workDir.reset();
    packages.clear();
    unpacked.clear();
    depends.clear();
}

void TestDebianPackage::oneDebianPackage()
{
    // The architecture comes from the machine running the test, so the expected name is not tied
    // to one processor type.
    const InstalledFiles::Run architecture =
        InstalledFiles::run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
    QVERIFY(architecture.finished && architecture.exitCode == 0);
    // Debian's own naming, which `apt install ./quorvel-entry-edit_*.deb` finds.
    QCOMPARE(packages, QStringList{QStringLiteral("quorvel-entry-edit_%1_%2.deb")
                                       .arg(QStringLiteral(QUORVEL_VERSION),
                                            QString::fromUtf8(architecture.out).trimmed())});
}

void TestDebianPackage::filesInPlace_data()
{
    InstalledFiles::addExpectedRows();
}

void TestDebianPackage::filesInPlace()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo info(unpacked + QStringLiteral("/usr/") + path);
    QVERIFY2(info.isFile(), qPrintable(path));
    // Compared both ways: a program must be executable and a data file must not be.
    QCOMPARE(info.isExecutable(), executable);
}

void TestDebianPackage::nothingElsePacked()
{
    QStringList expected;
    // The package is rooted at the file system's root, so the prefix is part of each path, as in
    // usr/bin/quorvel-entry-edit.
    for (const InstalledFiles::File& file : InstalledFiles::expected())
        expected.append(QStringLiteral("usr/") + file.path);
    QStringList packed;
    QDirIterator files(unpacked, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        packed.append(QDir(unpacked).relativeFilePath(files.next()));
    // Directory iteration has no fixed order, so both lists are sorted. Comparing them whole
    // reports missing files as well as extra ones.
    expected.sort();
    packed.sort();
    QCOMPARE(packed, expected);
}

void TestDebianPackage::dependsOnTheQtRuntime_data()
{
    QTest::addColumn<QString>("package");
    QTest::newRow("core") << "libqt6core6";
    QTest::newRow("gui") << "libqt6gui6";
    QTest::newRow("widgets") << "libqt6widgets6";
    QTest::newRow("network") << "libqt6network6";
    QTest::newRow("charts") << "libqt6charts6";
    // Loaded at run time, for the SVG tool-bar icons and the window icon.
    QTest::newRow("SVG icons") << "libqt6svg6";
    QTest::newRow("window icon") << "qt6-image-formats-plugins";
}

void TestDebianPackage::dependsOnTheQtRuntime()
{
    // The list is searched for the whole name: libqt6core6-dev would not count as libqt6core6. A
    // name given as an alternative does count.
    QFETCH(QString, package);
    QVERIFY2(packageNames(depends).contains(package), qPrintable(depends));
}

void TestDebianPackage::dependsOnlyOnDebianPackages()
{
    const QStringList names = packageNames(depends);
    // With no names the loop below would pass without having checked anything.
    QVERIFY(!names.isEmpty());
    for (const QString& name : names) {
        // A slash would mean a file path in place of a package name, and the project's own name
        // would mean a package outside Debian's archive.
        QVERIFY2(!name.contains(QLatin1Char('/')) && !name.contains(QStringLiteral("quorvel")),
                 qPrintable(depends));
        // Installed here, where the program was built and linked.
        const InstalledFiles::Run known =
            InstalledFiles::run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), name});
        QVERIFY2(known.finished && known.exitCode == 0, qPrintable(name));
    }
}

void TestDebianPackage::dataFilesHoldNoBuildTreePath()
{
    // Symbolic links are resolved, so the path searched for is the real location of the build
    // tree.
    const QByteArray buildDir = QDir(InstalledFiles::buildDir()).canonicalPath().toUtf8();
    for (const InstalledFiles::File& file : InstalledFiles::expected()) {
        if (file.executable)
            continue;
        const QByteArray bytes = TestFiles::read(unpacked + QStringLiteral("/usr/") + file.path);
        // Empty contents would pass the search below trivially, so a file must first prove to have
        // some.
        QVERIFY2(!bytes.isEmpty(), file.role);
        QVERIFY2(!bytes.contains(buildDir), file.role);
    }
}

void TestDebianPackage::programsFindTheirLibrariesOnTheSystem_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("editor") << "usr/bin/quorvel-entry-edit";
    QTest::newRow("compiler") << "usr/bin/quorvel-compile-database";
    QTest::newRow("converter") << "usr/bin/quorvel-convert";
}

void TestDebianPackage::programsFindTheirLibrariesOnTheSystem()
{
    QFETCH(QString, path);
    const InstalledFiles::Run libraries =
        InstalledFiles::run(QStringLiteral("ldd"), {unpacked + QLatin1Char('/') + path});
    QVERIFY2(libraries.finished && libraries.exitCode == 0, failure(libraries).constData());
    // ldd can exit with 0 although a library is missing, so its text is searched as well.
    QVERIFY2(!libraries.out.contains("not found"), libraries.out.constData());
    // The slash after the arrow demands that Qt Core was resolved to an absolute path.
    QVERIFY2(libraries.out.contains("libQt6Core.so.6 => /"), libraries.out.constData());
    QVERIFY2(!libraries.out.contains(QDir(InstalledFiles::buildDir()).canonicalPath().toUtf8()),
             libraries.out.constData());

    // Found by their names alone, with no run path into this machine's folders.
    const InstalledFiles::Run dynamic = InstalledFiles::run(
        QStringLiteral("readelf"), {QStringLiteral("-d"), unpacked + QLatin1Char('/') + path});
    QVERIFY2(dynamic.finished && dynamic.exitCode == 0, failure(dynamic).constData());
    // Shows that readelf really listed the dynamic section; without that, the absence of run paths
    // would prove nothing.
    QVERIFY2(dynamic.out.contains("(NEEDED)"), dynamic.out.constData());
    QVERIFY2(!dynamic.out.contains("(RPATH)") && !dynamic.out.contains("(RUNPATH)"),
             dynamic.out.constData());
    // A needed name with a slash is opened as a path, bypassing the loader's search, so each one
    // must be a bare name.
    for (const QByteArray& line : dynamic.out.split('\n'))
        if (line.contains("(NEEDED)"))
            QVERIFY2(!line.contains('/'), line.constData());
}

QTEST_GUILESS_MAIN(TestDebianPackage)
#include "tst_debianpackage.moc"

#include "tests/packaging/installedfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

namespace {
// The keys of a desktop entry's main group.
QMap<QString, QString> entryKeys(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty map; lookups then return empty strings, which fail the
    // comparisons made with them.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QMap<QString, QString> keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each group header switches the flag, so keys of a later group, such as a desktop action,
        // cannot replace those of the main one.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QStringLiteral("[Desktop Entry]");
        // The split is at the first equals sign, so a value may contain more of them. Lines
        // without one, or with nothing before it, are skipped. For a repeated key the last value
        // wins.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inEntry && equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

// The texts of the metainfo's elements that hold only text, by element name,
// in document order; empty when the file is not well-formed.
QMap<QString, QStringList> metainfoTexts(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList textElements{"name", "summary", "p", "li", "launchable", "image", "binary"};
    QMap<QString, QStringList> texts;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        // Elements are matched by name alone, at any depth: a name element nested inside another
        // element would join the application's own in the list.
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            textElements.contains(xml.name().toString()))
            texts[xml.name().toString()].append(xml.readElementText());
    }
    // readElementText raises an error when it meets a child element, so markup inside a listed
    // element also empties the whole result, not just that text.
    return xml.hasError() ? QMap<QString, QStringList>{} : texts;
}

QByteArray failure(const InstalledFiles::Run& run)
{
    return run.out + run.err;
}
} // namespace

// `cmake --install` into a folder of its own: the files where a desktop looks
// for them, and the desktop's own checks of the entry and the metainfo.
class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void filesInPlace_data();
    void filesInPlace();
    void pngIconIs128Pixels();
    void desktopEntryValidates();
    void desktopEntryKeys_data();
    void desktopEntryKeys();
    void desktopEntryIconIsInstalled();
    void metainfoValidates();
    void metainfoDescribesTheEditor();
    void manualPagesFormatCleanly_data();
    void manualPagesFormatCleanly();
    void installedProgramsTellTheirVersion_data();
    void installedProgramsTellTheirVersion();

private:
    QString installed(const QString& path) const { return prefix + QLatin1Char('/') + path; }
    // Turns a role from the shared list into a path in the current installation. An unknown role
    // gives an empty string, so the check that uses it fails on a file it cannot open.
    QString installedRole(const char* role) const;

    // Replaced for each test; prefix points into this folder and is valid only as long as it
    // exists.
    std::unique_ptr<QTemporaryDir> destDir;
    QString prefix;
};

QString TestInstall::installedRole(const char* role) const
{
    for (const InstalledFiles::File& file : InstalledFiles::expected())
        if (qstrcmp(file.role, role) == 0)
            return installed(file.path);
    return {};
}

void TestInstall::init()
{
    destDir = std::make_unique<QTemporaryDir>();
    QVERIFY(destDir->isValid());
    // DESTDIR is put in front of the install prefix /usr, so this path must join the same two
    // parts. With a folder /tmp/t, the editor lands in /tmp/t/usr/bin. The installation itself
    // still sees /usr as its prefix.
    prefix = destDir->path() + QStringLiteral("/usr");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), destDir->path());
    const InstalledFiles::Run install =
        InstalledFiles::run(QStringLiteral(QUORVEL_CMAKE),
                            {QStringLiteral("--install"), InstalledFiles::buildDir(),
                             QStringLiteral("--prefix"), QStringLiteral("/usr")},
                            environment);
    QVERIFY2(install.finished && install.exitCode == 0, failure(install).constData());
}

void TestInstall::cleanup()
{
    // Deletes the installed files from disk along with the object.
    destDir.reset();
    prefix.clear();
}

void TestInstall::filesInPlace_data()
{
    InstalledFiles::addExpectedRows();
}

void TestInstall::filesInPlace()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo info(installed(path));
    QVERIFY2(info.isFile(), qPrintable(path));
    QVERIFY(info.size() > 0);
    QCOMPARE(info.isExecutable(), executable);
}

void TestInstall::pngIconIs128Pixels()
{
    const QImage icon(installedRole("128 px icon"));
    // A file that is missing or cannot be decoded gives a null image, which is told apart here
    // from one of the wrong size.
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(128, 128));
}

void TestInstall::desktopEntryValidates()
{
    const InstalledFiles::Run check = InstalledFiles::run(QStringLiteral("desktop-file-validate"),
                                                          {installedRole("desktop entry")});
    // Checked first, because an unfinished run has its reason in out and no meaningful exit code.
    QVERIFY2(check.finished, check.out.constData());
    // It prints hints as well as errors, and exits with 0 after hints alone.
    QVERIFY2(check.exitCode == 0 && check.out.isEmpty() && check.err.isEmpty(),
             failure(check).constData());
}

void TestInstall::desktopEntryKeys_data()
{
    // Values are compared as whole strings, so the order of a list and its closing semicolon
    // count. A missing key reads as empty and fails, since no expected value is empty.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("type") << "Type"
                          << "Application";
    QTest::newRow("name") << "Name"
                          << "QUORVEL Entry Edit";
    QTest::newRow("one file from the file manager") << "Exec"
                                                    << "quorvel-entry-edit %f";
    QTest::newRow("species files") << "MimeType"
                                   << "application/json;";
    QTest::newRow("a scientific application") << "Categories"
                                              << "Qt;Science;Chemistry;Physics;";
    QTest::newRow("no terminal") << "Terminal"
                                 << "false";
}

void TestInstall::desktopEntryKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(entryKeys(installedRole("desktop entry")).value(key), value);
}

void TestInstall::desktopEntryIconIsInstalled()
{
    const QString icon = entryKeys(installedRole("desktop entry")).value("Icon");
    // Icon themes are searched by name without folder or extension, so the key must equal
    // quorvel-entry-edit, the base name of both icon files.
    QCOMPARE(icon, QFileInfo(installedRole("scalable icon")).completeBaseName());
    QCOMPARE(icon, QFileInfo(installedRole("128 px icon")).completeBaseName());
}

void TestInstall::metainfoValidates()
{
    // Without network access the result does not depend on whether the linked addresses can be
    // reached.
    const InstalledFiles::Run check = InstalledFiles::run(
        QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                         QStringLiteral("--no-color"), installedRole("metainfo")});
    QVERIFY2(check.finished, check.out.constData());
    // Only the exit code decides here, so remarks that leave it at 0 are accepted, unlike in the
    // desktop entry's check.
    QVERIFY2(check.exitCode == 0, failure(check).constData());
}

void TestInstall::metainfoDescribesTheEditor()
{
    const QMap<QString, QStringList> texts = metainfoTexts(installedRole("metainfo"));
    QCOMPARE(texts.value("name"), QStringList{"QUORVEL Entry Edit"});
    QCOMPARE(texts.value("launchable"),
             QStringList{QFileInfo(installedRole("desktop entry")).fileName()});
    QCOMPARE(texts.value("summary").size(), 1);
    QVERIFY(!texts.value("summary").constFirst().isEmpty());
    QVERIFY(!texts.value("p").isEmpty());
    QCOMPARE(texts.value("image").size(), 1);
    QVERIFY(texts.value("image").constFirst().startsWith(QStringLiteral("https://")));
    QCOMPARE(texts.value("binary"), (QStringList{QStringLiteral("quorvel-entry-edit"),
                                                 QStringLiteral("quorvel-compile-database"),
                                                 QStringLiteral("quorvel-convert")}));
}

void TestInstall::manualPagesFormatCleanly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    // Rows are picked from the shared list by folder, so a manual page added there is tested
    // without a change here. The expected name is the file name without its section:
    // quorvel-entry-edit.1 gives quorvel-entry-edit.
    for (const InstalledFiles::File& file : InstalledFiles::expected())
        if (file.path.startsWith(QStringLiteral("share/man/")))
            QTest::newRow(file.role) << file.path << QFileInfo(file.path).completeBaseName();
}

void TestInstall::manualPagesFormatCleanly()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fixed width keeps line breaks, and warnings about lines that do not fit, independent of
    // the terminal the test runs in.
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    const InstalledFiles::Run man = InstalledFiles::run(
        QStringLiteral("man"),
        {QStringLiteral("--warnings"), QStringLiteral("-l"), installed(path)}, environment);
    QVERIFY2(man.finished, man.out.constData());
    // Formatting warnings go to the error stream and need not change the exit code, so that stream
    // must be empty too.
    QVERIFY2(man.exitCode == 0 && man.err.isEmpty(), man.err.constData());
    // The NAME line that apropos and whatis read.
    const QByteArray nameSection = man.out.mid(man.out.indexOf("NAME\n") + 5);
    QVERIFY2(nameSection.trimmed().startsWith(name.toUtf8()), man.out.constData());
}

void TestInstall::installedProgramsTellTheirVersion_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("compiler") << "compiler"
                              << "quorvel-compile-database";
    QTest::newRow("converter") << "converter"
                               << "quorvel-convert";
    QTest::newRow("editor") << "editor"
                            << "quorvel-entry-edit";
}

void TestInstall::installedProgramsTellTheirVersion()
{
    QFETCH(QString, role);
    QFETCH(QString, name);
    // As on a remote shell: no display of any kind.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(display));
    // The temporary from toUtf8 lives until the end of this full statement, so the pointer stays
    // valid during the lookup.
    const InstalledFiles::Run version = InstalledFiles::run(
        installedRole(role.toUtf8().constData()), {QStringLiteral("--version")}, environment);
    QVERIFY2(version.finished, version.out.constData());
    QVERIFY2(version.exitCode == 0, failure(version).constData());
    // The match is exact: name, one space, version and one line feed. QUORVEL_VERSION must be a
    // string literal, because it is joined with its neighbours at compile time.
    QCOMPARE(QString::fromUtf8(version.out), name + QStringLiteral(" " QUORVEL_VERSION "\n"));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"

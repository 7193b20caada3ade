#include "tests/support/testfiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Programs other than the editor, started as a user starts them by hand: in
// the user's own settings folder, which holds the editor's last folder. Each
// keeps to settings of its own and leaves the user's as they were.
class TestOwnSettings : public QObject
{
    Q_OBJECT

private slots:
    void usersSettingsStayAsTheyWere_data();
    void usersSettingsStayAsTheyWere();
};

void TestOwnSettings::usersSettingsStayAsTheyWere_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    // Opens a file of a few MB through the main window.
    QTest::addRow("large-file benchmark") << LARGE_FILE_BENCHMARK << QStringList{"1"};
    // They show the toolkit's file dialogs, which keep a history in the
    // settings.
    QTest::addRow("database dialog tests") << CREATE_DATABASE_TESTS << QStringList();
    QTest::addRow("file dialog answerer tests") << FILE_DIALOG_TESTS << QStringList();
}

void TestOwnSettings::usersSettingsStayAsTheyWere()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    const QTemporaryDir config;
    QVERIFY(config.isValid());
    QVERIFY(QDir(config.path()).mkdir(QStringLiteral("Oxtavia")));
    QVERIFY(TestFiles::write(config.filePath(QStringLiteral("Oxtavia/QUORVEL.conf")),
                             "[General]\nlastOpenFolder=/home/user/spectra\n"));
    const QMap<QString, QByteArray> before = TestFiles::tree(config.path());

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    QVERIFY(process.waitForFinished(240000));
    const QByteArray output = process.readAll();
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             output.constData());
    QCOMPARE(TestFiles::tree(config.path()), before);
}

QTEST_GUILESS_MAIN(TestOwnSettings)
#include "tst_ownsettings.moc"

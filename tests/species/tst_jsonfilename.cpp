/*
 * Checks how JsonFileName::completed() turns a typed path into the path to save under: a file name
 * without a dot gains .json, one ending in a dot gains the missing letters, and the other rows
 * come back as typed. completed_data() fills the table, and Qt Test runs completed() once for each
 * row.
 */
#include "species/jsonfilename.h"

#include <QTest>

class TestJsonFileName : public QObject
{
    Q_OBJECT

private slots:
    void completed_data();
    void completed();
};

void TestJsonFileName::completed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");

    QTest::addRow("no extension") << "/data/uv"
                                  << "/data/uv.json";
    QTest::addRow("relative, no extension") << "uv"
                                            << "uv.json";
    // Dots count in the last part of the path alone: v1.2 must not pass for an extension of uv.
    QTest::addRow("dots in the folders only") << "/data/v1.2/uv"
                                              << "/data/v1.2/uv.json";
    QTest::addRow("ending in a dot") << "/data/uv."
                                     << "/data/uv.json";
    QTest::addRow("with .json") << "/data/uv.json"
                                << "/data/uv.json";
    QTest::addRow("with another extension") << "/data/uv.txt"
                                            << "/data/uv.txt";
    QTest::addRow("extension in capitals") << "/data/a.JSON"
                                           << "/data/a.JSON";
    QTest::addRow("two extensions") << "/data/uv.tar.gz"
                                    << "/data/uv.tar.gz";
    QTest::addRow("a number's point") << "/data/uv 1.5"
                                      << "/data/uv 1.5";
    // The dot that starts a hidden name counts as well, so no .json is added.
    QTest::addRow("hidden file") << "/data/.uv"
                                 << "/data/.uv";
    QTest::addRow("a folder") << "/data/"
                              << "/data/";
    QTest::addRow("cancelled") << ""
                               << "";
}

void TestJsonFileName::completed()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QCOMPARE(JsonFileName::completed(typed), saved);
}

QTEST_GUILESS_MAIN(TestJsonFileName)
#include "tst_jsonfilename.moc"

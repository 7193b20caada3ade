// The compendium dock on generated folders, through its widgets: the
// columns, the filter, the sort orders, the open file's row, opening from
// the list, the folder's changes on disk and files that cannot be read.

#include "app/compendiumdock.h"
#include "app/mainwindow.h"
#include "compendium/compendiummodel.h"
#include "tests/support/compactspecies.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTreeView>

#include <algorithm>

class TestCompendiumBrowser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsTheColumns();
    void filtersAsTheUserTypes_data();
    void filtersAsTheUserTypes();
    void sortsByColumn_data();
    void sortsByColumn();
    void marksAndOpensFiles();
    void keepsWhetherItIsShown();
    void followsTheFolder_data();
    void followsTheFolder();
    void databaseOfTheShownFiles();

private:
    void write(const QString& name, const QByteArray& bytes) const;
    // Shows the dock on the fixture's folder and waits for its list.
    void showFolder() const;
    // One column of the rows as the view shows them, top to bottom.
    QStringList shown(int column) const;

    MainWindowFixture fixture;
    CompendiumDock* dock = nullptr;
    QTreeView* view = nullptr;
};

// Written with raw strings, which moc reads wrongly ahead of the class.
namespace {
QByteArray species(const QByteArray& fields, int spectra = 1)
{
    QList<QByteArray> records;
    for (int i = 0; i < spectra; ++i)
        records += CompactSpecies::spectrumRecord(3);
    return CompactSpecies::speciesFile('{' + fields + '}', records);
}

QByteArray named(const QByteArray& name)
{
    return species(R"("Name":")" + name + '"');
}
} // namespace

void TestCompendiumBrowser::init()
{
    QVERIFY(fixture.start());
    dock = fixture.window()->findChild<CompendiumDock*>(QStringLiteral("compendiumDock"));
    QVERIFY(dock);
    view = dock->findChild<QTreeView*>(QStringLiteral("compendiumView"));
    QVERIFY(view);
}

void TestCompendiumBrowser::cleanup()
{
    fixture.stop();
}

void TestCompendiumBrowser::write(const QString& name, const QByteArray& bytes) const
{
    QVERIFY(TestFiles::write(fixture.filePath(name), bytes));
}

void TestCompendiumBrowser::showFolder() const
{
    if (!dock->isVisible())
        fixture.trigger("actionCompendium");
    QVERIFY(dock->isVisible());
    dock->showFolder(fixture.folderPath());
    QTRY_VERIFY(!dock->model()->isFilling());
}

QStringList TestCompendiumBrowser::shown(int column) const
{
    QStringList texts;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts += model->index(row, column).data().toString();
    return texts;
}

void TestCompendiumBrowser::showsTheColumns()
{
    write(
        QStringLiteral("ammonium.json"),
        species(R"("Name":"NH<sub>4</sub><sup>+</sup> ion","Formula":"H<sub>4</sub>N<sup>+</sup>",)"
                R"("CAS":"14798-03-9","Mass":18.038)",
                2));
    // A wrong check digit: one error, told in the tool tip.
    write(QStringLiteral("wrong.json"), species(R"("Name":"Wrong","CAS":"71-43-3")", 0));
    write(QStringLiteral("broken.json"), "{\"Type\":\"Species v1\",");
    showFolder();

    using M = CompendiumModel;
    const QAbstractItemModel* model = view->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(shown(M::FileColumn), QStringList({"ammonium.json", "broken.json", "wrong.json"}));
    QCOMPARE(model->index(0, M::NameColumn).data().toString(), QString::fromUtf8("NH₄⁺ ion"));
    QCOMPARE(model->index(0, M::FormulaColumn).data().toString(), QString::fromUtf8("H₄N⁺"));
    QCOMPARE(model->index(0, M::CasColumn).data().toString(), QStringLiteral("14798-03-9"));
    QCOMPARE(model->index(0, M::MassColumn).data().toString(), QStringLiteral("18.038"));
    QCOMPARE(model->index(0, M::SpectraColumn).data().toInt(), 2);
    QVERIFY(!model->index(0, M::ModifiedColumn).data().toString().isEmpty());

    // The broken file keeps its row, which says why it was not read.
    const QString problem = model->index(1, M::NameColumn).data().toString();
    QVERIFY2(!problem.isEmpty(), qPrintable(problem));
    QCOMPARE(model->index(1, M::FindingsColumn).data().toString(), QStringLiteral("1 error"));
    QCOMPARE(model->index(1, M::FindingsColumn).data(Qt::ToolTipRole).toString(), problem);

    const QString findings = model->index(2, M::FindingsColumn).data().toString();
    QVERIFY2(findings.contains(QLatin1String("error")), qPrintable(findings));
    QVERIFY(model->index(2, M::FindingsColumn)
                .data(Qt::ToolTipRole)
                .toString()
                .contains(QLatin1String("71-43-3")));
}

void TestCompendiumBrowser::filtersAsTheUserTypes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("nothing typed") << QString() << QStringList{"1.json", "2.json", "3.json"};
    QTest::newRow("name, other case") << "BENZ" << QStringList{"2.json"};
    QTest::newRow("accent not typed") << "ethanol" << QStringList{"1.json"};
    QTest::newRow("accent typed on plain text")
        << QString::fromUtf8("bénzene") << QStringList{"2.json"};
    QTest::newRow("alias") << "ethyl alc" << QStringList{"1.json"};
    QTest::newRow("formula without its subscripts") << "c6h6" << QStringList{"2.json"};
    QTest::newRow("CAS number") << "7732-18" << QStringList{"3.json"};
    QTest::newRow("InChI") << "InChI=1S/H2O" << QStringList{"3.json"};
    QTest::newRow("file name") << "2.JSON" << QStringList{"2.json"};
    QTest::newRow("nothing found") << "xenon" << QStringList{};
}

void TestCompendiumBrowser::filtersAsTheUserTypes()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, files);
    write(QStringLiteral("1.json"),
          species(QString::fromUtf8(R"("Name":"Éthanol","Aliases":"Ethyl alcohol")").toUtf8()));
    write(QStringLiteral("2.json"),
          species(R"("Name":"Benzene","Formula":"C<sub>6</sub>H<sub>6</sub>","CAS":"71-43-2")"));
    write(QStringLiteral("3.json"),
          species(R"("Name":"Water","CAS":"7732-18-5","InChI":"InChI=1S/H2O/h1H2")"));
    showFolder();

    auto* edit = dock->findChild<QLineEdit*>(QStringLiteral("compendiumFilter"));
    QVERIFY(edit);
    // Key clicks take ASCII only; other text comes as an input method's would.
    if (std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() < 128; }))
        QTest::keyClicks(edit, typed);
    else
        edit->insert(typed);
    QCOMPARE(shown(CompendiumModel::FileColumn), files);
}

void TestCompendiumBrowser::sortsByColumn_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("files");

    using M = CompendiumModel;
    QTest::newRow("file, numeric") << int(M::FileColumn) << Qt::AscendingOrder
                                   << QStringList{"s1.json", "s2.json", "s10.json", "S11.json"};
    QTest::newRow("file, descending") << int(M::FileColumn) << Qt::DescendingOrder
                                      << QStringList{"S11.json", "s10.json", "s2.json", "s1.json"};
    QTest::newRow("name, case-insensitive, numeric")
        << int(M::NameColumn) << Qt::AscendingOrder
        << QStringList{"s2.json", "s10.json", "S11.json", "s1.json"};
    QTest::newRow("mass, numeric, none last")
        << int(M::MassColumn) << Qt::AscendingOrder
        << QStringList{"s2.json", "s10.json", "s1.json", "S11.json"};
    QTest::newRow("spectra") << int(M::SpectraColumn) << Qt::DescendingOrder
                             << QStringList{"s10.json", "s1.json", "s2.json", "S11.json"};
    QTest::newRow("CAS, by number") << int(M::CasColumn) << Qt::AscendingOrder
                                    << QStringList{"s2.json", "s1.json", "s10.json", "S11.json"};
}

void TestCompendiumBrowser::sortsByColumn()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, files);
    write(QStringLiteral("s1.json"), species(R"("Name":"Zinc","Mass":100,"CAS":"7440-66-6")", 2));
    write(QStringLiteral("s2.json"),
          species(R"("Name":"argon 9","Mass":9.5,"CAS":"7440-37-1")", 1));
    write(QStringLiteral("s10.json"),
          species(R"("Name":"Argon 10","Mass":20,"CAS":"12385-13-6")", 3));
    write(QStringLiteral("S11.json"), species(R"("Name":"Carbon 11")", 0));
    showFolder();

    view->sortByColumn(column, order);
    QCOMPARE(shown(CompendiumModel::FileColumn), files);
}

void TestCompendiumBrowser::marksAndOpensFiles()
{
    write(QStringLiteral("a.json"), named("A"));
    write(QStringLiteral("b.json"), named("B"));
    write(QStringLiteral("c.json"), named("C"));
    fixture.trigger("actionCompendium");
    // The open file's folder is listed, its row in bold.
    QVERIFY(fixture.window()->loadSpeciesFile(fixture.filePath(QStringLiteral("b.json"))));
    QTRY_COMPARE(view->model()->rowCount(), 3);
    const auto bold = [this](int row) {
        return view->model()->index(row, 0).data(Qt::FontRole).value<QFont>().bold();
    };
    QVERIFY(!bold(0));
    QVERIFY(bold(1));

    // Enter on a row opens it, and the mark moves.
    view->setFocus();
    view->setCurrentIndex(view->model()->index(2, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(fixture.nameShown(), QStringLiteral("C"));
    QVERIFY(bold(2));
    QVERIFY(!bold(1));

    // A double click too.
    const QRect first = view->visualRect(view->model()->index(0, 0));
    // The test's double click comes without the press the view takes first.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(fixture.nameShown(), QStringLiteral("A"));
    QVERIFY(bold(0));
}

void TestCompendiumBrowser::keepsWhetherItIsShown()
{
    QVERIFY(!dock->isVisible());
    fixture.trigger("actionCompendium");
    QVERIFY(dock->isVisible());
    {
        // The next window shows it from the start.
        MainWindow next;
        next.show();
        QVERIFY(next.findChild<CompendiumDock*>(QStringLiteral("compendiumDock"))->isVisible());
        QVERIFY(next.findChild<QAction*>(QStringLiteral("actionCompendium"))->isChecked());
    }
    fixture.trigger("actionCompendium");
    QVERIFY(!dock->isVisible());
    QCOMPARE(QSettings(QStringLiteral("Oxtavia"), QStringLiteral("QUORVEL"))
                 .value(QStringLiteral("browserShown")),
             QVariant(false));
}

void TestCompendiumBrowser::followsTheFolder_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("added") << "added" << QStringList{"A", "B", "C"};
    QTest::newRow("changed in place") << "changed" << QStringList{"A", "B2"};
    QTest::newRow("removed") << "removed" << QStringList{"A"};
    QTest::newRow("renamed") << "renamed" << QStringList{"A", "B"};
    QTest::newRow("broken") << "broken" << QStringList{"A", "?"};
}

void TestCompendiumBrowser::followsTheFolder()
{
    QFETCH(QString, change);
    QFETCH(QStringList, names);
    write(QStringLiteral("a.json"), named("A"));
    write(QStringLiteral("b.json"), named("B"));
    showFolder();
    QCOMPARE(shown(CompendiumModel::NameColumn), QStringList({"A", "B"}));

    const QString b = fixture.filePath(QStringLiteral("b.json"));
    if (change == QLatin1String("added")) {
        write(QStringLiteral("c.json"), named("C"));
    } else if (change == QLatin1String("changed")) {
        QFile file(b);
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QVERIFY(file.write(named("B2")) > 0);
    } else if (change == QLatin1String("removed")) {
        QVERIFY(QFile::remove(b));
    } else if (change == QLatin1String("renamed")) {
        QVERIFY(QFile::rename(b, fixture.filePath(QStringLiteral("z.json"))));
        QTRY_COMPARE_WITH_TIMEOUT(shown(CompendiumModel::FileColumn),
                                  QStringList({"a.json", "z.json"}), 2000);
    } else {
        QFile file(b);
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        QVERIFY(file.write("{\"Type\":") > 0);
    }
    if (names.last() == QLatin1String("?")) {
        // The row stays, saying why the file cannot be read.
        QTRY_COMPARE_WITH_TIMEOUT(
            view->model()->index(1, CompendiumModel::FindingsColumn).data().toString(),
            QStringLiteral("1 error"), 2000);
        QCOMPARE(view->model()->rowCount(), 2);
        QVERIFY(view->model()->index(1, CompendiumModel::NameColumn).data().toString() != "B");
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(shown(CompendiumModel::NameColumn), names, 2000);
    }
}

// The button asks for a database of the rows shown: the filtered files, in
// the order the view shows them.
void TestCompendiumBrowser::databaseOfTheShownFiles()
{
    write(QStringLiteral("a1.json"), named("Argon"));
    write(QStringLiteral("a2.json"), named("Benzene"));
    write(QStringLiteral("a10.json"), named("Arsine"));
    showFolder();
    view->sortByColumn(CompendiumModel::NameColumn, Qt::DescendingOrder);
    QTest::keyClicks(dock->findChild<QLineEdit*>(QStringLiteral("compendiumFilter")), "ar");
    // The window's dialog would wait for the user; the request is what counts here.
    QObject::disconnect(dock, &CompendiumDock::databaseRequested, fixture.window(), nullptr);
    QSignalSpy requests(dock, &CompendiumDock::databaseRequested);

    QTest::mouseClick(dock->findChild<QPushButton*>(QStringLiteral("compendiumDatabaseButton")),
                      Qt::LeftButton);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().first().toStringList(),
             QStringList({fixture.filePath("a10.json"), fixture.filePath("a1.json")}));
}

QTEST_MAIN(TestCompendiumBrowser)
#include "tst_compendiumbrowser.moc"

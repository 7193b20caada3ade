#include "app/mainwindow.h"
#include "tests/support/mainwindowdriver.h"

#include "spectrum/spectrumwindow.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"
#include "widgets/cleantextedit.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {
// A species file with one spectrum whose Name is its own file name.
QByteArray speciesFile(const QString& name)
{
    // For the name "b.json" the species is called "b.json" and its spectrum "b.json TPES", so a
    // test can tell from the form and from the spectrum window which file was opened.
    const QJsonObject spectrum{
        {"Title", name + " TPES"}, {"E", QJsonArray{9.2, 9.3}}, {"I", QJsonArray{1, 2}}};
    return QJsonDocument(QJsonObject{{"Type", "Species v1"},
                                     {"Species", QJsonObject{{"Name", name}}},
                                     {"Dataset1", spectrum}})
        .toJson();
}

// The widget a drop at the given widget's centre is delivered to, found as the
// toolkit finds it: the innermost widget there, then up through its parents
// to the first that accepts drops, stopping at the window.
QWidget* dropTarget(QWidget* window, QWidget* over)
{
    // childAt() expects window coordinates, so the centre is mapped from the widget's own.
    const QPoint centre = over->mapTo(window, over->rect().center());
    QWidget* widget = window->childAt(centre);
    if (!widget)
        widget = window;
    // The window test comes first and ends the climb there, so parentWidget() is not followed out
    // of the window. The loop can therefore end on a window that takes no drops, which the return
    // below turns into null.
    while (!widget->isWindow() && !widget->acceptDrops())
        widget = widget->parentWidget();
    return widget->acceptDrops() ? widget : nullptr;
}

// Hands a drag event to its target as the window's event handling does.
// QApplication::notify expects a drag that the platform started and crashes
// on a drop without one, so the event goes to the target's event() itself.
void deliver(QObject* target, QEvent* event)
{
    // The parameter is a QObject because event() is public there but protected in QWidget. Event
    // filters installed on the target do not run on this path, since it is QCoreApplication's
    // notify that calls them.
    target->event(event);
}

// The caller owns the returned object; both senders put it into a unique_ptr at once. An empty
// list gives MIME data without a URL, as the "no URL" row needs.
QMimeData* urlData(const QList<QUrl>& urls)
{
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}
} // namespace

// Species files dropped on the main window: which drags it takes, and what a
// drop does to the document, the title and the last folder.
class TestSpeciesDrop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dragEnter_data();
    void dragEnter();
    void refusedDropDoesNothing_data();
    void refusedDropDoesNothing();
    void dropOpensTheFile_data();
    void dropOpensTheFile();
    void dropOverTheSpeciesForm_data();
    void dropOverTheSpeciesForm();
    void cancelledPromptKeepsTheDocument();
    void discardedPromptOpensTheFile();
    void spectrumFileEmptiesTheDocument();
    void fileNotRead_data();
    void fileNotRead();

private:
    QUrl fileUrl(const QString& name) const { return QUrl::fromLocalFile(fixture.filePath(name)); }
    bool sendDragEnter(QWidget* target, const QList<QUrl>& urls);
    bool sendDrop(QWidget* target, const QList<QUrl>& urls,
                  Qt::DropActions actions = Qt::CopyAction, Qt::DropAction* done = nullptr);
    QString lastFolderStored() const;

    MainWindowFixture fixture;
};

void TestSpeciesDrop::init()
{
    QVERIFY(fixture.start());
    for (const char* name : {"a.json", "b.json", "c.json", "X.JSON"})
        QVERIFY(TestFiles::write(fixture.filePath(name), speciesFile(name)));
    QVERIFY(TestFiles::write(fixture.filePath("picture.png"), "not a picture"));
    QVERIFY(QDir(fixture.folderPath()).mkdir("entries"));
}

void TestSpeciesDrop::cleanup()
{
    fixture.stop();
}

bool TestSpeciesDrop::sendDragEnter(QWidget* target, const QList<QUrl>& urls)
{
    const std::unique_ptr<QMimeData> data(urlData(urls));
    // The event keeps only a pointer to the MIME data, so the data is declared first and outlives
    // it. Qt creates drop events as ignored, hence true comes back only if the target accepted
    // this one.
    QDragEnterEvent event(target->rect().center(), Qt::CopyAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    deliver(target, &event);
    return event.isAccepted();
}

bool TestSpeciesDrop::sendDrop(QWidget* target, const QList<QUrl>& urls, Qt::DropActions actions,
                               Qt::DropAction* done)
{
    const std::unique_ptr<QMimeData> data(urlData(urls));
    QDropEvent event(target->rect().center(), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    deliver(target, &event);
    // The action is read after delivery and is reported for a refused drop as well; the caller has
    // to look at the returned acceptance to know what it means.
    if (done)
        *done = event.dropAction();
    return event.isAccepted();
}

// Reads the stored value through a QSettings object of its own, so the tests see what reached the
// settings and not what the window remembers. An absent key gives an empty string.
QString TestSpeciesDrop::lastFolderStored() const
{
    return QSettings(QStringLiteral("Oxtavia"), QStringLiteral("QUORVEL"))
        .value(QStringLiteral("lastOpenFolder"))
        .toString();
}

void TestSpeciesDrop::dragEnter_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<bool>("accepted");

    // A name is a file of the test's folder; a URL with a scheme stays as it is.
    QTest::newRow("species file") << QStringList{"a.json"} << true;
    QTest::newRow("upper-case extension") << QStringList{"X.JSON"} << true;
    QTest::newRow("file not there yet, by its name") << QStringList{"later.json"} << true;
    QTest::newRow("picture") << QStringList{"picture.png"} << false;
    QTest::newRow("folder") << QStringList{"entries"} << false;
    QTest::newRow("no URL") << QStringList() << false;
    QTest::newRow("web address") << QStringList{"https://example.org/a.json"} << false;
    QTest::newRow("only the first counts: picture first")
        << QStringList{"picture.png", "a.json"} << false;
    QTest::newRow("only the first counts: species file first")
        << QStringList{"a.json", "picture.png"} << true;
}

void TestSpeciesDrop::dragEnter()
{
    QFETCH(QStringList, urls);
    QFETCH(bool, accepted);
    QList<QUrl> list;
    for (const QString& url : urls)
        list.append(url.contains(u':') ? QUrl(url) : fileUrl(url));
    QCOMPARE(sendDragEnter(fixture.window(), list), accepted);
}

void TestSpeciesDrop::refusedDropDoesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("picture") << "picture.png";
    QTest::newRow("folder") << "entries";
}

void TestSpeciesDrop::refusedDropDoesNothing()
{
    QFETCH(QString, name);
    fixture.editName("Methane");

    const MessageBoxCatcher boxes;
    QVERIFY(!sendDrop(fixture.window(), {fileUrl(name)}));
    QCOMPARE(boxes.boxes().size(), 0);
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(QString(), true));
    QCOMPARE(fixture.nameShown(), QStringLiteral("Methane"));
    QVERIFY(lastFolderStored().isEmpty());
}

void TestSpeciesDrop::dropOpensTheFile_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("opened");

    QTest::newRow("one file") << QStringList{"b.json"} << "b.json";
    QTest::newRow("upper-case extension") << QStringList{"X.JSON"} << "X.JSON";
    // The names are out of alphabetical order on purpose: c.json must win because it comes first
    // in the drop, not because of its name.
    QTest::newRow("three files: the first only")
        << QStringList{"c.json", "a.json", "b.json"} << "c.json";
}

void TestSpeciesDrop::dropOpensTheFile()
{
    QFETCH(QStringList, names);
    QFETCH(QString, opened);
    QList<QUrl> urls;
    for (const QString& name : names)
        urls.append(fileUrl(name));

    const MessageBoxCatcher boxes;
    Qt::DropAction done = Qt::IgnoreAction;
    // Offered as a move, taken as a copy: the dropped file stays where it is.
    QVERIFY(sendDrop(fixture.window(), urls, Qt::MoveAction | Qt::CopyAction, &done));
    QCOMPARE(done, Qt::CopyAction);
    QCOMPARE(boxes.boxes().size(), 0);
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(opened));
    QCOMPARE(fixture.nameShown(), opened);
    const QList<SpectrumWindow*> spectra = fixture.spectrumWindows();
    QCOMPARE(spectra.size(), 1);
    QCOMPARE(spectra.first()->toJson().value("Title").toString(), opened + " TPES");
    QCOMPARE(lastFolderStored(), QDir(fixture.folderPath()).absolutePath());
    QVERIFY(QFileInfo::exists(fixture.filePath(opened)));
}

void TestSpeciesDrop::dropOverTheSpeciesForm_data()
{
    QTest::addColumn<QString>("over");
    QTest::newRow("name field") << "lineEditSpecies";
    QTest::newRow("aliases field") << "textEditAliases";
    QTest::newRow("mass field") << "lineEditMass";
    QTest::newRow("picture label") << "imageLabel";
}

// Whatever lies under the pointer, the window takes the drop; no field
// takes the dropped URL as text.
void TestSpeciesDrop::dropOverTheSpeciesForm()
{
    QFETCH(QString, over);
    auto* widget = fixture.window()->findChild<QWidget*>(over);
    QVERIFY(widget);
    QWidget* target = dropTarget(fixture.window(), widget);
    QCOMPARE(target, fixture.window());

    const MessageBoxCatcher boxes;
    QVERIFY(sendDragEnter(target, {fileUrl("a.json")}));
    QVERIFY(sendDrop(target, {fileUrl("a.json")}));
    QCOMPARE(boxes.boxes().size(), 0);
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("a.json"));
    QCOMPARE(fixture.nameShown(), QStringLiteral("a.json"));
    const QList<CleanTextEdit*> fields = fixture.window()->findChildren<CleanTextEdit*>();
    for (const CleanTextEdit* text : fields)
        QVERIFY2(!text->toPlainText().contains(u'/'), qPrintable(text->objectName()));
}

void TestSpeciesDrop::cancelledPromptKeepsTheDocument()
{
    QVERIFY(fixture.window()->loadSpeciesFile(fixture.filePath("a.json")));
    fixture.editName("Methane");
    fixture.window()->setlastfolder(fixture.filePath("entries/some.json"));

    const MessageBoxCatcher boxes(QMessageBox::Cancel);
    QVERIFY(!sendDrop(fixture.window(), {fileUrl("b.json")}));
    QCOMPARE(boxes.boxes().size(), 1);
    QVERIFY(boxes.boxes().first().buttons.testFlag(QMessageBox::Discard));
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("a.json", true));
    QCOMPARE(fixture.nameShown(), QStringLiteral("Methane"));
    QCOMPARE(fixture.spectrumWindows().size(), 1);
    QCOMPARE(lastFolderStored(), fixture.filePath("entries"));
}

void TestSpeciesDrop::discardedPromptOpensTheFile()
{
    QVERIFY(fixture.window()->loadSpeciesFile(fixture.filePath("a.json")));
    fixture.editName("Methane");

    const MessageBoxCatcher boxes(QMessageBox::Discard);
    QVERIFY(sendDrop(fixture.window(), {fileUrl("b.json")}));
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title("b.json"));
    QCOMPARE(fixture.nameShown(), QStringLiteral("b.json"));
    QCOMPARE(fixture.spectrumWindows().size(), 1);
}

// Nothing is checked before the old document goes: the spectrum file's
// load fails with its own message and leaves an empty, untitled document.
void TestSpeciesDrop::spectrumFileEmptiesTheDocument()
{
    QVERIFY(fixture.window()->loadSpeciesFile(fixture.filePath("a.json")));
    const QString spectrumPath = fixture.filePath("entries/TPES.json");
    QVERIFY(TestFiles::write(spectrumPath, QJsonDocument(QJsonObject{{"Type", "Spectrum v1"},
                                                                     {"Title", "TPES"},
                                                                     {"E", QJsonArray{9.2}},
                                                                     {"I", QJsonArray{1}}})
                                               .toJson()));

    {
        const MessageBoxCatcher boxes;
        QVERIFY(sendDrop(fixture.window(), {QUrl::fromLocalFile(spectrumPath)}));
        QCOMPARE(boxes.boxes().size(), 1);
        const MessageBoxCatcher::Box& box = boxes.boxes().first();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.text,
                 QStringLiteral("Species not found in JSON file. Load aborted.\n"
                                R"(its Type is "Spectrum v1": open it with Spectrum > Open)"));
        QCOMPARE(box.parent.data(), fixture.window());
    }
    QCOMPARE(fixture.window()->windowTitle(), MainWindowDriver::title(QString()));
    QCOMPARE(fixture.nameShown(), QString());
    QVERIFY(fixture.spectrumWindows().isEmpty());

    const FileDialogAnswerer dialogs(FileDialogAnswerer::Cancel);
    fixture.trigger("actionLoadSpecies");
    QCOMPARE(dialogs.dialogs().size(), 1);
    QCOMPARE(dialogs.dialogs().first().folder, fixture.filePath("entries"));
}

void TestSpeciesDrop::fileNotRead_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString& kind : TestFiles::unreadKinds())
        QTest::addRow("%s", qPrintable(kind)) << kind;
}

// Never read: a file too large is refused before the old document goes,
// anything else that is no regular file fails the load as an unreadable file
// does.
void TestSpeciesDrop::fileNotRead()
{
    QFETCH(QString, kind);
    QVERIFY(fixture.window()->loadSpeciesFile(fixture.filePath("a.json")));
    const QString path = fixture.filePath("entries/unread.json");
    QVERIFY(TestFiles::makeUnread(path, kind));
    const bool tooLarge = kind == QLatin1String("above 2 GB");

    const MessageBoxCatcher boxes;
    QCOMPARE(sendDrop(fixture.window(), {QUrl::fromLocalFile(path)}), !tooLarge);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().title,
             tooLarge ? QStringLiteral("File Too Large") : QStringLiteral("Error"));
    QCOMPARE(boxes.boxes().first().text.section(u'\n', 0, 0),
             tooLarge ? QStringLiteral("The file %1 is larger than the editor opens: it has "
                                       "2,000,000,001 bytes, and the editor opens files of up to "
                                       "2,000,000,000 bytes (2 GB).")
                            .arg(path)
                      : QStringLiteral("Could not open file for reading"));
    QCOMPARE(fixture.window()->windowTitle(),
             MainWindowDriver::title(tooLarge ? "a.json" : QString()));
}

QTEST_MAIN(TestSpeciesDrop)
#include "tst_speciesdrop.moc"

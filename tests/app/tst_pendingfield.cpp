#include "app/mainwindow.h"

#include "spectrum/spectrumwindow.h"
#include "tests/support/clipboardtext.h"
#include "tests/support/completespecies.h"
#include "tests/support/filedialoganswerer.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "tests/support/testfiles.h"
#include "widgets/cleantextedit.h"

#include <QApplication>
#include <QDataWidgetMapper>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {
// Ways to visit a field without changing its text. A new value needs a case in the switch of
// untouchedFieldKeepsItsText and an entry in its data.
enum class Leaving
{
    FocusMoved,
    Saved,
    TypedAndDeleted
};

// Every string of the object set to the text, but for the keys given.
QJsonObject withTexts(QJsonObject object, const QString& text, const QStringList& kept)
{
    // Changes its own copy, which the caller has to put back into the document. Only strings
    // directly in the object are replaced; numbers and nested objects stay.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString() && !kept.contains(it.key()))
            it.value() = text;
    }
    return object;
}
} // namespace

// Lets the enum be a column of test data, which is stored by meta type. The macro specialises a Qt
// template and so stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Leaving)

// Text still being typed, with the cursor in its field, when the user saves,
// copies or closes: it reaches the file, the clipboard or the save prompt.
// A field left as it was changes nothing.
class TestPendingField : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void saveTakesTheFocusedField();
    void closeAsksForTheFocusedField();
    void copyTakesTheFocusedSpectrumField();
    void untouchedFieldKeepsItsText_data();
    void untouchedFieldKeepsItsText();

private:
    void typeInto(const QString& fieldName, const QString& text);
    void focus(QWidget* widget);
    // The model values bound to every text field, species form and spectra.
    QVariantList boundValues() const;

    MainWindowFixture fixture;
};

void TestPendingField::init()
{
    QVERIFY(fixture.start(MainWindowFixture::Showing::MadeActive));
}

void TestPendingField::cleanup()
{
    // Nothing left to prompt for when the window goes.
    fixture.window()->updateWindowTitle(false);
    fixture.stop();
}

void TestPendingField::typeInto(const QString& fieldName, const QString& text)
{
    auto* field = fixture.window()->findChild<QWidget*>(fieldName);
    QVERIFY(field);
    // A file dialog may have had the activation last.
    QApplication::setActiveWindow(fixture.window());
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, text);
}

void TestPendingField::focus(QWidget* widget)
{
    for (QWidget* owner = widget; owner; owner = owner->parentWidget()) {
        if (auto* subWindow = qobject_cast<QMdiSubWindow*>(owner))
            subWindow->mdiArea()->setActiveSubWindow(subWindow);
    }
    QApplication::setActiveWindow(fixture.window());
    widget->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget->hasFocus());
}

QVariantList TestPendingField::boundValues() const
{
    QVariantList values;
    const QList<CleanTextEdit*> fields = fixture.window()->findChildren<CleanTextEdit*>();
    for (CleanTextEdit* field : fields) {
        for (QWidget* owner = field; owner; owner = owner->parentWidget()) {
            const auto* mapper =
                owner->findChild<QDataWidgetMapper*>(QString(), Qt::FindDirectChildrenOnly);
            if (mapper && mapper->mappedSection(field) >= 0) {
                values.append(mapper->model()->index(0, mapper->mappedSection(field)).data());
                break;
            }
        }
    }
    return values;
}

void TestPendingField::saveTakesTheFocusedField()
{
    const QString path = fixture.filePath(QStringLiteral("benzene.json"));
    {
        const FileDialogAnswerer answer(path);
        fixture.trigger("actionSaveSpecies");
    }
    // Saved under its name now, Save asks nothing, so the field keeps the focus.
    typeInto(QStringLiteral("lineEditSpecies"), QStringLiteral("Benzene"));
    fixture.trigger("actionSaveSpecies");

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject species =
        QJsonDocument::fromJson(file.readAll()).object().value("Species").toObject();
    QCOMPARE(species.value("Name").toString(), QStringLiteral("Benzene"));
    QVERIFY(!fixture.window()->windowTitle().endsWith(QLatin1String(" *")));
}

void TestPendingField::closeAsksForTheFocusedField()
{
    typeInto(QStringLiteral("lineEditSpecies"), QStringLiteral("Benzene"));
    QVERIFY(!fixture.window()->windowTitle().endsWith(QLatin1String(" *")));
    // The catcher answers the prompt with Cancel: the window stays open.
    const MessageBoxCatcher catcher;
    QVERIFY(!fixture.window()->close());
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().text, QStringLiteral("The species has been modified."));
    QVERIFY(fixture.window()->windowTitle().endsWith(QLatin1String(" *")));
}

void TestPendingField::copyTakesTheFocusedSpectrumField()
{
    fixture.trigger("actionNew");
    auto* spectrum = fixture.window()->findChild<SpectrumWindow*>();
    QVERIFY(spectrum);
    auto* title = spectrum->findChild<QWidget*>(QStringLiteral("lineEditTitle"));
    QVERIFY(title);
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("He I TPES"));
    fixture.trigger("actionCopy");
    const QJsonObject copied = QJsonDocument::fromJson(ClipboardText::get().toUtf8()).object();
    QCOMPARE(copied.value("Title").toString(), QStringLiteral("He I TPES"));
}

void TestPendingField::untouchedFieldKeepsItsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Leaving>("leaving");

    // Texts that an editor might hand back in another form, such as an entity turned into its
    // character or a line feed into a tag.
    const QList<std::pair<const char*, QString>> texts = {
        {"double space", "a  b"},
        {"leading and trailing spaces", "  a b  "},
        {"ampersand entity", "R&amp;D"},
        {"non-breaking space entity", "a&nbsp;b"},
        {"escaped less and greater", "T &lt; 300 K, p &gt; 1 bar"},
        {"line breaks", "a<br>b<br>"},
        {"line feed", "a\nb"},
        {"sub and sup", "C<sub>6</sub>H<sub>6</sub><sup>+</sup>"},
        {"other tags", "<b>Benzene</b>"},
    };
    const QList<std::pair<const char*, Leaving>> ways = {
        {"focus moved", Leaving::FocusMoved},
        {"saved", Leaving::Saved},
        {"typed and deleted", Leaving::TypedAndDeleted},
    };
    // Nine texts by three ways give 27 rows, with names such as "double space, saved".
    for (const auto& [textName, text] : texts) {
        for (const auto& [wayName, way] : ways)
            QTest::addRow("%s, %s", textName, wayName) << text << way;
    }
}

void TestPendingField::untouchedFieldKeepsItsText()
{
    QFETCH(QString, text);
    QFETCH(Leaving, leaving);

    QJsonObject document = CompleteSpecies::document();
    document.insert("Species",
                    withTexts(document.value("Species").toObject(), text, {"StructuralFormula"}));
    for (const char* key : {"Dataset1", "Dataset2"})
        document.insert(key, withTexts(document.value(key).toObject(), text, {"CreatedDate"}));
    const QString path = fixture.filePath(QStringLiteral("loaded.json"));
    QVERIFY(TestFiles::write(path, QJsonDocument(document).toJson()));
    QVERIFY(fixture.window()->loadSpeciesFile(path));

    // Away from every field, Save writes the document as loaded.
    auto* away = fixture.window()->findChild<QWidget*>(QStringLiteral("buttonDownload"));
    focus(away);
    fixture.trigger("actionSaveSpecies");
    const QByteArray saved = TestFiles::read(path);
    QVERIFY(!saved.isEmpty());
    const QVariantList loaded = boundValues();
    QCOMPARE(loaded.size(), 11 + 2 * 10);
    QVERIFY(!fixture.window()->windowTitle().endsWith(QLatin1String(" *")));

    const QList<CleanTextEdit*> fields = fixture.window()->findChildren<CleanTextEdit*>();
    for (CleanTextEdit* field : fields) {
        focus(field);
        switch (leaving) {
        case Leaving::FocusMoved:
            break;
        case Leaving::Saved:
            fixture.trigger("actionSaveSpecies");
            QVERIFY2(TestFiles::read(path) == saved, qPrintable(field->objectName()));
            break;
        case Leaving::TypedAndDeleted:
            field->moveCursor(QTextCursor::End);
            QTest::keyClick(field, Qt::Key_X);
            QTest::keyClick(field, Qt::Key_Backspace);
            break;
        }
        focus(away);
        QVERIFY2(!fixture.window()->windowTitle().endsWith(QLatin1String(" *")),
                 qPrintable(field->objectName()));
    }
    const QVariantList left = boundValues();
    for (qsizetype i = 0; i < loaded.size(); ++i) {
        QCOMPARE(left.at(i).typeId(), loaded.at(i).typeId());
        QCOMPARE(left.at(i).toString(), loaded.at(i).toString());
    }
}

QTEST_MAIN(TestPendingField)
#include "tst_pendingfield.moc"

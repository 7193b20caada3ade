#include "app/mainwindow.h"

#include "species/speciesmodel.h"
#include "tests/support/mainwindowfixture.h"
#include "widgets/cleanhtmlcontent.h"
#include "widgets/cleantextedit.h"
#include "widgets/singlelinetextedit.h"

#include <QDockWidget>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// The species form in the dock and its binding to the species record.
class TestSpeciesForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rows();
    void focusOrder();
    void emptyAtStart();
    void modelWriteRefreshesField_data();
    void modelWriteRefreshesField();
    void typedEditIsCommittedOnFocusOut();
    void typedTextComesBackAsTyped_data();
    void typedTextComesBackAsTyped();
    void leavingAFieldUnchangedMarksNothing_data();
    void leavingAFieldUnchangedMarksNothing();
    void pictureIsScaledToFitTheLabel_data();
    void pictureIsScaledToFitTheLabel();
    void samePictureLeavesLabelAlone();
    void pictureLabelKeepsItsHeight();

private:
    CleanTextEdit* field(const char* name) const;
    QLabel* imageLabel() const;
    void moveFocus(QWidget* from, QWidget* to);

    MainWindowFixture fixture;
    // Not owned: it is found among the window's children and dies with the window.
    SpeciesModel* model = nullptr;
};

void TestSpeciesForm::init()
{
    QVERIFY(fixture.start());
    model = fixture.window()->findChild<SpeciesModel*>();
    QVERIFY(model);
}

void TestSpeciesForm::cleanup()
{
    fixture.stop();
    model = nullptr;
}

CleanTextEdit* TestSpeciesForm::field(const char* name) const
{
    return fixture.window()->findChild<CleanTextEdit*>(QString::fromLatin1(name));
}

QLabel* TestSpeciesForm::imageLabel() const
{
    return fixture.window()->findChild<QLabel*>(QStringLiteral("imageLabel"));
}

// Waits for both steps, so that the first widget has really held the focus before it loses it.
// Without the first wait, the focus-out that the caller wants to observe might not take place.
void TestSpeciesForm::moveFocus(QWidget* from, QWidget* to)
{
    from->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(from->hasFocus());
    to->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(to->hasFocus());
}

void TestSpeciesForm::rows()
{
    const auto* form = fixture.window()->findChild<QFormLayout*>(QStringLiteral("formLayout"));
    QVERIFY(form);
    QCOMPARE(form->rowCount(), 10);

    const QStringList labels = {"Name",       "Aliases",     "Mass / amu", "Sum formula", "InChI",
                                "CAS number", "PubChem CID", "",           "AIE",         "VIE"};
    for (int row = 0; row < labels.size(); ++row) {
        const QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
        const auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        QCOMPARE(label ? label->text() : QString(), labels.at(row));
    }

    QVERIFY(qobject_cast<SingleLineTextEdit*>(form->itemAt(0, QFormLayout::FieldRole)->widget()));
    auto* aliases = form->itemAt(1, QFormLayout::FieldRole)->widget();
    QCOMPARE(aliases->objectName(), "textEditAliases");
    QVERIFY(!qobject_cast<SingleLineTextEdit*>(aliases));
    QVERIFY(aliases->styleSheet().startsWith("QTextEdit {\n    background: white;"));
    QVERIFY(aliases->styleSheet().endsWith("QTextEdit:focus {\n    border: 1px solid #4A90E2;   "
                                           "/* Highlight border when focused */\n}"));
    QCOMPARE(fixture.window()->findChild<QPushButton*>("buttonDownload")->text(), "Struct");
    QCOMPARE(fixture.window()->findChild<QLabel*>("label_11")->text(), "eV");
    QCOMPARE(fixture.window()->findChild<QLabel*>("label_11")->maximumWidth(), 65);
    QCOMPARE(fixture.window()->findChild<QLabel*>("label_10")->text(), "Comment / DOI");
    QCOMPARE(field("lineEditAIE")->maximumSize(), QSize(60, 16777215));
    QCOMPARE(field("lineEditVIE")->maximumSize(), QSize(60, 16777215));

    const QLabel* label = imageLabel();
    QCOMPARE(label->minimumSize(), QSize(200, 150));
    QCOMPARE(label->maximumSize(), QSize(20000, 150));
    QCOMPARE(label->alignment(), Qt::AlignCenter);
    QCOMPARE(label->palette().color(QPalette::Active, QPalette::Window), QColor(Qt::white));
    QCOMPARE(label->palette().color(QPalette::Disabled, QPalette::Text), QColor(127, 127, 127));
    QVERIFY(label->styleSheet().contains("border-radius: 15px;"));
}

void TestSpeciesForm::focusOrder()
{
    const QStringList order = {"lineEditSpecies",    "textEditAliases", "lineEditMass",
                               "lineEditSumFormula", "lineEditInChI",   "lineEditCAS",
                               "buttonDownload",     "lineEditCID",     "lineEditAIE",
                               "lineEditAIEComment", "lineEditVIE",     "lineEditVIEComment"};
    QWidget* widget = fixture.window()->findChild<QWidget*>(order.first());
    for (qsizetype i = 1; i < order.size(); ++i) {
        widget = widget->nextInFocusChain();
        // Skip the widgets of the editors themselves (viewports) on the chain.
        while (widget->focusPolicy() == Qt::NoFocus)
            widget = widget->nextInFocusChain();
        QCOMPARE(widget->objectName(), order.at(i));
    }
}

void TestSpeciesForm::emptyAtStart()
{
    for (auto* edit : fixture.window()->findChildren<CleanTextEdit*>())
        QVERIFY2(edit->cleanedHtml().isEmpty(), qPrintable(edit->objectName()));
    QVERIFY(imageLabel()->pixmap().isNull());
    QVERIFY(imageLabel()->text().isEmpty());
}

void TestSpeciesForm::modelWriteRefreshesField_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("fieldName");

    // The position in this array is the model column. It differs from the focus order: both
    // energies (7 and 8) come before both comments (9 and 10).
    const char* names[] = {"lineEditSpecies",    "textEditAliases",   "lineEditMass",
                           "lineEditSumFormula", "lineEditInChI",     "lineEditCAS",
                           "lineEditCID",        "lineEditAIE",       "lineEditVIE",
                           "lineEditAIEComment", "lineEditVIEComment"};
    for (int column = 0; column < 11; ++column)
        QTest::addRow("%s", names[column]) << column << QString::fromLatin1(names[column]);
}

void TestSpeciesForm::modelWriteRefreshesField()
{
    QFETCH(int, column);
    QFETCH(QString, fieldName);

    const CleanTextEdit* edit = field(qPrintable(fieldName));
    QVERIFY(edit);
    // The same marked-up text goes into every column, the mass included, so setData() must accept
    // text there too. The field is read straight afterwards, without waiting, so the refresh has
    // to be synchronous.
    QVERIFY(model->setData(model->index(0, column), QStringLiteral("H<sub>2</sub>O")));
    QCOMPARE(edit->cleanedHtml(), "H<sub>2</sub>O");

    // A cleared record empties the field again.
    QVERIFY(model->setData(model->index(0, column), QVariant()));
    QCOMPARE(edit->cleanedHtml(), QString());
}

void TestSpeciesForm::typedEditIsCommittedOnFocusOut()
{
    CleanTextEdit* name = field("lineEditSpecies");
    name->setFocus();
    QTRY_VERIFY(name->hasFocus());
    QTest::keyClicks(name, "CH4");
    // Typing alone stores nothing: the field is committed when it loses focus.
    QVERIFY(!model->data(model->index(0, 0)).isValid());
    QCOMPARE(fixture.window()->windowTitle(), "QUORVEL Entry Edit");

    field("lineEditMass")->setFocus();
    QTRY_VERIFY(field("lineEditMass")->hasFocus());
    QCOMPARE(model->data(model->index(0, 0)).toString(), "CH4");
    QCOMPARE(fixture.window()->windowTitle(), "QUORVEL Entry Edit - (untitled) *");
}

// Each row gives the keys typed, the plain text shown after the commit, and the markup stored. For
// example, "R&D 2>1" is stored as "R&D 2&gt;1", with the ampersand untouched.
void TestSpeciesForm::typedTextComesBackAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");

    QTest::addRow("less and greater between spaces") << "T < 300 K, p > 1 bar"
                                                     << "T < 300 K, p > 1 bar"
                                                     << "T &lt; 300 K, p &gt; 1 bar";
    QTest::addRow("less, ampersand and greater") << "x<y and a<b R&D 2>1"
                                                 << "x<y and a<b R&D 2>1"
                                                 << "x&lt;y and a&lt;b R&D 2&gt;1";
    QTest::addRow("tag typed as text") << "<b>H</b><sub>2</sub>"
                                       << "<b>H</b><sub>2</sub>"
                                       << "&lt;b&gt;H&lt;/b&gt;&lt;sub&gt;2&lt;/sub&gt;";
    // Only '<' and '>' are escaped, so an entity typed as such is kept and reads back decoded.
    QTest::addRow("entity typed literally") << "a &lt; b"
                                            << "a < b"
                                            << "a &lt; b";
}

void TestSpeciesForm::typedTextComesBackAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);

    CleanTextEdit* name = field("lineEditSpecies");
    name->setFocus();
    QTRY_VERIFY(name->hasFocus());
    QTest::keyClicks(name, typed);
    // Tab has to leave the editor rather than insert a tab character, and the next field in the
    // focus order is the aliases editor.
    QTest::keyClick(name, Qt::Key_Tab);
    QTRY_VERIFY(field("textEditAliases")->hasFocus());

    // Read after the commit on purpose: the literal entity row can show "a < b" only if the editor
    // has been refilled from the stored markup.
    QCOMPARE(name->toPlainText(), shown);
    const QString value = model->data(model->index(0, SpeciesModel::NameColumn)).toString();
    QCOMPARE(value, stored);
    // The file writers' filter leaves the stored text as it is.
    QCOMPARE(cleanHtmlContent(value), value);
}

void TestSpeciesForm::leavingAFieldUnchangedMarksNothing_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("stored");

    QTest::addRow("empty name") << "lineEditSpecies" << 0 << QVariant();
    QTest::addRow("name with subscript") << "lineEditSpecies" << 0 << QVariant("CH<sub>4</sub>");
    QTest::addRow("name with escaped less and greater")
        << "lineEditSpecies" << 0 << QVariant("T &lt; 300 K, p &gt; 1 bar");
    QTest::addRow("aliases on two lines")
        << "textEditAliases" << 1 << QVariant("methane<br>marsh gas");
    // Masses are covered both as numbers and as text. 28.0 is included because a whole number can
    // be written with or without decimals, and that difference must not count as an edit.
    QTest::addRow("mass as loaded") << "lineEditMass" << 2 << QVariant(16.043);
    QTest::addRow("whole mass as loaded") << "lineEditMass" << 2 << QVariant(28.0);
    QTest::addRow("mass as text") << "lineEditMass" << 2 << QVariant("16.04");
}

void TestSpeciesForm::leavingAFieldUnchangedMarksNothing()
{
    QFETCH(QString, fieldName);
    QFETCH(int, column);
    QFETCH(QVariant, stored);

    if (stored.isValid())
        QVERIFY(model->setData(model->index(0, column), stored));
    fixture.window()->updateWindowTitle(false);

    CleanTextEdit* edit = field(qPrintable(fieldName));
    moveFocus(edit, field("lineEditVIEComment"));

    QCOMPARE(fixture.window()->windowTitle(), "QUORVEL Entry Edit - (untitled)");
    QCOMPARE(model->data(model->index(0, column)), stored);
}

void TestSpeciesForm::pictureIsScaledToFitTheLabel_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<bool>("fitsWidth");

    // fitsWidth tells which side reaches the label's edge first. At 4000 x 100 the ratio is 40, so
    // the label's 150 pixels of height would be reached only at a width of 6000.
    QTest::addRow("wide") << QSize(4000, 100) << true;
    QTest::addRow("tall") << QSize(100, 900) << false;
    // With a ratio of 4, the width is the limit as long as the label is no wider than 600 pixels
    // (4 x 150).
    QTest::addRow("small is enlarged") << QSize(40, 10) << true;
}

void TestSpeciesForm::pictureIsScaledToFitTheLabel()
{
    QFETCH(QSize, pictureSize);
    QFETCH(bool, fitsWidth);

    QImage picture(pictureSize, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(
        model->setData(model->index(0, SpeciesModel::ImageColumn), QVariant::fromValue(picture)));

    const QSize labelSize = imageLabel()->size();
    const QSize shown = imageLabel()->pixmap().size();
    QVERIFY(!shown.isEmpty());
    QVERIFY(shown.width() <= labelSize.width() && shown.height() <= labelSize.height());
    if (fitsWidth)
        QCOMPARE(shown.width(), labelSize.width());
    else
        QCOMPARE(shown.height(), labelSize.height());
    // Proportions are kept (within a pixel of rounding).
    const double aspect = double(pictureSize.width()) / pictureSize.height();
    QVERIFY(qAbs(shown.width() - shown.height() * aspect) <= qMax(1.0, aspect));
    QCOMPARE(fixture.window()->windowTitle(), "QUORVEL Entry Edit - (untitled) *");
}

void TestSpeciesForm::samePictureLeavesLabelAlone()
{
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QModelIndex index = model->index(0, SpeciesModel::ImageColumn);
    QVERIFY(model->setData(index, QVariant::fromValue(picture)));
    // The cache key identifies the pixmap's content instance, so a newly made pixmap would have
    // another key even with equal pixels.
    const qint64 shownKey = imageLabel()->pixmap().cacheKey();

    // Filled separately instead of copied from the first picture, so the two share no data and can
    // be recognised as equal only by their pixels.
    QImage copy(300, 200, QImage::Format_RGB32);
    copy.fill(Qt::red);
    QVERIFY(model->setData(index, QVariant::fromValue(copy)));
    QCOMPARE(imageLabel()->pixmap().cacheKey(), shownKey);

    QVERIFY(model->setData(index, QVariant()));
    QVERIFY(imageLabel()->pixmap().isNull());
}

void TestSpeciesForm::pictureLabelKeepsItsHeight()
{
    auto* dock = fixture.window()->findChild<QDockWidget*>(QStringLiteral("speciesDock"));
    fixture.window()->resize(1272, 2000);
    dock->resize(dock->width(), 1900);
    QTRY_VERIFY(dock->height() > 1000);
    QCOMPARE(imageLabel()->height(), 150);
}

// Supplies main() with an application object and runs the private slots. The moc output is
// included after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSpeciesForm)
#include "tst_speciesform.moc"

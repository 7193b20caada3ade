#include "app/mainwindow.h"

#include "spectrum/spectrumwindow.h"
#include "tests/support/mainwindowfixture.h"
#include "tests/support/messageboxcatcher.h"
#include "widgets/cleantextedit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

// Subscript and superscript through Ctrl+B and Ctrl+P on the field that has
// the focus, in the species form and in a spectrum window.
class TestFormatting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toggle_data();
    void toggle();
    void refusal_data();
    void refusal();
    void runBeyondTheLimitIsRefused();

private:
    QWidget* findField(const QString& name);
    void focus(QWidget* widget);

    MainWindowFixture fixture;
};

void TestFormatting::init()
{
    // Offscreen, a shortcut reaches the window only once it is active.
    QVERIFY(fixture.start(MainWindowFixture::Showing::MadeActive));
    // One spectrum window, for its fields.
    fixture.trigger("actionNew");
    QCOMPARE(fixture.window()->findChild<QMdiArea*>()->subWindowList().size(), 1);
}

void TestFormatting::cleanup()
{
    fixture.stop();
}

// A field of the species form, or of the spectrum window when the name says
// "spectrum:".
QWidget* TestFormatting::findField(const QString& name)
{
    const QString spectrumPrefix = QStringLiteral("spectrum:");
    if (!name.startsWith(spectrumPrefix))
        return fixture.window()->findChild<QWidget*>(name);
    const QMdiSubWindow* subWindow =
        fixture.window()->findChild<QMdiArea*>()->subWindowList().first();
    return subWindow->widget()->findChild<QWidget*>(name.mid(spectrumPrefix.size()));
}

void TestFormatting::focus(QWidget* widget)
{
    widget->setFocus();
    // The focus may arrive only once events are processed, so this polls for it. A failure returns
    // from this helper alone; the calling test goes on, marked as failed.
    QTRY_COMPARE(QApplication::focusWidget(), widget);
}

// Anchor and position count characters of the plain text, not of the HTML: in the first row, 1 to
// 2 is the 2 of H2O. The last two columns are the HTML after the first and after the second press.
void TestFormatting::toggle_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("once");
    QTest::addColumn<QString>("twice");

    // The second press on the same selection undoes the first; the decision
    // is taken at the cursor, the end where the selection was finished.
    const int b = Qt::Key_B;
    const int p = Qt::Key_P;
    QTest::addRow("sub in the sum formula") << "lineEditSumFormula"
                                            << "H2O" << 1 << 2 << b << "H<sub>2</sub>O"
                                            << "H2O";
    QTest::addRow("sup in the name") << "lineEditSpecies"
                                     << "CH4+" << 3 << 4 << p << "CH4<sup>+</sup>"
                                     << "CH4+";
    // The second press ends at plain text, not at the subscript the row began with.
    QTest::addRow("sup replaces sub") << "lineEditSumFormula"
                                      << "H<sub>2</sub>O" << 1 << 2 << p << "H<sup>2</sup>O"
                                      << "H2O";
    QTest::addRow("sub replaces sup") << "lineEditSumFormula"
                                      << "CH<sup>4</sup>" << 2 << 3 << b << "CH<sub>4</sub>"
                                      << "CH4";
    // The selection is 2H6 and the cursor stands behind the 6, which is normal, so the first press
    // makes all three characters subscript, whatever the 2 was before.
    QTest::addRow("partly sub, normal at the cursor")
        << "lineEditSumFormula"
        << "C<sub>2</sub>H6" << 1 << 4 << b << "C<sub>2H6</sub>"
        << "C2H6";
    // Here the 6 before the cursor is already subscript, so the first press clears the whole
    // selection. The second makes all of it subscript, which is not the HTML the row began with.
    QTest::addRow("partly sub, sub at the cursor") << "lineEditSumFormula"
                                                   << "C2<sub>H6</sub>" << 1 << 4 << b << "C2H6"
                                                   << "C<sub>2H6</sub>";
    // The line break counts as one character, from 7 to 8, so 6 to 9 takes the e, the break and
    // the R. Each line gets its own pair of tags.
    QTest::addRow("aliases across a line break")
        << "textEditAliases"
        << "Methane<br>R50" << 6 << 9 << b << "Methan<sub>e</sub><br><sub>R</sub>50"
        << "Methane<br>R50";
    QTest::addRow("spectrum title") << "spectrum:lineEditTitle"
                                    << "CH4+ TPES" << 2 << 4 << p << "CH<sup>4+</sup> TPES"
                                    << "CH4+ TPES";
    QTest::addRow("spectrum comments") << "spectrum:textEditComments"
                                       << "cm-1" << 2 << 4 << p << "cm<sup>-1</sup>"
                                       << "cm-1";
}

void TestFormatting::toggle()
{
    QFETCH(QString, field);
    QFETCH(QString, html);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(int, key);
    QFETCH(QString, once);
    QFETCH(QString, twice);

    // The cast gives null when the field is missing or of another class, and the check then ends
    // the row before the pointer is used.
    auto* edit = qobject_cast<CleanTextEdit*>(findField(field));
    QVERIFY(edit);
    edit->setCleanedHtml(html);
    focus(edit);
    QTextCursor cursor = edit->textCursor();
    // The first call moves anchor and position together, the second only the position, which makes
    // the selection. The cursor is a copy, so the field selects nothing until setTextCursor().
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);

    // Lives through both presses, so that the check at the end covers a box from either.
    const MessageBoxCatcher catcher;
    QTest::keyClick(edit, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(edit->cleanedHtml(), once);
    // Still selected, so that the command can be repeated at once.
    QCOMPARE(edit->textCursor().anchor(), anchor);
    QCOMPARE(edit->textCursor().position(), position);

    QTest::keyClick(edit, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(edit->cleanedHtml(), twice);
    QVERIFY(catcher.boxes().isEmpty());
    QCOMPARE(QApplication::focusWidget(), edit);
}

// Two refusals are told apart: a warning when no field that takes formatting has the focus, and an
// information box when such a field has no selection.
void TestFormatting::refusal_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString noField = QStringLiteral("No Text Field Focused");
    const QString focusText = QStringLiteral("Please focus on a text field to apply formatting.");
    const QString noSelection = QStringLiteral("No Selection");
    const QString selectText = QStringLiteral("Please select text to format.");
    const auto warning = QMessageBox::Warning;

    // An empty name: nothing has the focus.
    QTest::addRow("nothing focused, sub") << ""
                                          << "actionSubscript" << warning << noField << focusText;
    QTest::addRow("nothing focused, sup") << ""
                                          << "actionSuperscript" << warning << noField << focusText;
    QTest::addRow("points editor") << "spectrum:textEditSpect"
                                   << "actionSubscript" << warning << noField << focusText;
    QTest::addRow("type box") << "spectrum:comboBoxType"
                              << "actionSuperscript" << warning << noField << focusText;
    QTest::addRow("field without selection, sub")
        << "lineEditSumFormula"
        << "actionSubscript" << QMessageBox::Information << noSelection << selectText;
    QTest::addRow("spectrum field without selection, sup")
        << "spectrum:lineEditTitle"
        << "actionSuperscript" << QMessageBox::Information << noSelection << selectText;
}

void TestFormatting::refusal()
{
    QFETCH(QString, focused);
    QFETCH(QString, action);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QString, title);
    QFETCH(QString, text);

    // Every text field holds text, so that a change would show.
    const QList<CleanTextEdit*> fields = fixture.window()->findChildren<CleanTextEdit*>();
    for (CleanTextEdit* field : fields)
        field->setCleanedHtml(QStringLiteral("H2O"));
    auto* points = findField(QStringLiteral("spectrum:textEditSpect"));
    static_cast<QPlainTextEdit*>(points)->setPlainText(QStringLiteral("12.6 1"));
    static_cast<QPlainTextEdit*>(points)->selectAll();
    if (focused.isEmpty()) {
        if (QWidget* widget = QApplication::focusWidget())
            widget->clearFocus();
        QTRY_VERIFY(!QApplication::focusWidget());
    } else {
        focus(findField(focused));
    }

    {
        const MessageBoxCatcher catcher;
        fixture.window()->findChild<QAction*>(action)->trigger();
        QCOMPARE(catcher.boxes().size(), 1);
        const MessageBoxCatcher::Box& box = catcher.boxes().first();
        QCOMPARE(box.icon, icon);
        QCOMPARE(box.title, title);
        QCOMPARE(box.text, text);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.parent.data(), fixture.window());
    }
    for (const CleanTextEdit* field : fields)
        QCOMPARE(field->cleanedHtml(), QStringLiteral("H2O"));
    QCOMPARE(static_cast<QPlainTextEdit*>(points)->toPlainText(), QStringLiteral("12.6 1"));
}

// The tags of a run count towards the 1 MB a field holds: a subscript that
// would take the field beyond is not made, and nothing else is said.
void TestFormatting::runBeyondTheLimitIsRefused()
{
    auto* edit = qobject_cast<CleanTextEdit*>(findField("lineEditSumFormula"));
    QVERIFY(edit);
    // Two characters short of the limit; "<sub></sub>" would add eleven.
    const QString within = QStringLiteral("ab ").repeated(349524) + "H2";
    // 349,524 times 3 is 1,048,572, and H2 makes it 1,048,574. Eleven more would be 1,048,585,
    // beyond the 1,048,576 allowed.
    QCOMPARE(within.size(), (1 << 20) - 2);
    edit->setCleanedHtml(within);
    focus(edit);
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    // Selects the last character, the 2, from right to left: the anchor stays at the end and the
    // cursor stops before the 2.
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);

    const MessageBoxCatcher catcher;
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(edit->cleanedHtml(), within);
    QVERIFY(catcher.boxes().isEmpty());
}

// The moc file is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestFormatting)
#include "tst_formatting.moc"

/*
 * Drives SingleLineTextEdit through key presses, pastes and font changes, and checks that its
 * content stays on one line and its height follows the document. Most tests set the content with
 * setCleanedHtml(), act on the field, then read it back with cleanedHtml() and look at block
 * count, cursor or height. Each test gets a new editor from init(), and fittedHeight() supplies
 * the height that the field is measured against.
 */
#include "widgets/singlelinetextedit.h"

#include "tests/support/clipboardtext.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <functional>
#include <memory>

namespace {

// Computes the expected height independently of the field: the document is laid out at its natural
// size, the fraction of its height is dropped and 5 is added, so 20.8 gives 25. The layout must
// come first, or the size read could be an old one.
int fittedHeight(SingleLineTextEdit& editor)
{
    editor.document()->adjustSize();
    return static_cast<int>(editor.document()->size().height()) + 5;
}

// Records the key presses that the child editor leaves to it.
class KeyRecorder : public QWidget
{
public:
    QList<int> keys;

protected:
    // Does not call the base class, so the event stays accepted and goes no further up.
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
};

using Edit = std::function<void(SingleLineTextEdit&)>;

} // namespace

// Lets QTest store an Edit in a data column. The macro has to stand at global scope, hence outside
// the namespace above.
Q_DECLARE_METATYPE(Edit)

class TestSingleLineTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void newFieldFitsOneLine();
    void lineBreakKeysAreIgnored_data();
    void lineBreakKeysAreIgnored();
    void lineBreakKeysReachParent();
    void otherKeysAreTyped();
    void pasteInsertsOneLine_data();
    void pasteInsertsOneLine();
    void pasteIgnoresHtml();
    void pasteStopsAtTheLimit();
    void heightRefits_data();
    void heightRefits();
    void longTextScrollsSideways();

private:
    std::unique_ptr<SingleLineTextEdit> editor;
};

void TestSingleLineTextEdit::init()
{
    editor = std::make_unique<SingleLineTextEdit>();
}

void TestSingleLineTextEdit::cleanup()
{
    editor.reset();
}

void TestSingleLineTextEdit::construction()
{
    // The name would be that of the base class if the class lacked its own Q_OBJECT.
    QCOMPARE(editor->metaObject()->className(), "SingleLineTextEdit");
    QVERIFY(editor->acceptRichText());
    // Tab moves on to the next widget instead of typing a tab into the line.
    QVERIFY(editor->tabChangesFocus());
    QCOMPARE(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(editor->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(editor->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(editor->frameStyle(), 0);
    QCOMPARE(editor->lineWrapMode(), QTextEdit::NoWrap);
    QCOMPARE(editor->styleSheet(),
             QStringLiteral("background-color: white; border: 1px solid gray; padding: 2px;"));
}

void TestSingleLineTextEdit::newFieldFitsOneLine()
{
    const int expected = fittedHeight(*editor);
    // Equal minimum and maximum pin the height, so a layout cannot stretch the field.
    QCOMPARE(editor->minimumHeight(), expected);
    QCOMPARE(editor->maximumHeight(), expected);
    QCOMPARE(editor->height(), expected);
}

void TestSingleLineTextEdit::lineBreakKeysAreIgnored_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    QTest::addRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::addRow("Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::addRow("Shift+Return") << int(Qt::Key_Return)
                                  << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::addRow("Ctrl+Enter") << int(Qt::Key_Enter)
                                << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier);
}

void TestSingleLineTextEdit::lineBreakKeysAreIgnored()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    editor->setCleanedHtml(QStringLiteral("H<sub>2</sub>O"));
    QTextCursor cursor = editor->textCursor();
    // Positions count characters, not tags: 1 is between "H" and "2", where a break would split
    // the text and be noticed.
    cursor.setPosition(1);
    editor->setTextCursor(cursor);

    // The event is built by hand so that its accepted flag can be read after sending.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(editor.get(), &event);
    QVERIFY(!event.isAccepted());
    QCOMPARE(editor->document()->blockCount(), 1);
    // The block count alone is not enough: Shift+Return in a QTextEdit puts in a line separator,
    // which stays within one block.
    QCOMPARE(editor->cleanedHtml(), QStringLiteral("H<sub>2</sub>O"));
}

void TestSingleLineTextEdit::lineBreakKeysReachParent()
{
    KeyRecorder parent;
    // Owned by the parent, which deletes it when the test ends.
    auto* child = new SingleLineTextEdit(&parent);
    QTest::keyClick(child, Qt::Key_Return);
    QTest::keyClick(child, Qt::Key_A);
    // The letter is missing here because the child used it; only the ignored Return was passed on.
    QCOMPARE(parent.keys, QList<int>{Qt::Key_Return});
    QCOMPARE(child->cleanedHtml(), QStringLiteral("a"));
}

void TestSingleLineTextEdit::otherKeysAreTyped()
{
    QKeyEvent event(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(editor.get(), &event);
    QVERIFY(event.isAccepted());
    QCOMPARE(editor->cleanedHtml(), QStringLiteral("x"));
}

// The anchor and position columns are character positions before the paste. Equal values mean a
// bare cursor, and an anchor behind the position in the text, as in 1 and 3, a forward selection;
// 3 and 1 select the same text backward.
void TestSingleLineTextEdit::pasteInsertsOneLine_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("cursorAfter");

    // The character a text document uses for a line break within a paragraph, so it must become a
    // space as a line feed does.
    const QString ls = QString(QChar(QChar::LineSeparator));
    // The simplified text has 23 characters and goes in at 2, which puts the cursor at 25. No
    // space is added between "ab" and "one".
    QTest::addRow("white space simplified")
        << "ab" << 2 << 2 << "  one\ntwo\tthree   four\r\nfive \t "
        << "abone two three four five" << 25;
    QTest::addRow("line separator simplified") << QString() << 0 << 0 << "a" + ls + "b"
                                               << "a b" << 3;
    // Nothing is left after simplifying, so text and cursor stay as they were.
    QTest::addRow("only white space") << "ab" << 1 << 1 << " \n\t "
                                      << "ab" << 1;
    // "X Y" replaces "bc": three characters from position 1 leave the cursor at 4.
    QTest::addRow("over a selection") << "abcd" << 1 << 3 << " X\nY "
                                      << "aX Yd" << 4;
    QTest::addRow("over a backward selection") << "abcd" << 3 << 1 << "Z"
                                               << "aZd" << 2;
    QTest::addRow("inside a superscript run") << "x<sup>ab</sup>" << 2 << 2 << " 1\n2 "
                                              << "x<sup>a1 2b</sup>" << 5;
    // Pasted text takes the format of the character before the cursor, so here it joins the run;
    // in the next row that character is the plain "H" and the "e" stays outside.
    QTest::addRow("at the end of a subscript run") << "H<sub>2</sub>" << 2 << 2 << "3"
                                                   << "H<sub>23</sub>" << 3;
    QTest::addRow("before a subscript run") << "H<sub>2</sub>" << 1 << 1 << "e"
                                            << "He<sub>2</sub>" << 2;
}

void TestSingleLineTextEdit::pasteInsertsOneLine()
{
    QFETCH(QString, content);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    QFETCH(int, cursorAfter);

    editor->setCleanedHtml(content);
    QTextCursor cursor = editor->textCursor();
    // The first call moves both ends of the selection and the second only the position, so the
    // order matters.
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    ClipboardText::set(clipboard);

    editor->paste();
    QCOMPARE(editor->cleanedHtml(), expected);
    QCOMPARE(editor->document()->blockCount(), 1);
    QCOMPARE(editor->textCursor().position(), cursorAfter);
    QVERIFY(!editor->textCursor().hasSelection());
}

void TestSingleLineTextEdit::pasteIgnoresHtml()
{
    // The clipboard takes ownership, so the object is not deleted here.
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>N</b><sub>2</sub><p>x</p>"));
    mime->setText(QStringLiteral("N2 x"));
    QGuiApplication::clipboard()->setMimeData(mime);

    editor->paste();
    // The field accepts rich text, yet the plain form is pasted: the "2" arrives without its
    // subscript.
    QCOMPARE(editor->cleanedHtml(), QStringLiteral("N2 x"));
}

// The one-line paste, which inserts the text itself, keeps the field's text
// within 1 MB (1,048,576 characters) as every edit of a field does.
void TestSingleLineTextEdit::pasteStopsAtTheLimit()
{
    // Three characters repeated 349525 times make 1,048,575, one short of the limit.
    const QString start = QStringLiteral("ab ").repeated(349525);
    QCOMPARE(start.size(), (1 << 20) - 1);
    editor->setCleanedHtml(start);
    editor->moveCursor(QTextCursor::End);
    // The "b" fills the last free place, so the "c" must be dropped.
    for (const char* pasted : {"b", "c"}) {
        ClipboardText::set(QString::fromLatin1(pasted));
        editor->paste();
    }
    QCOMPARE(editor->cleanedHtml(), start + "b");
}

void TestSingleLineTextEdit::heightRefits_data()
{
    QTest::addColumn<Edit>("edit");

    QTest::addRow("key press") << Edit(
        [](SingleLineTextEdit& e) { QTest::keyClick(&e, Qt::Key_A); });
    // Moves the cursor without changing the text, so the refit may not depend on a text change.
    QTest::addRow("arrow key") << Edit(
        [](SingleLineTextEdit& e) { QTest::keyClick(&e, Qt::Key_Left); });
    QTest::addRow("paste") << Edit([](SingleLineTextEdit& e) {
        ClipboardText::set(QStringLiteral("a"));
        e.paste();
    });
}

void TestSingleLineTextEdit::heightRefits()
{
    QFETCH(Edit, edit);

    // A larger font makes the document taller without refitting the field by itself.
    const int before = editor->height();
    QFont font = editor->document()->defaultFont();
    font.setPointSize(font.pointSize() * 4);
    editor->document()->setDefaultFont(font);
    // Shows that the font change alone left the height as it was, so the later growth comes from
    // the edit.
    QCOMPARE(editor->height(), before);

    edit(*editor);
    // Measured after the edit, since typing and pasting change the document.
    const int expected = fittedHeight(*editor);
    // Without this the test could pass although the larger font made no difference.
    QVERIFY(expected > before);
    QCOMPARE(editor->height(), expected);
}

void TestSingleLineTextEdit::longTextScrollsSideways()
{
    // Narrow enough that the text typed below cannot fit; only the width changes.
    editor->resize(80, editor->height());
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));

    QTest::keyClicks(editor.get(),
                     QStringLiteral("a long sum formula that cannot fit in the field"));
    QCOMPARE(editor->document()->blockCount(), 1);
    // Wrapped lines would still be one block, so the lines of the layout are counted as well.
    QCOMPARE(editor->document()->firstBlock().layout()->lineCount(), 1);
    // A hidden scroll bar still holds the offset, and a value above 0 shows that the view followed
    // the cursor.
    QVERIFY(editor->horizontalScrollBar()->value() > 0);
    QVERIFY(!editor->horizontalScrollBar()->isVisible());
    QVERIFY(!editor->verticalScrollBar()->isVisible());
}

QTEST_MAIN(TestSingleLineTextEdit)
#include "tst_singlelinetextedit.moc"

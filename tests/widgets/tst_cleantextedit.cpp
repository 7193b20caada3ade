/*
 * Tests CleanTextEdit, a text field whose cleanedHtml property gives its content as text with sub,
 * sup and br tags only. The tests fill the field's document from runs of formatted characters, set
 * the property or send key presses and pastes, and then compare the property, the document's raw
 * text, the cursor or the wrap mode. Where a table row needs an action and not just a text, it
 * holds a function that is applied to the field. Each row starts with a new field, so neither undo
 * steps nor a remembered text carry over from the row before.
 */
#include "widgets/cleantextedit.h"

#include "tests/support/clipboardtext.h"

#include <QAbstractItemModelTester>
#include <QDataWidgetMapper>
#include <QMetaProperty>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <memory>

namespace {

// One run of characters with one format. A '\n' in the text starts a new paragraph,
// QChar::LineSeparator breaks the line inside the paragraph.
struct Run
{
    QString text;
    QTextCharFormat format;
};
using Runs = QList<Run>;

// The format is left empty, so the run has neither a vertical alignment nor a font setting of its
// own.
Run plain(const QString& text)
{
    return {text, QTextCharFormat()};
}

Run aligned(const QString& text, QTextCharFormat::VerticalAlignment alignment)
{
    QTextCharFormat format;
    format.setVerticalAlignment(alignment);
    return {text, format};
}

Run sub(const QString& text)
{
    return aligned(text, QTextCharFormat::AlignSubScript);
}

Run sup(const QString& text)
{
    return aligned(text, QTextCharFormat::AlignSuperScript);
}

// Takes the run by value and changes only the weight, so bold(sub("a")) is still a subscript.
Run bold(Run run)
{
    run.format.setFontWeight(QFont::Bold);
    return run;
}

// The cursor moves past what it inserts, so the runs end up in the order given. It starts at
// position 0: in a document that already has content, the runs would go before it. No key event is
// involved, so characters can be placed that a key press would not insert, such as a tab.
void fill(QTextDocument* document, const Runs& runs)
{
    QTextCursor cursor(document);
    for (const Run& run : runs) {
        cursor.insertText(run.text, run.format);
    }
}

// This is the character that a <br> becomes when the toolkit reads HTML.
const QString lineSeparator = QString(QChar(QChar::LineSeparator));

using Edit = std::function<void(CleanTextEdit&)>;

} // namespace

// Lets the types be used as columns of the data tables. The macro has to stand outside the unnamed
// namespace, as it specialises a template of the toolkit.
Q_DECLARE_METATYPE(Runs)
Q_DECLARE_METATYPE(Edit)

class TestCleanTextEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void construction();
    void propertyContract();
    void extractsRestrictedRichText_data();
    void extractsRestrictedRichText();
    void setCleanedHtmlRoundTrip_data();
    void setCleanedHtmlRoundTrip();
    void readsAsGivenUntilChanged_data();
    void readsAsGivenUntilChanged();
    void typedLessIsEscapedAmpersandIsNot();
    void fieldGivenItsOwnTextKeepsIt_data();
    void fieldGivenItsOwnTextKeepsIt();
    void keptFieldShowsWhatReadingWould();
    void longWordIsBrokenAnywhere_data();
    void longWordIsBrokenAnywhere();
    void fieldStopsAtTheLimit_data();
    void fieldStopsAtTheLimit();
    void notifiesContentChanges_data();
    void notifiesContentChanges();
    void bindsThroughWidgetMapper();

private:
    std::unique_ptr<CleanTextEdit> editor;
};

void TestCleanTextEdit::init()
{
    editor = std::make_unique<CleanTextEdit>();
}

void TestCleanTextEdit::cleanup()
{
    editor.reset();
}

void TestCleanTextEdit::construction()
{
    // Tab leaves the field instead of typing a tab character, as is usual in a form.
    QVERIFY(editor->tabChangesFocus());
    QVERIFY(!editor->acceptRichText());
    QCOMPARE(editor->cleanedHtml(), QString());
}

// The widget mapper reaches the property by its name at run time, so a renamed or changed
// declaration would still compile there. This test notices it.
void TestCleanTextEdit::propertyContract()
{
    const QMetaObject* meta = editor->metaObject();
    QCOMPARE(meta->className(), "CleanTextEdit");
    const QMetaProperty property = meta->property(meta->indexOfProperty("cleanedHtml"));
    // An unknown name gives index -1 and with it an invalid property, which is caught here before
    // the other checks.
    QVERIFY(property.isValid());
    QCOMPARE(property.metaType(), QMetaType::fromType<QString>());
    QVERIFY(property.isReadable());
    QVERIFY(property.isWritable());
    QVERIFY(property.isStored());
    // A mapper that is given no property name takes the user property. This one is not it, so a
    // mapping has to name "cleanedHtml", as bindsThroughWidgetMapper() does.
    QVERIFY(!property.isUser());
    QVERIFY(!property.isResettable());
    QVERIFY(property.hasNotifySignal());
    QCOMPARE(property.notifySignal().name(), QByteArray("cleanedHtmlChanged"));
}

void TestCleanTextEdit::extractsRestrictedRichText_data()
{
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<QString>("expected");

    const QString ls = lineSeparator;
    QTextCharFormat italicRed;
    italicRed.setFontItalic(true);
    italicRed.setForeground(Qt::red);

    QTest::addRow("empty document") << Runs{} << QString();
    QTest::addRow("plain text") << Runs{plain("H2O")} << "H2O";
    QTest::addRow("subscript") << Runs{plain("H"), sub("2"), plain("O")} << "H<sub>2</sub>O";
    QTest::addRow("superscript") << Runs{plain("e"), sup("-")} << "e<sup>-</sup>";
    QTest::addRow("sub then sup") << Runs{plain("x"), sub("i"), sup("2")}
                                  << "x<sub>i</sub><sup>2</sup>";
    // A new paragraph and a line separator are written alike, as <br>; the text does not tell
    // which it was.
    QTest::addRow("two paragraphs") << Runs{plain("a\nb")} << "a<br>b";
    QTest::addRow("line separator") << Runs{plain("a" + ls + "b")} << "a<br>b";
    QTest::addRow("trailing empty paragraph") << Runs{plain("a\n")} << "a<br>";
    QTest::addRow("trailing line separator") << Runs{plain("a" + ls)} << "a<br>";
    // One newline makes two empty paragraphs, and the <br> stands between them.
    QTest::addRow("two empty paragraphs") << Runs{plain("\n")} << "<br>";
    QTest::addRow("empty paragraph between") << Runs{plain("a\n\nb")} << "a<br><br>b";
    // The tag is closed before the break and opened again after it, so a <br> never stands inside
    // <sub> here.
    QTest::addRow("sub run with line separator")
        << Runs{sub("a" + ls + "b")} << "<sub>a</sub><br><sub>b</sub>";
    // After the break the run is opened again although nothing of it is left, which gives an empty
    // <sub></sub>. A later test relies on such a text being read anew.
    QTest::addRow("sub run ending in line separator")
        << Runs{sub("a" + ls), plain("b")} << "<sub>a</sub><br><sub></sub>b";
    QTest::addRow("sub run across paragraphs")
        << Runs{sub("a\nb")} << "<sub>a</sub><br><sub>b</sub>";
    // The two runs differ in weight and so stay separate in the document; their tags are not
    // joined.
    QTest::addRow("adjacent sub runs of different formats")
        << Runs{bold(sub("a")), sub("b")} << "<sub>a</sub><sub>b</sub>";
    QTest::addRow("bold, italic and colour dropped")
        << Runs{bold(plain("C")), Run{"H", italicRed}, bold(sub("4"))} << "CH<sub>4</sub>";
    // The angle brackets are escaped, the ampersand is not.
    QTest::addRow("html special characters") << Runs{plain("a<b R&D x>y")} << "a&lt;b R&D x&gt;y";
    QTest::addRow("special characters in a run") << Runs{sup("<&>")} << "<sup>&lt;&&gt;</sup>";
    QTest::addRow("tag typed as text")
        << Runs{plain("<b>x</b><br>")} << "&lt;b&gt;x&lt;/b&gt;&lt;br&gt;";
    QTest::addRow("spaces kept") << Runs{plain("  a  b  ")} << "  a  b  ";
}

void TestCleanTextEdit::extractsRestrictedRichText()
{
    QFETCH(Runs, runs);
    QFETCH(QString, expected);

    fill(editor->document(), runs);
    QCOMPARE(editor->cleanedHtml(), expected);

    // The walk reads the document it is given, not the editor's own one.
    QTextDocument other;
    fill(&other, runs);
    // Puts something else in the field, so that a walk over the wrong document would show.
    editor->setCleanedHtml(QStringLiteral("unrelated"));
    QCOMPARE(editor->extractAllowedHtmlFromDocument(&other), expected);
}

// The three columns are the text given, the raw text the field then shows, with a line separator
// for each <br>, and the text the field would write for it. The table also serves
// readsAsGivenUntilChanged().
void TestCleanTextEdit::setCleanedHtmlRoundTrip_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("made");

    // "made" is the field's own form of what it shows, which an edit stores.
    const QString ls = lineSeparator;
    QTest::addRow("empty") << QString() << QString() << QString();
    QTest::addRow("sub and br") << "CH<sub>4</sub><br>x"
                                << "CH4" + ls + "x"
                                << "CH<sub>4</sub><br>x";
    QTest::addRow("sup") << "e<sup>-</sup>"
                         << "e-"
                         << "e<sup>-</sup>";
    QTest::addRow("line feed becomes space") << "a\nb"
                                             << "a b"
                                             << "a b";
    // Given and made differ here: untouched, the field returns "R&amp;D"; after an edit it writes
    // a bare ampersand.
    QTest::addRow("entity decoded") << "R&amp;D"
                                    << "R&D"
                                    << "R&D";
    QTest::addRow("non-breaking space entity") << "a&nbsp;b"
                                               << "a\u00a0b"
                                               << "a\u00a0b";
    QTest::addRow("escaped angle brackets kept escaped") << "a &lt;b&gt; c"
                                                         << "a <b> c"
                                                         << "a &lt;b&gt; c";
    QTest::addRow("white space collapsed") << "a  \t b"
                                           << "a b"
                                           << "a b";
    // White space at the start disappears, at the end one space is left, as the toolkit reads
    // HTML.
    QTest::addRow("leading and trailing spaces") << "  a b  "
                                                 << "a b "
                                                 << "a b ";
    QTest::addRow("other markup dropped") << "<b>N</b><i>O</i><sub>2</sub>"
                                          << "NO2"
                                          << "NO<sub>2</sub>";
}

void TestCleanTextEdit::setCleanedHtmlRoundTrip()
{
    QFETCH(QString, html);
    QFETCH(QString, shown);
    QFETCH(QString, made);

    editor->setCleanedHtml(html);
    QCOMPARE(editor->document()->toRawText(), shown);
    // Asks for the field's own form directly, past the text it remembers, while the property below
    // still gives the text as it was set.
    QCOMPARE(editor->extractAllowedHtmlFromDocument(editor->document()), made);
    // Left as it is, the field gives back the text to the letter.
    QCOMPARE(editor->cleanedHtml(), html);
    QCOMPARE(editor->property("cleanedHtml").toString(), html);
}

void TestCleanTextEdit::readsAsGivenUntilChanged_data()
{
    setCleanedHtmlRoundTrip_data();
}

void TestCleanTextEdit::readsAsGivenUntilChanged()
{
    QFETCH(QString, html);
    QFETCH(QString, made);

    editor->setCleanedHtml(html);
    // The key goes in before the first character. No row begins with a subscript or superscript,
    // so the x is expected outside any tag.
    editor->moveCursor(QTextCursor::Start);
    QTest::keyClick(editor.get(), Qt::Key_X);
    // After a real change the whole text is in the field's own form, not just the part that was
    // typed.
    QCOMPARE(editor->cleanedHtml(), "x" + made);

    // Typing and deleting it again, or undoing it, is no change.
    QTest::keyClick(editor.get(), Qt::Key_Backspace);
    // The content is again what it was after setting, so the text as given comes back, including
    // spaces and entities that the field does not show.
    QCOMPARE(editor->cleanedHtml(), html);
    QTest::keyClick(editor.get(), Qt::Key_Y);
    // The same return to the start by undo instead of deletion.
    QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor->extractAllowedHtmlFromDocument(editor->document()), made);
    QCOMPARE(editor->cleanedHtml(), html);

    // Content set by other means than the property is taken up as it is.
    editor->setPlainText(QStringLiteral("z"));
    QCOMPARE(editor->cleanedHtml(), QStringLiteral("z"));
}

void TestCleanTextEdit::typedLessIsEscapedAmpersandIsNot()
{
    QTest::keyClicks(editor.get(), QStringLiteral("a<b R&D"));
    QCOMPARE(editor->cleanedHtml(), QStringLiteral("a&lt;b R&D"));

    // What is stored reads back as what was typed.
    editor->setCleanedHtml(editor->cleanedHtml());
    QCOMPARE(editor->toPlainText(), QStringLiteral("a<b R&D"));
}

// A field committed to its model gets its own text back through the
// mapper. Where reading that text would show just what the field shows, the
// field keeps its content, and the cursor stays where the user left it;
// otherwise the field shows the text as read.
void TestCleanTextEdit::fieldGivenItsOwnTextKeepsIt_data()
{
    // The column "kept" tells whether the field leaves its content alone when it is given its own
    // text. "shown" is its raw text afterwards, with paragraphs written as line separators.
    QTest::addColumn<Runs>("runs");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("shown");

    const QString ls = lineSeparator;
    QTest::addRow("plain") << Runs{plain("Benzene")} << true << "Benzene";
    QTest::addRow("runs") << Runs{plain("C"), sub("6"), plain("H"), sub("6"), sup("+")} << true
                          << "C6H6+";
    QTest::addRow("line breaks") << Runs{plain("a" + ls + "b\nc")} << true
                                 << "a" + ls + "b" + ls + "c";
    QTest::addRow("no-break space") << Runs{plain("10\u00a0eV")} << true << "10\u00a0eV";
    // Both spaces are written out, but reading collapses them into one, so the field may not keep
    // what it has.
    QTest::addRow("two spaces") << Runs{plain("a  b")} << false << "a b";
    QTest::addRow("leading space") << Runs{plain(" a")} << false << "a";
    QTest::addRow("space after a line break")
        << Runs{plain("a" + ls + " b")} << false << "a" + ls + "b";
    QTest::addRow("tab") << Runs{plain("a\tb")} << false << "a b";
    // Stored as "a&lt;b", which would show the same "a<b"; the row settles that the field reads it
    // anew all the same.
    QTest::addRow("typed less-than") << Runs{plain("a<b")} << false << "a<b";
    // The typed ampersand is stored bare, so the text now contains an entity and reading turns it
    // into '<'.
    QTest::addRow("typed entity") << Runs{plain("a &lt; b")} << false << "a < b";
    // The text ends in "<sub></sub>b", and the empty run in it is why the field reads it.
    QTest::addRow("empty run") << Runs{sub("a" + ls), plain("b")} << false << "a" + ls + "b";
}

void TestCleanTextEdit::fieldGivenItsOwnTextKeepsIt()
{
    QFETCH(Runs, runs);
    QFETCH(bool, kept);
    QFETCH(QString, shown);

    fill(editor->document(), runs);
    // With the cursor at the end, its position tells later which way was taken: reading the text
    // puts it back to 0.
    editor->moveCursor(QTextCursor::End);
    const int end = editor->textCursor().position();
    const QString text = editor->cleanedHtml();
    editor->setCleanedHtml(text);

    // Whichever way was taken, the property returns the text that was just set.
    QCOMPARE(editor->cleanedHtml(), text);
    // A kept field may still have paragraphs where a field that read the text has line separators,
    // so both are compared as the latter.
    QCOMPARE(
        editor->document()->toRawText().replace(QChar::ParagraphSeparator, QChar::LineSeparator),
        shown);
    QCOMPARE(editor->textCursor().position(), kept ? end : 0);
}

// Differential: over many fields as typing makes them, one that keeps its
// content when given its own text shows exactly what a field that reads the
// text shows, character for character and run for run.
void TestCleanTextEdit::keptFieldShowsWhatReadingWould()
{
    // Besides letters these are the characters that reading HTML may change: several kinds of
    // white space, zero-width characters, markup characters, a surrogate pair and a control
    // character.
    const QStringList pieces = {
        "a", "b", "\u00e9", " ",           "  ",     "\u00a0", "\t",     "&",          "&lt;",
        "<", ">", "\n",     lineSeparator, "\u3000", "\u200b", "\ufeff", "\U0001F600", "\u0001"};
    const QTextCharFormat::VerticalAlignment alignments[] = {QTextCharFormat::AlignNormal,
                                                             QTextCharFormat::AlignSubScript,
                                                             QTextCharFormat::AlignSuperScript};
    QRandomGenerator random(19);
    int keptCount = 0;
    int readCount = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        Runs runs;
        // The upper end is excluded, so a field gets one to seven runs.
        for (int i = int(random.bounded(1, 8)); i > 0; --i)
            runs.append(aligned(pieces.at(random.bounded(int(pieces.size()))),
                                alignments[random.bounded(3)]));
        CleanTextEdit typed;
        fill(typed.document(), runs);
        typed.moveCursor(QTextCursor::End);
        const QString text = typed.cleanedHtml();
        typed.setCleanedHtml(text);
        // Each run has at least one character, so the cursor was beyond 0 before the text was set;
        // it is at 0 now only if the text was read.
        const bool kept = typed.textCursor().position() > 0;
        (kept ? keptCount : readCount) += 1;

        // A new field has no content of its own to keep, so it shows what reading the text gives.
        CleanTextEdit read;
        read.setCleanedHtml(text);
        const auto shown = [](const CleanTextEdit& field) {
            return field.document()->toRawText().replace(QChar::ParagraphSeparator,
                                                         QChar::LineSeparator);
        };
        QCOMPARE(shown(typed), shown(read));
        // The raw text has no formats; this comparison finds a run whose subscript or superscript
        // differs.
        QCOMPARE(typed.extractAllowedHtmlFromDocument(typed.document()),
                 read.extractAllowedHtmlFromDocument(read.document()));
        QCOMPARE(typed.cleanedHtml(), read.cleanedHtml());
    }
    // Both ways were taken often enough to tell.
    QVERIFY2(keptCount > 100 && readCount > 100,
             qPrintable(QStringLiteral("%1 kept, %2 read").arg(keptCount).arg(readCount)));
}

// Breaking a word longer than a line at word boundaries takes the toolkit
// time that grows with the word's square, so a field holding a word of more
// than 1,000 characters breaks its lines anywhere, and at word boundaries
// again once no such word is left.
void TestCleanTextEdit::longWordIsBrokenAnywhere_data()
{
    // The edits run after this function has returned, so the functions stored in the rows capture
    // their texts by value.
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("anywhere");

    const QString word(1000, u'x');
    const auto given = [](const QString& text) {
        return Edit([text](CleanTextEdit& e) { e.setCleanedHtml(text); });
    };
    // 300,000 characters, but no word longer than two: the length of the text alone does not
    // change the wrapping.
    QTest::addRow("words given") << given(QStringLiteral("ab ").repeated(100000)) << false;
    // Exactly 1,000 characters is still allowed; the next row has one more.
    QTest::addRow("word at the length given") << given(word) << false;
    QTest::addRow("longer word given") << given(word + "x") << true;
    // A line break ends a word, so these are three words of 1,000 characters, not one of 3,000.
    QTest::addRow("words split by a line break")
        << given(word + "<br>" + word + "<br>" + word) << false;
    // A change of format does not end a word: this one has 2,001 characters.
    QTest::addRow("word across a subscript") << given(word + "<sub>2</sub>" + word) << true;
    // The clipboard is emptied again after the paste, so the text does not stay there for later
    // rows.
    QTest::addRow("longer word pasted") << Edit([word](CleanTextEdit& e) {
        ClipboardText::set(word + "x");
        e.paste();
        ClipboardText::set(QString());
    }) << true;
    QTest::addRow("word typed beyond the length") << Edit([word](CleanTextEdit& e) {
        e.setCleanedHtml(word);
        e.moveCursor(QTextCursor::End);
        QTest::keyClick(&e, Qt::Key_X);
    }) << true;
    // The wrap mode has to go back once the word is gone, not just be set when it comes.
    QTest::addRow("longer word deleted") << Edit([word](CleanTextEdit& e) {
        e.setCleanedHtml(word + "x");
        e.selectAll();
        QTest::keyClick(&e, Qt::Key_Delete);
    }) << false;
    QTest::addRow("longer word replaced") << Edit([word](CleanTextEdit& e) {
        e.setCleanedHtml(word + "x");
        e.setCleanedHtml(QStringLiteral("short"));
    }) << false;
}

void TestCleanTextEdit::longWordIsBrokenAnywhere()
{
    QFETCH(Edit, edit);
    QFETCH(bool, anywhere);

    edit(*editor);
    QCOMPARE(editor->wordWrapMode(),
             anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// A field's text grows to 1 MB (1,048,576 characters of restricted rich
// text) and no further: an edit that would take it beyond is undone, and
// redoing it does nothing. A text that is already longer may still shrink.
void TestCleanTextEdit::fieldStopsAtTheLimit_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("expected");

    // The limit counts characters as written, not as shown. At limit - 3, a typed '<' adds the
    // four of "&lt;" and reaches limit + 1.
    constexpr qsizetype limit = 1 << 20;
    // Gives exactly this many characters of short words: for 4 it repeats "ab " twice and cuts it
    // to "ab a". Short words keep the slow line breaking of long ones out of these rows.
    const auto words = [](qsizetype length) {
        return QStringLiteral("ab ").repeated(length / 3 + 1).left(length);
    };
    const auto typed = [](Qt::Key key) {
        return Edit([key](CleanTextEdit& e) { QTest::keyClick(&e, key); });
    };
    const auto pasted = [](const QString& text) {
        return Edit([text](CleanTextEdit& e) {
            ClipboardText::set(text);
            e.paste();
            ClipboardText::set(QString());
        });
    };
    // Only the key too many goes.
    QTest::addRow("keys up to the limit, then one beyond")
        << words(limit - 2) << Edit([](CleanTextEdit& e) { QTest::keyClicks(&e, "xyz"); })
        << words(limit - 2) + "xy";
    // The field is full, so the key has no effect.
    QTest::addRow("key beyond") << words(limit) << typed(Qt::Key_X) << words(limit);
    QTest::addRow("undo and redo near the limit")
        << words(limit - 2) << Edit([words](CleanTextEdit& e) {
               // Two keys reach the limit exactly. One undo must take back the second key alone,
               // and the redo, which leads to the limit but not beyond, must be carried out.
               QTest::keyClicks(&e, "xy");
               QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier);
               // A failure here leaves only this function, not the test; it is recorded, and
               // fieldStopsAtTheLimit() goes on.
               QCOMPARE(e.cleanedHtml(), words(limit - 2) + "x");
               QTest::keyClick(&e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
           })
        << words(limit - 2) + "xy";
    // A typed '<' is written as "&lt;".
    QTest::addRow("less-than beyond")
        << words(limit - 3) << typed(Qt::Key_Less) << words(limit - 3);
    QTest::addRow("paste up to the limit")
        << words(limit - 10) << pasted("0123456789") << words(limit - 10) + "0123456789";
    // Eleven characters where ten fit: the paste is refused as a whole, not shortened.
    QTest::addRow("paste beyond") << words(limit - 10) << pasted("0123456789!")
                                  << words(limit - 10);
    QTest::addRow("paste into an empty field beyond")
        << QString() << pasted(words(limit + 1)) << QString();
    QTest::addRow("subscript beyond") << words(limit - 5) << Edit([](CleanTextEdit& e) {
        QTextCursor cursor = e.textCursor();
        // Selects the last character, as the test has put the cursor at the end.
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        // Nothing is typed, but <sub> and </sub> add 11 characters to the written text: limit - 5
        // becomes limit + 6. The call returns false when the edit did not stay.
        QVERIFY(!e.editWithinLimit([&] { cursor.mergeCharFormat(format); }));
    }) << words(limit - 5);
    // The result is still beyond the limit, yet it is accepted because it is shorter than before.
    // Setting the property is not held to the limit either, or the row could not start like this.
    QTest::addRow("deletion from a longer text")
        << words(limit + 5) << typed(Qt::Key_Backspace) << words(limit + 4);
}

void TestCleanTextEdit::fieldStopsAtTheLimit()
{
    QFETCH(QString, start);
    QFETCH(Edit, edit);
    QFETCH(QString, expected);

    editor->setCleanedHtml(start);
    // The edits act at the cursor, and the expected texts count on the end.
    editor->moveCursor(QTextCursor::End);
    edit(*editor);
    QCOMPARE(editor->cleanedHtml(), expected);
    // An edit taken back for its length must not be reachable by redo, or the text could pass the
    // limit that way.
    editor->redo();
    QCOMPARE(editor->cleanedHtml(), expected);
}

void TestCleanTextEdit::notifiesContentChanges_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("changes");

    // Returns a cursor with the whole document selected and leaves the field's own cursor alone,
    // so a row can format the text without selecting it in the field.
    const auto selectAll = [](CleanTextEdit& e) {
        QTextCursor cursor = e.textCursor();
        cursor.select(QTextCursor::Document);
        return cursor;
    };
    const auto mergeIntoAll = [selectAll](const QTextCharFormat& format) {
        // Formats through the document's cursor, not through the field, so the signal has to
        // follow the document's changes.
        return Edit(
            [selectAll, format](CleanTextEdit& e) { selectAll(e).mergeCharFormat(format); });
    };
    QTextCharFormat subscript;
    subscript.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    QTextCharFormat boldFormat;
    boldFormat.setFontWeight(QFont::Bold);

    QTest::addRow("setCleanedHtml")
        << Edit([](CleanTextEdit& e) { e.setCleanedHtml(QStringLiteral("CO<sub>2</sub>")); })
        << true;
    QTest::addRow("typed character")
        << Edit([](CleanTextEdit& e) { QTest::keyClick(&e, Qt::Key_X); }) << true;
    QTest::addRow("backspace") << Edit([](CleanTextEdit& e) {
        e.moveCursor(QTextCursor::End);
        QTest::keyClick(&e, Qt::Key_Backspace);
    }) << true;
    QTest::addRow("subscript applied") << mergeIntoAll(subscript) << true;
    // Bold is not written to the text, so the property keeps its value, but the signal is still
    // expected: it may come without a new value.
    QTest::addRow("bold applied") << mergeIntoAll(boldFormat) << true;
    QTest::addRow("cleared") << Edit([](CleanTextEdit& e) { e.clear(); }) << true;
    // Moving the cursor or selecting text leaves the content as it is and must stay silent.
    QTest::addRow("cursor moved") << Edit([](CleanTextEdit& e) {
        e.moveCursor(QTextCursor::Start);
    }) << false;
    QTest::addRow("text selected")
        << Edit([selectAll](CleanTextEdit& e) { e.setTextCursor(selectAll(e)); }) << false;
}

void TestCleanTextEdit::notifiesContentChanges()
{
    QFETCH(Edit, edit);
    QFETCH(bool, changes);

    editor->setCleanedHtml(QStringLiteral("CO2"));
    editor->moveCursor(QTextCursor::End);
    // Created after the field was set up, so the signals of that step are not counted.
    QSignalSpy spy(editor.get(), &CleanTextEdit::cleanedHtmlChanged);
    edit(*editor);
    // Asks whether the signal came, not how often, since one edit may send it more than once.
    QCOMPARE(spy.count() > 0, changes);
}

void TestCleanTextEdit::bindsThroughWidgetMapper()
{
    QStandardItemModel model(1, 1);
    // Watches the model during the test and reports a failure if it breaks the rules for item
    // models.
    QAbstractItemModelTester tester(&model);
    model.setData(model.index(0, 0), QStringLiteral("H<sub>2</sub>O"));

    QDataWidgetMapper mapper;
    mapper.setModel(&model);
    mapper.addMapping(editor.get(), 0, "cleanedHtml");
    // Moves to row 0, which makes the mapper write the model's text into the field.
    mapper.toFirst();
    QCOMPARE(editor->cleanedHtml(), QStringLiteral("H<sub>2</sub>O"));

    editor->moveCursor(QTextCursor::End);
    // The key follows the O, outside the subscript, so the text only gains "&lt;" at its end.
    QTest::keyClicks(editor.get(), QStringLiteral("<"));
    // Writes the property to the model. The rest of the text must arrive there unchanged, with its
    // tags.
    QVERIFY(mapper.submit());
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("H<sub>2</sub>O&lt;"));
}

// The fields are widgets and some rows use the clipboard, so the tests need a full application
// object.
QTEST_MAIN(TestCleanTextEdit)
#include "tst_cleantextedit.moc"

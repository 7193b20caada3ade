#include "widgets/cleantextedit.h"

#include "widgets/restrictedrichtext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>

namespace {

void appendPart(QString& result, const QString& part, QTextCharFormat::VerticalAlignment alignment)
{
    switch (alignment) {
    case QTextCharFormat::AlignSuperScript:
        result += QLatin1String("<sup>") + part + QLatin1String("</sup>");
        break;
    case QTextCharFormat::AlignSubScript:
        result += QLatin1String("<sub>") + part + QLatin1String("</sub>");
        break;
    default:
        result += part;
        break;
    }
}

// Whether a field's text, read as HTML, gives a field that shows exactly this
// text: true only where no part of the reading changes it. The reading
// decodes entities (and a field's &lt; may stand for a typed '<' or for the
// four characters typed), turns every white space but the no-break space
// into a space, drops a space at the start of a line or after another space
// or a tag, and drops or joins empty and adjacent runs of one kind.
bool readsAsItself(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool droppedSpace =
            c == u' ' && (i == 0 || text.at(i - 1) == u' ' || text.at(i - 1) == u'>');
        const bool replaced = c == u'&' || (c != u' ' && c != QChar::Nbsp && c.isSpace()) ||
                              c.category() == QChar::Other_Control || c.isSurrogate();
        if (droppedSpace || replaced)
            return false;
    }
    for (const char16_t* joined :
         {u"<sub></sub>", u"<sup></sup>", u"</sub><sub>", u"</sup><sup>"}) {
        if (text.contains(QStringView(joined)))
            return false;
    }
    return true;
}

// The longest run of characters with no space or line break in it that a
// field wraps at word boundaries. Looking for a boundary in a longer one
// takes time that grows with its square: a word of 1 MB kept Open busy for
// seven minutes.
constexpr qsizetype longestWord = 1000;

// Whether the text, a field's own or one read as HTML, holds a longer run.
bool holdsLongWord(QStringView text)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u' ' || c == u'\t' || c == u'\n' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || (c == u'<' && text.sliced(i).startsWith(u"<br>")))
            run = 0;
        else if (++run > longestWord)
            return true;
    }
    return false;
}

} // namespace

CleanTextEdit::CleanTextEdit(QWidget* parent) : QTextEdit(parent)
{
    setTabChangesFocus(true);
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, &CleanTextEdit::onTextChanged);
}

CleanTextEdit::~CleanTextEdit() = default;

void CleanTextEdit::setFault(const QString& message)
{
    if (message == faultMessage)
        return;
    if (faultMessage.isEmpty()) {
        plainStyleSheet = styleSheet();
        plainToolTip = toolTip();
    }
    faultMessage = message;
    if (message.isEmpty()) {
        setStyleSheet(plainStyleSheet);
        setToolTip(plainToolTip);
        return;
    }
    // The fields' own sheets are lists of declarations, which a later one
    // overrides.
    setStyleSheet(plainStyleSheet + QStringLiteral(" border: 2px solid #d01010;"));
    setToolTip(message);
}

QString CleanTextEdit::cleanedHtml() const
{
    const QString content = extractAllowedHtmlFromDocument(document());
    return content == givenContent ? givenHtml : content;
}

void CleanTextEdit::setCleanedHtml(const QString& html)
{
    // A field committed to its model gets its own text back. Where the field
    // shows that text as reading it would, it is kept as it is: laying out a
    // long text again costs seconds a megabyte.
    const QString content = extractAllowedHtmlFromDocument(document());
    const bool shown = (content == givenContent && html == givenHtml) ||
                       (html == content && readsAsItself(content));
    if (shown) {
        givenContent = content;
    } else {
        // As for an insertion; going back to word boundaries before the old
        // text is gone would lay out a long word of that at them.
        if (holdsLongWord(html))
            fitWrapping(html);
        setHtml(html);
        givenContent = extractAllowedHtmlFromDocument(document());
    }
    givenHtml = html;
}

QString CleanTextEdit::extractAllowedHtmlFromDocument(QTextDocument* document) const
{
    QString result;
    for (QTextBlock block = document->begin(); block.isValid();) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) {
                continue;
            }
            QString text = fragment.text();
            // A typed '<' or '>' is written as an entity, so neither setHtml nor the
            // file filter takes it for the start of a tag. '&' stays as it is: stored
            // values have always had it raw, and setHtml reads a raw '&' as itself.
            text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
            text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            const QStringList parts = text.split(QLatin1Char('\n'));
            const QTextCharFormat::VerticalAlignment alignment =
                fragment.charFormat().verticalAlignment();
            for (qsizetype i = 0; i < parts.size(); ++i) {
                appendPart(result, parts.at(i), alignment);
                if (i + 1 < parts.size()) {
                    result += QLatin1String("<br>");
                }
            }
        }
        block = block.next();
        if (block.isValid()) {
            result += QLatin1String("<br>");
        }
    }
    return result;
}

bool CleanTextEdit::editWithinLimit(const std::function<void()>& edit, qsizetype incoming)
{
    // A character of the field is at most 15 of its text, as in
    // "<sub>&lt;</sub>", so only a field near the limit needs measuring.
    constexpr qsizetype longestPerCharacter = 15;
    if (limitedEdit || (document()->characterCount() + incoming) * longestPerCharacter <=
                           RestrictedRichText::maxLength) {
        edit();
        return true;
    }
    const qsizetype before = cleanedHtml().size();
    // One step to undo, however the edit would have joined the typing before it.
    limitedEdit = true;
    QTextCursor step(document());
    step.beginEditBlock();
    edit();
    step.endEditBlock();
    limitedEdit = false;
    const qsizetype after = cleanedHtml().size();
    // A text that was already longer may still lose characters.
    if (after <= RestrictedRichText::maxLength || after <= before)
        return true;
    undo();
    document()->clearUndoRedoStacks(QTextDocument::RedoStack);
    QApplication::beep();
    return false;
}

void CleanTextEdit::keyPressEvent(QKeyEvent* event)
{
    editWithinLimit([this, event] { QTextEdit::keyPressEvent(event); }, event->text().size());
}

void CleanTextEdit::insertFromMimeData(const QMimeData* source)
{
    const QString text = source->text();
    // A long word must not be laid out at word boundaries even once; the
    // field as a whole is fitted once the text is in.
    if (holdsLongWord(text))
        fitWrapping(text);
    editWithinLimit([this, source] { QTextEdit::insertFromMimeData(source); }, text.size());
}

void CleanTextEdit::onTextChanged()
{
    fitWrapping(document()->toRawText());
    emit cleanedHtmlChanged();
}

void CleanTextEdit::fitWrapping(QStringView text)
{
    if (lineWrapMode() == NoWrap)
        return;
    const QTextOption::WrapMode mode =
        holdsLongWord(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode)
        setWordWrapMode(mode);
}

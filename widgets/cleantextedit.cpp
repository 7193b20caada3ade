#include "widgets/cleantextedit.h"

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

} // namespace

CleanTextEdit::CleanTextEdit(QWidget* parent) : QTextEdit(parent)
{
    setTabChangesFocus(true);
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, &CleanTextEdit::onTextChanged);
}

CleanTextEdit::~CleanTextEdit() = default;

QString CleanTextEdit::cleanedHtml() const
{
    const QString content = extractAllowedHtmlFromDocument(document());
    return content == givenContent ? givenHtml : content;
}

void CleanTextEdit::setCleanedHtml(const QString& html)
{
    setHtml(html);
    givenHtml = html;
    givenContent = extractAllowedHtmlFromDocument(document());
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

void CleanTextEdit::onTextChanged()
{
    emit cleanedHtmlChanged();
}

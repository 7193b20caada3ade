#ifndef CLEANTEXTEDIT_H
#define CLEANTEXTEDIT_H

#include <QTextEdit>

#include <functional>

class QKeyEvent;
class QMimeData;
class QTextDocument;

// A text field whose content is read and written as HTML limited to sub, sup and br.
class CleanTextEdit : public QTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString cleanedHtml READ cleanedHtml WRITE setCleanedHtml NOTIFY cleanedHtmlChanged)

public:
    explicit CleanTextEdit(QWidget* parent = nullptr);
    ~CleanTextEdit() override;

    QString cleanedHtml() const;
    void setCleanedHtml(const QString& html);
    QString extractAllowedHtmlFromDocument(QTextDocument* document) const;

    // Makes an edit of the field (typing, pasting, formatting), undone again
    // when it takes the field's text beyond the longest a text value may be
    // (RestrictedRichText::maxLength); incoming is how many characters it
    // inserts. False, with a beep, when it was undone.
    bool editWithinLimit(const std::function<void()>& edit, qsizetype incoming = 0);

    // Shows what is wrong with the field's value on the field itself: a red
    // frame, and the message as its tool tip. An empty message gives back
    // the field's own frame and tool tip.
    void setFault(const QString& message);
    QString fault() const { return faultMessage; }

signals:
    void cleanedHtmlChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private slots:
    void onTextChanged();

private:
    // Wraps a text holding a word too long to break at word boundaries
    // anywhere, and other texts at word boundaries; a field that does not
    // wrap stays so.
    void fitWrapping(QStringView text);

    // The text last given and what the field made of it. While the field
    // still shows that, it reads as the text given, to the letter: leaving a
    // field the user did not change (or changed and changed back) must not
    // replace a stored value by the field's own form of it.
    QString givenHtml;
    QString givenContent;
    // Inside editWithinLimit, whose check covers the edits the edit makes.
    bool limitedEdit = false;
    // The fault shown, and the style sheet and tool tip it stands in for.
    QString faultMessage;
    QString plainStyleSheet;
    QString plainToolTip;
};

#endif // CLEANTEXTEDIT_H

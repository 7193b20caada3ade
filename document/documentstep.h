#ifndef DOCUMENTSTEP_H
#define DOCUMENTSTEP_H

#include <QString>

class SpeciesDocument;

// One change of a document that Undo takes back and Redo makes again. It
// keeps what it needs for that, not a copy of the document; the document
// applies it with its own changes told as no edit of the user's.
class DocumentStep
{
public:
    explicit DocumentStep(QString text) : name(std::move(text)) {}
    virtual ~DocumentStep() = default;
    DocumentStep(const DocumentStep&) = delete;
    DocumentStep& operator=(const DocumentStep&) = delete;

    // "Normalize": the step as Undo and Redo name it.
    const QString& text() const { return name; }
    virtual void undo(SpeciesDocument* document) = 0;
    virtual void redo(SpeciesDocument* document) = 0;
    // About how many bytes it holds, towards the history's limit.
    virtual qint64 size() const = 0;
    // Takes a step that follows at once into this one, when to the user both
    // are one; false when they are not.
    virtual bool absorb(const DocumentStep& later)
    {
        Q_UNUSED(later)
        return false;
    }

private:
    QString name;
};

#endif // DOCUMENTSTEP_H

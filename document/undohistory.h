#ifndef UNDOHISTORY_H
#define UNDOHISTORY_H

#include <QObject>

#include <memory>

class DocumentStep;
class QUndoStack;
class SpeciesDocument;

// The steps of a document on a QUndoStack, at most maxSteps of them holding
// at most maxBytes together: past either, the oldest go.
class UndoHistory : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxSteps = 100;
    static constexpr qint64 maxBytes = qint64(500) * 1000 * 1000;

    explicit UndoHistory(SpeciesDocument* document);
    ~UndoHistory() override;

    QUndoStack* stack() const { return undoStack; }
    // A step already made: Redo makes it again after an undo.
    void push(std::unique_ptr<DocumentStep> step);
    // The bytes the steps hold.
    qint64 size() const;
    // For tests, which cannot fill 500 MB.
    void setByteLimit(qint64 bytes) { byteLimit = bytes; }
    // True while the stack is built again without its oldest steps: it
    // passes through states that are none of the document's.
    bool isRebuilding() const { return rebuilding; }

private:
    void dropOldest();

    SpeciesDocument* document;
    QUndoStack* undoStack;
    qint64 byteLimit = maxBytes;
    bool rebuilding = false;
};

#endif // UNDOHISTORY_H

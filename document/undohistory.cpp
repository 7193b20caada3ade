#include "document/undohistory.h"

#include "document/documentstep.h"
#include "document/speciesdocument.h"

#include <QList>
#include <QUndoCommand>
#include <QUndoStack>

namespace {
// A step on the stack. The step is shared, so that the stack can be built
// again without the oldest steps and without making any step again.
class StepCommand : public QUndoCommand
{
public:
    StepCommand(SpeciesDocument* document, std::shared_ptr<DocumentStep> step,
                const bool* rebuilding)
        : document(document), step(std::move(step)), rebuilding(rebuilding)
    {
        setText(this->step->text());
    }

    // The push's redo finds the step made already.
    void redo() override
    {
        if (made) {
            made = false;
            return;
        }
        document->applying([this] { step->redo(document); });
    }
    void undo() override
    {
        document->applying([this] { step->undo(document); });
    }
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override
    {
        // Steps pushed again were apart before and stay apart.
        return !*rebuilding && step->absorb(*static_cast<const StepCommand*>(other)->step);
    }

    const std::shared_ptr<DocumentStep>& shared() const { return step; }

private:
    SpeciesDocument* document;
    std::shared_ptr<DocumentStep> step;
    const bool* rebuilding;
    bool made = true;
};

const StepCommand* commandAt(const QUndoStack* stack, int index)
{
    return static_cast<const StepCommand*>(stack->command(index));
}
} // namespace

UndoHistory::UndoHistory(SpeciesDocument* document)
    : QObject(document), document(document), undoStack(new QUndoStack(this))
{
    undoStack->setUndoLimit(maxSteps);
}

UndoHistory::~UndoHistory() = default;

void UndoHistory::push(std::unique_ptr<DocumentStep> step)
{
    undoStack->push(new StepCommand(document, std::move(step), &rebuilding));
    if (size() > byteLimit)
        dropOldest();
}

qint64 UndoHistory::size() const
{
    qint64 bytes = 0;
    for (int i = 0; i < undoStack->count(); ++i)
        bytes += commandAt(undoStack, i)->shared()->size();
    return bytes;
}

void UndoHistory::dropOldest()
{
    // A push leaves no step to redo, so every step is one made.
    QList<std::shared_ptr<DocumentStep>> steps;
    qint64 bytes = 0;
    for (int i = undoStack->count() - 1; i >= 0; --i) {
        const std::shared_ptr<DocumentStep>& step = commandAt(undoStack, i)->shared();
        bytes += step->size();
        if (bytes > byteLimit)
            break;
        steps.prepend(step);
    }
    const int dropped = undoStack->count() - int(steps.size());
    const int cleanIndex = undoStack->cleanIndex();
    rebuilding = true;
    undoStack->clear();
    // The saved state keeps its place among the steps kept, or is gone.
    const int keptClean = cleanIndex >= dropped ? cleanIndex - dropped : -1;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (i == keptClean)
            undoStack->setClean();
        undoStack->push(new StepCommand(document, steps.at(i), &rebuilding));
    }
    if (keptClean == int(steps.size()))
        undoStack->setClean();
    else if (keptClean < 0)
        undoStack->resetClean();
    rebuilding = false;
}

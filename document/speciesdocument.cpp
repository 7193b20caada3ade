#include "document/speciesdocument.h"

#include "document/picturestep.h"
#include "document/pointtextstep.h"
#include "document/speciesfieldstep.h"
#include "document/spectrumfieldstep.h"
#include "document/spectrumpresencestep.h"
#include "document/undohistory.h"
#include "species/speciesfile.h"
#include "species/speciesmodel.h"
#include "species/watchedfile.h"
#include "spectrum/numberformat.h"
#include "spectrum/spectrumenvelope.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumwindow.h"
#include "widgets/restrictedrichtext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QThreadPool>
#include <QUndoStack>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
qsizetype pointCount(const QJsonObject& record)
{
    // The earlier form holds one object per point; the current one two
    // arrays, which give no points at all unless they are of one length.
    if (record.contains(QStringLiteral("Spectrum")))
        return record.value(QStringLiteral("Spectrum")).toArray().size();
    const qsizetype energies = record.value(QStringLiteral("E")).toArray().size();
    return energies == record.value(QStringLiteral("I")).toArray().size() ? energies : 0;
}

SpeciesDocument::Refusal textRefusal(const QString& field, qsizetype length,
                                     const QString& record = QString())
{
    SpeciesDocument::Refusal refusal;
    refusal.kind = SpeciesDocument::Refusal::TextTooLarge;
    refusal.amount = length;
    refusal.field = field;
    refusal.record = record;
    return refusal;
}

// What a worker hands over.
struct ReadResult
{
    QJsonObject document;
    bool opened = false;
    QString problem;
    FileIdentity identity;
};
} // namespace

struct SpeciesDocument::Snapshot
{
    SpeciesModel::Snapshot species;
    QList<SpectrumModel::Snapshot> spectra;
    QJsonObject unreadMembers;
};

struct SpeciesDocument::RunningSave
{
    // Set before the write.
    QString path;
    bool check = false;
    Snapshot snapshot;
    quint64 changeCount = 0;
    quint64 replacementCount = 0;
    // Set by the write.
    SaveResult result;
    FileIdentity written;
    // Released once the write is over and its end is posted.
    QSemaphore done;
};

SpeciesDocument::SpeciesDocument(QObject* parent)
    : QObject(parent), speciesModel(new SpeciesModel(this)), history(new UndoHistory(this)),
      watched(new WatchedFile(this))
{
    connect(speciesModel, &QAbstractItemModel::dataChanged, this, &SpeciesDocument::noteEdit);
    // push() tells the state a rebuilt history ends in, and only that.
    connect(history->stack(), &QUndoStack::cleanChanged, this, [this] {
        if (!history->isRebuilding())
            updateModified();
    });
}

SpeciesDocument::~SpeciesDocument()
{
    // A save still writing is let finish, so that the file is whole.
    if (runningSave)
        runningSave->done.acquire();
    // The spectra may outlive the document in a view; none reports back.
    // One that no widget took, built without a spectrum parent, has no
    // other owner.
    for (const Entry& entry : std::as_const(entries)) {
        if (!entry.window)
            continue;
        entry.window->disconnect(this);
        if (!entry.window->parent())
            delete entry.window.data();
    }
}

void SpeciesDocument::setSpectrumParent(QWidget* parent)
{
    spectrumParent = parent;
}

void SpeciesDocument::setRunner(Runner work)
{
    runner = std::move(work);
}

void SpeciesDocument::setProgress(Progress steps)
{
    progress = std::move(steps);
}

QUndoStack* SpeciesDocument::undoStack() const
{
    return history->stack();
}

SpectrumWindow* SpeciesDocument::spectrumAt(int index) const
{
    return index >= 0 && index < entries.size() ? entries.at(index).window.data() : nullptr;
}

int SpeciesDocument::indexOf(const SpectrumWindow* spectrum) const
{
    if (!spectrum)
        return -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).window == spectrum)
            return i;
    }
    return -1;
}

QList<SpectrumWindow*> SpeciesDocument::spectra() const
{
    QList<SpectrumWindow*> windows;
    windows.reserve(entries.size());
    for (const Entry& entry : entries)
        windows.append(entry.window.data());
    return windows;
}

SpectrumWindow* SpeciesDocument::spectrumWithId(quint64 id) const
{
    for (const Entry& entry : entries) {
        if (entry.id == id)
            return entry.window.data();
    }
    return nullptr;
}

quint64 SpeciesDocument::idOf(const SpectrumWindow* spectrum) const
{
    const int index = indexOf(spectrum);
    return index < 0 ? 0 : entries.at(index).id;
}

void SpeciesDocument::setModified(bool changed)
{
    if (changed) {
        noteChange();
        fieldsEdited = true;
    } else {
        fieldsEdited = false;
        typing.clear();
        history->stack()->setClean();
    }
    updateModified();
}

void SpeciesDocument::noteEdit()
{
    if (applyingDepth > 0)
        return;
    noteChange();
    fieldsEdited = true;
    updateModified();
    emit changed();
}

void SpeciesDocument::noteChange()
{
    ++changeCount;
}

void SpeciesDocument::updateModified()
{
    const bool now = fieldsEdited || !typing.isEmpty() || !history->stack()->isClean();
    if (now == modified)
        return;
    modified = now;
    emit modifiedChanged(modified);
}

void SpeciesDocument::setPath(const QString& path)
{
    if (path == filePath)
        return;
    filePath = path;
    emit pathChanged(filePath);
}

void SpeciesDocument::applying(const std::function<void()>& change)
{
    ++applyingDepth;
    change();
    --applyingDepth;
}

SpeciesDocument::Refusal SpeciesDocument::refusalOfFile(const QString& path)
{
    Refusal refusal;
    const qint64 size = QFileInfo(path).size();
    if (size > SpeciesFile::maxFileSize) {
        refusal.kind = Refusal::FileTooLarge;
        refusal.amount = size;
    }
    return refusal;
}

SpeciesDocument::Refusal SpeciesDocument::refusalOfSpectrum(const QJsonObject& record)
{
    const qsizetype points = pointCount(record);
    if (points > SpectrumModel::maxPointCount) {
        Refusal refusal;
        refusal.kind = Refusal::SpectrumTooLarge;
        refusal.amount = points;
        return refusal;
    }
    const QString key = SpectrumModel::overlongText(record);
    if (!key.isEmpty())
        return textRefusal(key, record.value(key).toString().size());
    return Refusal();
}

SpeciesDocument::Refusal SpeciesDocument::refusalOfDocument(const QJsonObject& document)
{
    const QList<QJsonObject> records = SpeciesFile::spectrumRecords(document);
    if (records.size() > maxSpectrumCount) {
        Refusal refusal;
        refusal.kind = Refusal::TooManySpectra;
        refusal.amount = records.size();
        return refusal;
    }
    // Every spectrum's points first: the largest is named.
    qsizetype largest = 0;
    for (const QJsonObject& record : records)
        largest = std::max(largest, pointCount(record));
    if (largest > SpectrumModel::maxPointCount) {
        Refusal refusal;
        refusal.kind = Refusal::SpectrumTooLarge;
        refusal.amount = largest;
        return refusal;
    }
    const QJsonObject species = document.value(QStringLiteral("Species")).toObject();
    const QString key = SpeciesModel::overlongText(species);
    if (!key.isEmpty())
        return textRefusal(key, SpeciesModel::columnText(species, key).size());
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (!SpeciesFile::datasetKey().match(it.key()).hasMatch())
            continue;
        const QJsonObject record = it.value().toObject();
        const QString field = SpectrumModel::overlongText(record);
        if (!field.isEmpty())
            return textRefusal(field, record.value(field).toString().size(), it.key());
    }
    return Refusal();
}

bool SpeciesDocument::read(const QString& path, QJsonObject* document, bool* opened,
                           QString* problem, FileIdentity* identity)
{
    const auto result = std::make_shared<ReadResult>();
    const auto work = [result, path](const std::atomic_bool&) {
        result->document =
            SpeciesFile::readDocument(path, &result->opened, &result->problem, &result->identity);
    };
    if (runner) {
        if (!runner(tr("Reading %1...").arg(path), work))
            return false;
    } else {
        const std::atomic_bool stop{false};
        work(stop);
    }
    *document = std::move(result->document);
    *opened = result->opened;
    *problem = std::move(result->problem);
    *identity = result->identity;
    return true;
}

SpeciesDocument::OpenResult SpeciesDocument::open(const QString& path)
{
    OpenResult result;
    if (!QFileInfo::exists(path)) {
        result.outcome = OpenResult::NotFound;
        return result;
    }
    if ((result.refusal = refusalOfFile(path))) {
        result.outcome = OpenResult::Refused;
        return result;
    }
    // Read once: the document whose type is checked is the one loaded.
    QJsonObject document;
    bool opened = false;
    FileIdentity identity;
    if (!read(path, &document, &opened, &result.problem, &identity)) {
        result.outcome = OpenResult::Cancelled;
        return result;
    }
    if (!opened) {
        result.outcome = OpenResult::NotOpened;
        return result;
    }
    if (!SpeciesFile::isSpeciesDocument(document)) {
        result.outcome = OpenResult::NotSpeciesFile;
        result.holdsSpectrum = SpectrumEnvelope::holdsSpectrum(document);
        return result;
    }
    if ((result.refusal = refusalOfDocument(document))) {
        result.outcome = OpenResult::Refused;
        return result;
    }

    // Built out of sight, beside the document still open, which stays as it
    // is when the user cancels.
    const QList<QJsonObject> records = SpeciesFile::spectrumRecords(document);
    QList<SpectrumWindow*> built;
    built.reserve(records.size());
    for (const QJsonObject& record : records) {
        if (progress && !progress(int(built.size()), int(records.size()))) {
            qDeleteAll(built);
            result.outcome = OpenResult::Cancelled;
            return result;
        }
        built.append(buildSpectrum(&record));
        // A window built posts hundreds of events (polish and layout
        // requests). Left waiting, each new one for a widget that already
        // has one is compared with the whole queue, and so is every widget
        // destroyed: delivered now, the queue stays short however many
        // windows follow.
        QCoreApplication::sendPostedEvents();
    }

    clear();
    applying(
        [&] { speciesModel->loadFromJson(document.value(QStringLiteral("Species")).toObject()); });
    unreadDocumentMembers = SpeciesFile::unreadMembers(document);
    entries.reserve(built.size());
    for (SpectrumWindow* spectrum : std::as_const(built)) {
        const quint64 id = nextId++;
        entries.append({spectrum, id});
        attach(spectrum, id);
    }
    setPath(path);
    watched->watch(identity);
    setModified(false);
    emit spectraReplaced();
    return result;
}

SpeciesDocument::SaveResult SpeciesDocument::save(const QString& path, CompendiumChecker* checker)
{
    finishRunningSave();
    RunningSave save;
    save.check = checker != nullptr;
    beginSave(path, &save);
    write(&save);
    endSave(save);
    if (checker)
        *checker = save.result.findings;
    return save.result;
}

bool SpeciesDocument::startSave(const QString& path, bool check)
{
    if (runningSave)
        return false;
    const auto save = std::make_shared<RunningSave>();
    save->check = check;
    beginSave(path, save.get());
    runningSave = save;
    QThreadPool::globalInstance()->start([this, save] {
        write(save.get());
        // Posted before done is released: a document waiting for the save
        // in its destructor is still there to be posted to.
        QMetaObject::invokeMethod(
            this,
            [this, save] {
                if (runningSave == save)
                    finishRunningSave();
            },
            Qt::QueuedConnection);
        save->done.release();
    });
    return true;
}

void SpeciesDocument::beginSave(const QString& path, RunningSave* save)
{
    takeUpTyping();
    save->path = path;
    save->snapshot = snapshot();
    save->changeCount = changeCount;
    save->replacementCount = replacementCount;
    watched->pause();
}

void SpeciesDocument::write(RunningSave* save)
{
    const QJsonObject document = compose(save->snapshot);
    // The models' data is theirs alone again.
    save->snapshot = Snapshot();
    SaveResult& result = save->result;
    result.saved = JsonFileWriter::write(
        save->path, QJsonDocument(document), QJsonDocument::Indented, &result.errorText,
        &result.failure, JsonFileWriter::Progress(), &save->written);
    if (result.saved && save->check)
        result.findings.checkDocument(save->path, document);
}

void SpeciesDocument::endSave(const RunningSave& save)
{
    // After an open or a clean the document is another one, which the save
    // did not write.
    if (save.result.saved && save.replacementCount == replacementCount) {
        setPath(save.path);
        // What was just written is no change by another program.
        watched->watch(save.written);
        if (save.changeCount == changeCount) {
            setModified(false);
        } else {
            // Changed while it was written: no state of the history is the
            // one written, as fields may have been edited too.
            history->stack()->resetClean();
            updateModified();
        }
    }
    watched->resume();
}

void SpeciesDocument::finishRunningSave()
{
    if (!runningSave)
        return;
    const std::shared_ptr<RunningSave> save = std::exchange(runningSave, nullptr);
    save->done.acquire();
    endSave(*save);
    emit saveFinished(save->result);
}

void SpeciesDocument::clear()
{
    ++replacementCount;
    removeAllSpectra();
    setPath(QString());
    watched->watch(FileIdentity());
    unreadDocumentMembers = QJsonObject();
    applying([this] {
        for (int column = 0; column < speciesModel->columnCount(); ++column)
            speciesModel->setData(speciesModel->index(0, column), QVariant(), Qt::EditRole);
        speciesModel->startNewDocument();
    });
    history->stack()->clear();
    setModified(false);
}

void SpeciesDocument::adoptPath(const QString& path)
{
    setPath(path);
    watched->watch(path.isEmpty() ? FileIdentity() : FileIdentity::ofContent(path));
    setModified(true);
}

void SpeciesDocument::removeAllSpectra()
{
    // Told also when there are none, so that whatever shows the spectra
    // closes with the document.
    emit aboutToRemoveAll();
    if (entries.isEmpty())
        return;
    const QList<Entry> gone = std::exchange(entries, {});
    for (const Entry& entry : gone) {
        if (entry.window) {
            entry.window->disconnect(this);
            delete entry.window.data();
        }
    }
    typing.clear();
}

QJsonObject SpeciesDocument::compose() const
{
    return compose(snapshot());
}

std::function<QJsonObject()> SpeciesDocument::composer() const
{
    return [taken = snapshot()] { return compose(taken); };
}

SpeciesDocument::Snapshot SpeciesDocument::snapshot() const
{
    Snapshot taken;
    taken.species = speciesModel->snapshot();
    taken.spectra.reserve(entries.size());
    for (const Entry& entry : entries) {
        if (entry.window)
            taken.spectra.append(entry.window->spectrumModel()->snapshot());
    }
    taken.unreadMembers = unreadDocumentMembers;
    return taken;
}

QJsonObject SpeciesDocument::compose(const Snapshot& snapshot)
{
    QList<QJsonObject> records;
    records.reserve(snapshot.spectra.size());
    for (const SpectrumModel::Snapshot& spectrum : snapshot.spectra)
        records.append(SpectrumModel::recordOf(spectrum));
    return SpeciesFile::compose(SpeciesModel::recordOf(snapshot.species), records,
                                snapshot.unreadMembers);
}

CompendiumChecker SpeciesDocument::check() const
{
    CompendiumChecker checker;
    checker.checkDocument(filePath, compose());
    return checker;
}

SpectrumWindow* SpeciesDocument::buildSpectrum(const QJsonObject* record)
{
    return record ? new SpectrumWindow(*record, spectrumParent.data())
                  : new SpectrumWindow(spectrumParent.data());
}

void SpeciesDocument::attach(SpectrumWindow* spectrum, quint64 id)
{
    SpectrumModel* model = spectrum->spectrumModel();
    connect(spectrum, &SpectrumWindow::fieldEdited, this, &SpeciesDocument::noteEdit);
    connect(model, &SpectrumModel::pointsTyped, this, [this, id] {
        if (applyingDepth > 0)
            return;
        noteChange();
        typing.insert(id);
        updateModified();
        emit changed();
    });
    connect(model, &SpectrumModel::pointTextReplaced, this,
            [this, id](const QString& oldText, const QString& newText, const QString& step) {
                typing.remove(id);
                if (applyingDepth == 0 && oldText != newText) {
                    const bool typed = step.isEmpty();
                    push(std::make_unique<PointTextStep>(id, oldText, newText,
                                                         typed ? tr("Edit Points") : step, typed));
                }
                updateModified();
            });
    connect(spectrum, &SpectrumWindow::typeChosen, this, [this, id](int oldType, int newType) {
        if (applyingDepth == 0)
            push(std::make_unique<SpectrumFieldStep>(id, SpectrumFieldStep::Type, oldType, newType,
                                                     tr("Type")));
    });
    connect(spectrum, &SpectrumWindow::lineSpectrumChosen, this, [this, id](bool lineSpectrum) {
        if (applyingDepth == 0)
            push(std::make_unique<SpectrumFieldStep>(id, SpectrumFieldStep::LineSpectrum,
                                                     !lineSpectrum, lineSpectrum,
                                                     tr("Line Spectrum")));
    });
    // An energy picked from the chart, in its shortest text, which reads
    // back as the energy of the point itself.
    connect(spectrum, &SpectrumWindow::energyPicked, this, [this](double energy, bool vertical) {
        if (std::isfinite(energy))
            setSpeciesText(vertical ? SpeciesModel::VIEColumn : SpeciesModel::AIEColumn,
                           NumberFormat::shortest(energy),
                           vertical ? tr("Set VIE") : tr("Set AIE"));
    });
    // A spectrum window closed by its view leaves the document.
    connect(spectrum, &QObject::destroyed, this, [this, id] {
        noteChange();
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).id == id) {
                entries.removeAt(i);
                break;
            }
        }
        typing.remove(id);
        updateModified();
        emit changed();
    });
}

void SpeciesDocument::insertEntry(int index, SpectrumWindow* spectrum, quint64 id)
{
    index = std::clamp(index, 0, int(entries.size()));
    entries.insert(index, {spectrum, id});
    attach(spectrum, id);
    emit spectrumInserted(index, spectrum);
}

QJsonObject SpeciesDocument::takeSpectrum(int index)
{
    const Entry entry = entries.at(index);
    const QJsonObject record = entry.window ? entry.window->toJson() : QJsonObject();
    if (entry.window) {
        entry.window->disconnect(this);
        // Still in the list while the view lets it go.
        emit spectrumAboutToBeRemoved(index, entry.window);
    }
    entries.removeAt(index);
    typing.remove(entry.id);
    delete entry.window.data();
    return record;
}

void SpeciesDocument::putSpectrum(int index, const QJsonObject& record, quint64 id)
{
    insertEntry(index, buildSpectrum(&record), id);
}

SpectrumWindow* SpeciesDocument::addSpectrum(const QJsonObject* record, const QString& step)
{
    if (!hasRoomForSpectrum())
        return nullptr;
    SpectrumWindow* spectrum = buildSpectrum(record);
    const quint64 id = nextId++;
    const int index = spectrumCount();
    insertEntry(index, spectrum, id);
    push(std::make_unique<SpectrumPresenceStep>(id, index, true, QJsonObject(), step));
    return spectrum;
}

void SpeciesDocument::deleteSpectrum(int index)
{
    if (index < 0 || index >= entries.size())
        return;
    // Typing in it goes with it, and comes back with it.
    if (SpectrumWindow* spectrum = spectrumAt(index))
        spectrum->spectrumModel()->takeUpTyping();
    const quint64 id = entries.at(index).id;
    QJsonObject record;
    applying([&] { record = takeSpectrum(index); });
    push(std::make_unique<SpectrumPresenceStep>(id, index, false, std::move(record),
                                                tr("Delete Spectrum")));
}

void SpeciesDocument::setPicture(const QImage& image, const QString& step)
{
    const SpeciesModel::Picture before = speciesModel->picture();
    applying([&] {
        speciesModel->setData(speciesModel->index(0, SpeciesModel::ImageColumn),
                              image.isNull() ? QVariant::fromValue(QImage())
                                             : QVariant::fromValue(image),
                              Qt::EditRole);
    });
    const SpeciesModel::Picture after = speciesModel->picture();
    // Clearing no picture, or setting the same one, is no step.
    if (after.column == before.column && after.unreadText == before.unreadText)
        return;
    push(std::make_unique<PictureStep>(before, after, step));
}

void SpeciesDocument::setSpeciesText(int column, const QString& text, const QString& step)
{
    const QModelIndex field = speciesModel->index(0, column);
    const QString before = field.data(Qt::EditRole).toString();
    if (before == text)
        return;
    applying([&] { speciesModel->setData(field, text, Qt::EditRole); });
    push(std::make_unique<SpeciesFieldStep>(column, before, text, step));
}

void SpeciesDocument::push(std::unique_ptr<DocumentStep> step)
{
    noteChange();
    history->push(std::move(step));
    updateModified();
    emit changed();
}

void SpeciesDocument::takeUpTyping()
{
    for (const Entry& entry : std::as_const(entries)) {
        if (entry.window)
            entry.window->spectrumModel()->takeUpTyping();
    }
}

void SpeciesDocument::undo()
{
    takeUpTyping();
    if (!history->stack()->canUndo())
        return;
    noteChange();
    history->stack()->undo();
    updateModified();
    emit changed();
}

void SpeciesDocument::redo()
{
    takeUpTyping();
    if (!history->stack()->canRedo())
        return;
    noteChange();
    history->stack()->redo();
    updateModified();
    emit changed();
}

#include "compendium/compendiummodel.h"

#include "species/speciesfolder.h"
#include "widgets/restrictedrichtext.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFont>
#include <QLocale>
#include <QPalette>

namespace {
// Files a worker reads before it hands them over: few enough that the window
// takes in a batch quickly, enough that handing over costs little.
constexpr int batchSize = 32;
// How long the watcher's signals are gathered before the folder is listed.
constexpr int rescanDelayMs = 250;

QString findingsText(const CompendiumEntry& entry)
{
    QStringList parts;
    if (entry.errorCount > 0)
        parts += entry.errorCount == 1 ? CompendiumModel::tr("1 error")
                                       : CompendiumModel::tr("%1 errors").arg(entry.errorCount);
    if (entry.warningCount > 0)
        parts += entry.warningCount == 1
                     ? CompendiumModel::tr("1 warning")
                     : CompendiumModel::tr("%1 warnings").arg(entry.warningCount);
    return parts.join(QStringLiteral(", "));
}

QString massText(const QVariant& mass)
{
    if (mass.typeId() == QMetaType::Double)
        return QString::number(mass.toDouble(), 'g', QLocale::FloatingPointShortest);
    return mass.toString();
}
} // namespace

CompendiumModel::CompendiumModel(QObject* parent)
    : QAbstractTableModel(parent), watcher(new QFileSystemWatcher(this))
{
    rescanTimer.setSingleShot(true);
    rescanTimer.setInterval(rescanDelayMs);
    connect(&rescanTimer, &QTimer::timeout, this, &CompendiumModel::rescan);
    const auto changed = [this](const QString& path) {
        // A file replaced by a rename is no longer watched; the listing
        // watches what is there again.
        if (watchedFiles.remove(path))
            watcher->removePath(path);
        if (!rescanTimer.isActive())
            rescanTimer.start();
    };
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, changed);
    connect(watcher, &QFileSystemWatcher::fileChanged, this, changed);
}

CompendiumModel::~CompendiumModel()
{
    if (stop)
        *stop = true;
    pool.waitForDone();
}

void CompendiumModel::setFolder(const QString& folder)
{
    const QString path = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
    if (path == folderPath)
        return;
    if (stop)
        *stop = true;
    ++generation;
    beginResetModel();
    entries.clear();
    rowOfFile.clear();
    orderOfFile.clear();
    endResetModel();
    if (!watcher->files().isEmpty())
        watcher->removePaths(watcher->files());
    if (!watcher->directories().isEmpty())
        watcher->removePaths(watcher->directories());
    watchedFiles.clear();
    folderPath = path;
    readsPending = readsDone = readsTotal = 0;
    listing = false;
    rescanWanted = false;
    emit progressChanged(0, 0);
    if (path.isEmpty())
        return;
    watcher->addPath(path);
    rescan();
}

void CompendiumModel::setOpenPath(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.absolutePath() == folderPath ? info.fileName() : QString();
    if (name == openFileName)
        return;
    const QString before = openFileName;
    openFileName = name;
    for (const QString& file : {before, name}) {
        const int row = rowOfFile.value(file, -1);
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::FontRole});
    }
}

void CompendiumModel::rescan()
{
    // One listing at a time; a change meanwhile lists again after it.
    if (listing) {
        rescanWanted = true;
        return;
    }
    listing = true;
    if (!stop || *stop)
        stop = std::make_shared<std::atomic_bool>(false);
    const int wanted = generation;
    const QString folder = folderPath;
    const std::shared_ptr<std::atomic_bool> stopped = stop;
    pool.start([this, wanted, folder, stopped] {
        QList<Listed> listed;
        const QDir dir(folder);
        for (const QString& name : SpeciesFolder::candidates(folder)) {
            if (*stopped)
                return;
            const QFileInfo info(dir.filePath(name));
            listed.append({name, info.lastModified(), info.size()});
        }
        QMetaObject::invokeMethod(
            this, [this, wanted, listed] { takeListing(wanted, listed); }, Qt::QueuedConnection);
    });
}

void CompendiumModel::takeListing(int wanted, const QList<Listed>& listed)
{
    if (wanted != generation)
        return;
    listing = false;

    QSet<QString> present;
    QStringList toRead;
    orderOfFile.clear();
    for (int i = 0; i < listed.size(); ++i) {
        const Listed& file = listed.at(i);
        present.insert(file.fileName);
        orderOfFile.insert(file.fileName, i);
        const int row = rowOfFile.value(file.fileName, -1);
        if (row < 0 || entries.at(row).modified != file.modified ||
            entries.at(row).size != file.size)
            toRead += file.fileName;
    }
    // Files gone, from the last row up so that the rows above keep their places.
    for (int row = int(entries.size()) - 1; row >= 0; --row) {
        if (present.contains(entries.at(row).fileName))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        entries.removeAt(row);
        endRemoveRows();
    }
    rowOfFile.clear();
    for (int row = 0; row < entries.size(); ++row)
        rowOfFile.insert(entries.at(row).fileName, row);
    if (!entries.isEmpty())
        emit dataChanged(index(0, FileColumn), index(int(entries.size()) - 1, FileColumn),
                         {SortRole});

    readsPending += int(toRead.size());
    readsTotal += int(toRead.size());
    const QDir dir(folderPath);
    const std::shared_ptr<std::atomic_bool> stopped = stop;
    for (qsizetype first = 0; first < toRead.size(); first += batchSize) {
        const QStringList batch = toRead.mid(first, batchSize);
        pool.start([this, wanted, dir, batch, stopped] {
            QList<CompendiumEntry> read;
            for (const QString& name : batch) {
                if (*stopped)
                    return;
                read.append(CompendiumEntry::read(dir.filePath(name)));
            }
            QMetaObject::invokeMethod(
                this, [this, wanted, read] { takeEntries(wanted, read); }, Qt::QueuedConnection);
        });
    }
    emit progressChanged(readsDone, readsTotal);
    if (rescanWanted) {
        rescanWanted = false;
        rescan();
    }
    finishIfDone();
}

void CompendiumModel::takeEntries(int wanted, const QList<CompendiumEntry>& read)
{
    if (wanted != generation)
        return;
    readsPending -= int(read.size());
    readsDone += int(read.size());
    QList<CompendiumEntry> added;
    QStringList toWatch;
    const QDir dir(folderPath);
    for (const CompendiumEntry& entry : read) {
        // A file removed since it was listed is dropped by the next listing.
        if (!orderOfFile.contains(entry.fileName))
            continue;
        const QString path = dir.filePath(entry.fileName);
        if (!watchedFiles.contains(path)) {
            watchedFiles.insert(path);
            toWatch += path;
        }
        const int row = rowOfFile.value(entry.fileName, -1);
        if (row >= 0) {
            entries[row] = entry;
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        } else {
            added.append(entry);
        }
    }
    if (!added.isEmpty()) {
        const int first = int(entries.size());
        beginInsertRows(QModelIndex(), first, first + int(added.size()) - 1);
        for (const CompendiumEntry& entry : std::as_const(added)) {
            rowOfFile.insert(entry.fileName, int(entries.size()));
            entries.append(entry);
        }
        endInsertRows();
    }
    if (!toWatch.isEmpty())
        watcher->addPaths(toWatch);
    emit progressChanged(readsDone, readsTotal);
    finishIfDone();
}

void CompendiumModel::finishIfDone()
{
    if (!isFilling())
        emit filled();
}

int CompendiumModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries.size());
}

int CompendiumModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CompendiumModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries.size())
        return QVariant();
    const CompendiumEntry& entry = entries.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case NameColumn:
            return entry.problem.isEmpty() ? RestrictedRichText::plainText(entry.name)
                                           : entry.problem;
        case FormulaColumn:
            return RestrictedRichText::plainText(entry.formula);
        case CasColumn:
            return entry.cas;
        case MassColumn:
            return massText(entry.mass);
        case SpectraColumn:
            return entry.problem.isEmpty() ? QVariant(entry.spectrumCount) : QVariant();
        case FindingsColumn:
            return findingsText(entry);
        case FileColumn:
            return entry.fileName;
        case ModifiedColumn:
            return QLocale().toString(entry.modified, QLocale::ShortFormat);
        }
        break;
    case Qt::ToolTipRole:
        if (column == FindingsColumn || (column == NameColumn && !entry.problem.isEmpty()))
            return entry.findings.join(QLatin1Char('\n'));
        if (column == NameColumn && !entry.aliases.isEmpty())
            return RestrictedRichText::plainText(entry.aliases);
        break;
    case Qt::FontRole:
        if (!openFileName.isEmpty() && entry.fileName == openFileName) {
            QFont font;
            font.setBold(true);
            return font;
        }
        break;
    case Qt::ForegroundRole:
        if (!entry.problem.isEmpty() && column == NameColumn)
            return QPalette().brush(QPalette::Disabled, QPalette::Text);
        break;
    case SortRole:
        return sortValue(entry, column);
    case FilterRole:
        return entry.filterText;
    case PathRole:
        return QDir(folderPath).filePath(entry.fileName);
    }
    return QVariant();
}

QVariant CompendiumModel::sortValue(const CompendiumEntry& entry, int column) const
{
    switch (column) {
    case NameColumn:
        return RestrictedRichText::plainText(entry.name);
    case FormulaColumn:
        return RestrictedRichText::plainText(entry.formula);
    case CasColumn: {
        // The digits of a well-formed number read as one: the first group,
        // then the two and the check digit.
        QString digits = entry.cas;
        digits.remove(QLatin1Char('-'));
        bool ok = false;
        const qlonglong number = digits.toLongLong(&ok);
        return ok && entry.cas.count(QLatin1Char('-')) == 2 ? QVariant(number)
                                                            : QVariant(entry.cas);
    }
    case MassColumn: {
        bool ok = false;
        const double mass = entry.mass.toDouble(&ok);
        return ok ? QVariant(mass) : entry.mass;
    }
    case SpectraColumn:
        return entry.problem.isEmpty() ? QVariant(entry.spectrumCount) : QVariant();
    case FindingsColumn:
        // Errors first, then warnings.
        return qlonglong(entry.errorCount) * 1000000 + entry.warningCount;
    case FileColumn:
        return orderOfFile.value(entry.fileName, int(orderOfFile.size()));
    case ModifiedColumn:
        return entry.modified;
    }
    return QVariant();
}

QVariant CompendiumModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case NameColumn:
        return tr("Name");
    case FormulaColumn:
        return tr("Formula");
    case CasColumn:
        return tr("CAS");
    case MassColumn:
        return tr("Mass");
    case SpectraColumn:
        return tr("Spectra");
    case FindingsColumn:
        return tr("Findings");
    case FileColumn:
        return tr("File");
    case ModifiedColumn:
        return tr("Modified");
    }
    return QVariant();
}

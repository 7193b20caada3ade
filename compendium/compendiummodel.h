#ifndef COMPENDIUMMODEL_H
#define COMPENDIUMMODEL_H

#include "compendium/compendiumentry.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

class QFileSystemWatcher;

// The species files of one folder, a row each, in the order they are read.
// Worker threads list the folder and read the files; the rows arrive in
// batches, so the window goes on running while a large folder fills. The
// folder is watched: files added, changed, removed or renamed are read or
// dropped soon after.
class CompendiumModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        NameColumn,
        FormulaColumn,
        CasColumn,
        MassColumn,
        SpectraColumn,
        FindingsColumn,
        FileColumn,
        ModifiedColumn,
        ColumnCount
    };
    enum Role
    {
        // What a column sorts by: a number where the column is numeric, the
        // file's place in the folder's stepping order for the file name.
        SortRole = Qt::UserRole,
        // CompendiumEntry::filterText.
        FilterRole,
        // The file's absolute path.
        PathRole
    };

    explicit CompendiumModel(QObject* parent = nullptr);
    // Waits for the workers still reading.
    ~CompendiumModel() override;

    // Lists the folder afresh; an empty one lists nothing.
    void setFolder(const QString& folder);
    QString folder() const { return folderPath; }
    // The row of this file is shown in bold.
    void setOpenPath(const QString& path);

    // Whether files are still being listed or read.
    bool isFilling() const { return listing || readsPending > 0; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // Files read of those listed; emitted as batches arrive.
    void progressChanged(int done, int total);
    // Everything listed is read.
    void filled();

private:
    struct Listed
    {
        QString fileName;
        QDateTime modified;
        qint64 size;
    };
    // Lists the folder in a worker; unchanged files are not read again.
    void rescan();
    void takeListing(int generation, const QList<Listed>& listing);
    void takeEntries(int generation, const QList<CompendiumEntry>& entries);
    void finishIfDone();
    QVariant sortValue(const CompendiumEntry& entry, int column) const;

    QString folderPath;
    QString openFileName;
    QList<CompendiumEntry> entries;
    QHash<QString, int> rowOfFile;
    // The files' places in the folder's stepping order.
    QHash<QString, int> orderOfFile;

    // Each listing of a new folder is a generation; what workers send back
    // for an older one is dropped, and they are told to stop.
    int generation = 0;
    std::shared_ptr<std::atomic_bool> stop;
    bool listing = false;
    bool rescanWanted = false;
    int readsPending = 0;
    int readsDone = 0;
    int readsTotal = 0;

    QThreadPool pool;
    QFileSystemWatcher* watcher;
    QSet<QString> watchedFiles;
    // Gathers the watcher's bursts of signals into one listing.
    QTimer rescanTimer;
};

#endif // COMPENDIUMMODEL_H

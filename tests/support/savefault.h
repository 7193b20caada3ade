#ifndef SAVEFAULT_H
#define SAVEFAULT_H

#include "tests/support/smalldisk.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

// A place a save cannot reach, set up in a test's folder: a full disk, a
// folder that is gone, a folder where the file should be, or a file where
// its folder should be. Beside it an old file that the failed save must
// leave as it was: the target itself on the full disk, else a file of the
// same name in the test's folder.
class SaveFault
{
public:
    // "disk full", "folder missing", "target is a folder", "parent is a file".
    static const QStringList& kinds();

    SaveFault(const QString& kind, const QString& folder, const QString& fileName,
              const QByteArray& oldBytes);
    ~SaveFault();
    SaveFault(const SaveFault&) = delete;
    SaveFault& operator=(const SaveFault&) = delete;

    // Empty once set up, otherwise why not: a test fails, or skips when it
    // cannot mount the small disk.
    QString problem() const { return why; }
    bool needsSkipping() const { return skip; }
    bool isFullDisk() const { return disk != nullptr; }

    QString target() const { return targetPath; }
    QString oldFile() const { return oldPath; }
    // The system's reason why a save to target() fails, as the writer reports it.
    QString reason() const { return systemReason; }

    // Every file and folder a failed save could touch, to compare before and
    // after: a temporary file left behind shows.
    QMap<QString, QByteArray> snapshot() const;

private:
    const QString folder;
    std::unique_ptr<SmallDisk> disk;
    QString targetPath;
    QString oldPath;
    QString systemReason;
    QString why;
    bool skip = false;
};

#endif // SAVEFAULT_H

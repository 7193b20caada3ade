#ifndef RECOVERYCOPY_H
#define RECOVERYCOPY_H

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class QLockFile;

// A document with changes not saved, kept on disk while an editor works on
// it: a species file, its metadata beside it (the file it belongs to, when
// it was written, its spectra, the editor's process) and a lock file that
// ties it to the editor holding it. A copy whose editor has ended without
// removing it (killed, crashed, logged out) is one to offer back.
class RecoveryCopy
{
    Q_DECLARE_TR_FUNCTIONS(RecoveryCopy)

public:
    // None.
    RecoveryCopy() = default;

    // A new copy in folder, held by this process, with nothing written yet;
    // null, with *reason (when given) saying why, when the folder cannot be
    // made or the lock cannot be taken.
    static RecoveryCopy create(const QString& folder, QString* reason = nullptr);
    // The copies in folder whose editors have ended, newest first. Each is
    // held from here on, so that an editor starting at the same time does
    // not offer it too, until it is removed or the last RecoveryCopy of it
    // goes; a copy held by a running editor is not among them.
    static QList<RecoveryCopy> ofEndedEditors(const QString& folder);

    // The metadata of a copy, as it is written beside it.
    static QJsonObject metadata(const QString& originalPath, const QDateTime& written,
                                int spectrumCount);

    bool isNull() const { return !lock; }
    // The species file, and its metadata.
    QString filePath() const;
    QString metadataPath() const;
    // The file the copy belongs to; empty for an untitled document.
    QString originalPath() const { return original; }
    QDateTime written() const { return writtenAt; }
    int spectrumCount() const { return spectra; }

    // Deletes the copy and lets its lock go; false when a file of it could
    // not be deleted (it is then offered again).
    bool remove();

private:
    // What the metadata say, or else what the copy itself tells.
    void readMetadata();

    QString folder;
    QString name;
    std::shared_ptr<QLockFile> lock;
    QString original;
    QDateTime writtenAt;
    int spectra = 0;
};

#endif // RECOVERYCOPY_H

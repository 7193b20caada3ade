#ifndef SPECIESFILE_H
#define SPECIESFILE_H

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <atomic>

class FileIdentity;
class QFile;

// The species file, the editor's document: "Type" "Species v1", the species
// record under "Species" and one spectrum record per "Dataset<n>" key.
class SpeciesFile
{
    Q_DECLARE_TR_FUNCTIONS(SpeciesFile)

public:
    static inline const QString type = QStringLiteral("Species v1");

    // The largest file the readers read: 2 GB, below the 2^31 bytes where
    // the toolkit's JSON reader stops counting right.
    static constexpr qint64 maxFileSize = qint64(2000) * 1000 * 1000;

    enum class Opening
    {
        Opened,
        Failed,
        NotRegular,
        TooLarge
    };
    // Opens path for reading in *file when it is a regular file (a link
    // counts as what it points to) of at most maxFileSize bytes. A FIFO or a
    // device is never read, so nothing waits on it or reads it without end.
    // *reason (when given) says why, for Failed, in the system's words.
    static Opening openForReading(const QString& path, QFile* file, QString* reason = nullptr);

    // The top-level object of the JSON file at path: empty when the file
    // cannot be read, is not JSON or its top level is not an object, and
    // for what openForReading does not open.
    // *opened (when given) tells whether the file could be opened at all;
    // *problem (when given) why the file is no species file, as in parse();
    // *identity (when given) what the file held as it was read.
    static QJsonObject readDocument(const QString& path, bool* opened = nullptr,
                                    QString* problem = nullptr, FileIdentity* identity = nullptr);
    // The top-level object of a file's bytes, as readDocument. *problem
    // (when given) says why they are no species file, in words that follow
    // a message naming the file ("its Type is missing"); empty when they
    // are one.
    static QJsonObject parse(const QByteArray& bytes, QString* problem = nullptr);

    // Whether the file is a JSON document whose "Type" is "Species v1", as
    // readDocument would find, without building the document: the file is
    // read in pieces and memory stays the same whatever its size. *problem
    // (when given) as readDocument's. A set *stop (when given) ends the
    // reading early, with false.
    static bool isSpeciesFile(const QString& path, QString* problem = nullptr,
                              const std::atomic_bool* stop = nullptr);
    // Whether a document read is one: its "Type" is "Species v1".
    static bool isSpeciesDocument(const QJsonObject& document);

    // The keys of spectrum records: "Dataset" and a decimal number, nothing else.
    static const QRegularExpression& datasetKey();

    // The spectrum records of a document in the order of their numbers:
    // Dataset2 before Dataset10; Dataset01 and Dataset1 in text order.
    static QList<QJsonObject> spectrumRecords(const QJsonObject& document);

    // The members of a document that the editor does not read: all but
    // "Type", "Species" and the spectrum keys. A save writes them back as
    // they were read.
    static QJsonObject unreadMembers(const QJsonObject& document);

    // The document to write: the type, the species object, the spectrum
    // records numbered Dataset1, Dataset2, ... in the order given, and the
    // members of the file read that the editor does not read. None of those
    // is a spectrum key, so the numbering never meets one.
    static QJsonObject compose(const QJsonObject& species, const QList<QJsonObject>& spectra,
                               const QJsonObject& unread = QJsonObject());
};

#endif // SPECIESFILE_H

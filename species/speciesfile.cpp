#include "species/speciesfile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A type longer than this is shown cut, so that a hostile file cannot fill
// a message with it.
constexpr qsizetype longestTypeShown = 60;

// Why a document is no species file, from its "Type".
QString typeProblem(const QJsonObject& document)
{
    const QJsonValue found = document.value(QStringLiteral("Type"));
    if (found.isUndefined())
        return SpeciesFile::tr("its Type is missing");
    if (!found.isString())
        return SpeciesFile::tr("its Type is not text");
    const QString text = found.toString();
    const QString shown =
        text.size() > longestTypeShown ? text.left(longestTypeShown) + QChar(0x2026) : text;
    // Told apart, as the two look alike.
    if (text.compare(SpeciesFile::type, Qt::CaseInsensitive) == 0)
        return SpeciesFile::tr("its Type is \"%1\", not \"%2\"").arg(shown, SpeciesFile::type);
    return SpeciesFile::tr("its Type is \"%1\"").arg(shown);
}
} // namespace

SpeciesFile::Opening SpeciesFile::openForReading(const QString& path, QFile* file, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    const bool seen = ::stat(name.constData(), &status) == 0;
    if (seen && S_ISDIR(status.st_mode)) {
        // Refused by the toolkit, in its own words, before it reads anything.
        QFile folder(path);
        if (!folder.open(QIODevice::ReadOnly) && reason)
            *reason = folder.errorString();
        return Opening::Failed;
    }
    // Looked at before it is opened: opening a device can do something.
    if (seen && !S_ISREG(status.st_mode))
        return Opening::NotRegular;
    // Not waiting for a writer should it have become a FIFO since.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        if (reason)
            *reason = qt_error_string(error);
        return Opening::Failed;
    }
    Opening opening = Opening::Opened;
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        opening = Opening::NotRegular;
    else if (status.st_size > maxFileSize)
        opening = Opening::TooLarge;
    else if (::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0 ||
             !file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        opening = Opening::Failed;
    if (opening == Opening::Failed && reason)
        *reason = file->errorString();
    if (opening != Opening::Opened)
        ::close(descriptor);
    return opening;
}

QJsonObject SpeciesFile::readDocument(const QString& path, bool* opened, QString* problem)
{
    QFile file;
    QString reason;
    const Opening opening = openForReading(path, &file, &reason);
    if (opened)
        *opened = opening == Opening::Opened;
    if (problem) {
        switch (opening) {
        case Opening::Opened:
            break;
        case Opening::Failed:
            *problem = tr("it cannot be read (%1)").arg(reason);
            break;
        case Opening::NotRegular:
            *problem = tr("it is not a regular file");
            break;
        case Opening::TooLarge:
            *problem = tr("it is larger than 2 GB");
            break;
        }
    }
    if (opening != Opening::Opened)
        return QJsonObject();
    return parse(file.readAll(), problem);
}

QJsonObject SpeciesFile::parse(const QByteArray& bytes, QString* problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject object = document.object();
    if (!problem)
        return object;
    if (bytes.isEmpty())
        *problem = tr("it is empty");
    else if (error.error != QJsonParseError::NoError)
        *problem =
            tr("it is not JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset);
    else if (!document.isObject())
        *problem = tr("its top level is not an object");
    else if (!isSpeciesDocument(object))
        *problem = typeProblem(object);
    else
        problem->clear();
    return object;
}

bool SpeciesFile::isSpeciesFile(const QString& path)
{
    return isSpeciesDocument(readDocument(path));
}

bool SpeciesFile::isSpeciesDocument(const QJsonObject& document)
{
    return document.value(QStringLiteral("Type")).toString() == type;
}

const QRegularExpression& SpeciesFile::datasetKey()
{
    // \z, not $: a "$" would also take a key that ends in a line feed.
    static const QRegularExpression pattern(QStringLiteral("\\ADataset\\d+\\z"));
    return pattern;
}

QList<QJsonObject> SpeciesFile::spectrumRecords(const QJsonObject& document)
{
    QList<QJsonObject> records;
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (datasetKey().match(it.key()).hasMatch())
            records.append(it.value().toObject());
    }
    return records;
}

QJsonObject SpeciesFile::unreadMembers(const QJsonObject& document)
{
    QJsonObject unread;
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != QLatin1String("Type") && it.key() != QLatin1String("Species") &&
            !datasetKey().match(it.key()).hasMatch())
            unread.insert(it.key(), it.value());
    }
    return unread;
}

QJsonObject SpeciesFile::compose(const QJsonObject& species, const QList<QJsonObject>& spectra,
                                 const QJsonObject& unread)
{
    QJsonObject document = unread;
    document.insert(QStringLiteral("Type"), type);
    document.insert(QStringLiteral("Species"), species);
    // Numbered from 1 without gaps, whatever the numbers were when read.
    for (qsizetype i = 0; i < spectra.size(); ++i)
        document.insert(QStringLiteral("Dataset%1").arg(i + 1), spectra.at(i));
    return document;
}

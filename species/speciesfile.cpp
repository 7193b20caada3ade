#include "species/speciesfile.h"

#include "species/fileidentity.h"
#include "species/jsontypescanner.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <utility>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A type longer than this is shown cut, so that a hostile file cannot fill
// a message with it.
constexpr qsizetype longestTypeShown = 60;

// What every spectrum key starts with; its number follows.
constexpr QStringView datasetPrefix = u"Dataset";

// Why a document is no species file, from its "Type".
QString typeProblem(const QJsonValue& found)
{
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
// Why bytes read are no species file, from what the reader found: an empty
// string when they are one.
QString problemOf(bool isEmpty, QJsonParseError::ParseError error, qint64 offset, bool isObject,
                  const QJsonValue& type)
{
    if (isEmpty)
        return SpeciesFile::tr("it is empty");
    if (error != QJsonParseError::NoError) {
        QJsonParseError found;
        found.error = error;
        return SpeciesFile::tr("it is not JSON (%1 at offset %2)")
            .arg(found.errorString())
            .arg(offset);
    }
    if (!isObject)
        return SpeciesFile::tr("its top level is not an object");
    if (type.toString() != SpeciesFile::type)
        return typeProblem(type);
    return QString();
}

// Why a file that openForReading did not open is no species file.
QString openingProblem(SpeciesFile::Opening opening, const QString& reason)
{
    switch (opening) {
    case SpeciesFile::Opening::Opened:
        break;
    case SpeciesFile::Opening::Failed:
        return SpeciesFile::tr("it cannot be read (%1)").arg(reason);
    case SpeciesFile::Opening::NotRegular:
        return SpeciesFile::tr("it is not a regular file");
    case SpeciesFile::Opening::TooLarge:
        return SpeciesFile::tr("it is larger than 2 GB");
    }
    return QString();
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

QJsonObject SpeciesFile::readDocument(const QString& path, bool* opened, QString* problem,
                                      FileIdentity* identity)
{
    QFile file;
    QString reason;
    const Opening opening = openForReading(path, &file, &reason);
    if (opened)
        *opened = opening == Opening::Opened;
    if (opening != Opening::Opened) {
        if (problem)
            *problem = openingProblem(opening, reason);
        return QJsonObject();
    }
    // Before the read: a file replaced or written while it is read is not
    // the one read.
    if (identity)
        *identity = FileIdentity::ofOpenFile(file, path);
    const QByteArray bytes = file.readAll();
    if (identity)
        identity->setHash(FileIdentity::Hash::of(bytes));
    return parse(bytes, problem);
}

QJsonObject SpeciesFile::parse(const QByteArray& bytes, QString* problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject object = document.object();
    if (problem)
        *problem = problemOf(bytes.isEmpty(), error.error, error.offset, document.isObject(),
                             object.value(QStringLiteral("Type")));
    return object;
}

bool SpeciesFile::isSpeciesFile(const QString& path, QString* problem, const std::atomic_bool* stop)
{
    QFile file;
    QString reason;
    const Opening opening = openForReading(path, &file, &reason);
    QString why = openingProblem(opening, reason);
    if (opening == Opening::Opened) {
        const JsonTypeScanner::Result found = JsonTypeScanner::scan(&file, stop);
        if (found.stopped)
            return false;
        why = problemOf(found.isEmpty, found.error, found.offset, found.isObject, found.type);
    }
    const bool isSpecies = why.isEmpty();
    if (problem)
        *problem = std::move(why);
    return isSpecies;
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
    // The number without its leading zeros, and the record.
    QList<std::pair<QString, QJsonObject>> numbered;
    for (auto it = document.begin(); it != document.end(); ++it) {
        const QString key = it.key();
        if (!datasetKey().match(key).hasMatch())
            continue;
        QStringView number = QStringView(key).mid(datasetPrefix.size());
        while (number.size() > 1 && number.front() == u'0')
            number = number.mid(1);
        numbered.append({number.toString(), it.value().toObject()});
    }
    // By number, of any length: the writer numbers the spectra in their order,
    // which Dataset10 before Dataset2 would shuffle at every open and save.
    // Stable, so equal numbers (Dataset01, Dataset1) keep the order of their keys.
    std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) {
        return a.first.size() != b.first.size() ? a.first.size() < b.first.size()
                                                : a.first < b.first;
    });
    QList<QJsonObject> records;
    records.reserve(numbered.size());
    for (auto& entry : numbered)
        records.append(std::move(entry.second));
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
        document.insert(datasetPrefix.toString() + QString::number(i + 1), spectra.at(i));
    return document;
}

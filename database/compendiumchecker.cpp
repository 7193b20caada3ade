#include "database/compendiumchecker.h"

#include "database/filenametext.h"
#include "species/casnumber.h"
#include "species/speciesfile.h"
#include "species/speciesfolder.h"
#include "species/speciesmodel.h"
#include "species/structurepicture.h"
#include "widgets/restrictedrichtext.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The text values of the species object, all restricted rich text.
const char* const speciesTextKeys[] = {"Name",        "Aliases",    "Formula", "InChI",
                                       "CAS",         "PubChem",    "AIE",     "VIE",
                                       "AIE_Comment", "VIE_Comment"};
// The text values of a spectrum record, common to both kinds and then those
// of experiments and of the simulation.
const char* const commonTextKeys[] = {"Title", "Uploader",        "DOI",         "FurtherRefs",
                                      "T",     "FurtherComments", "CreatedDate", "FacilityDate"};
// Only one of this list and the next applies to a record; checkSpectrum picks it by the record's
// SpectType.
const char* const experimentTextKeys[] = {"Source", "Resolution", "Normalization"};
const char* const simulationTextKeys[] = {"LevelOfTheory", "ConvolutionFWHM", "AIE"};
constexpr int simulationType = 4;
// Inclusive: SpectType may be 0 to 5.
constexpr int lastSpectrumType = 5;
// Line numbers named in one finding; the rest are counted.
constexpr int namedLineCount = 10;

// Methods with a parameter or variable named key hide this function, so checkSpectrum calls it as
// ::key.
QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Every key the reader reads in a species object and in a spectrum record.
const QStringList& speciesKeys()
{
    // Built on the first call and shared by all later ones, as the list is needed again for each
    // file.
    static const QStringList keys = [] {
        QStringList all{QStringLiteral("Mass"), QStringLiteral("StructuralFormula")};
        for (const char* name : speciesTextKeys)
            all.append(key(name));
        return all;
    }();
    return keys;
}

const QStringList& spectrumKeys()
{
    static const QStringList keys = [] {
        QStringList all{QStringLiteral("SpectType"), QStringLiteral("LineSpectrum"),
                        QStringLiteral("E"), QStringLiteral("I"), QStringLiteral("Spectrum")};
        // Generic, so that each array arrives by reference with its own length; a pointer could
        // not be looped over.
        const auto append = [&all](const auto& names) {
            for (const char* name : names)
                all.append(key(name));
        };
        append(commonTextKeys);
        append(experimentTextKeys);
        append(simulationTextKeys);
        return all;
    }();
    return keys;
}

// Top-level keys meant as spectrum keys, which the reader passes over:
// "dataset2", "Dataset 3", "DataSet4". The number is captured.
const QRegularExpression& datasetLookalike()
{
    // Anchored, so "mydataset1" does not match. The exact spelling "Dataset1" does match, which is
    // why checkDocument must try the reader's own pattern first.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("dataset *([0-9]+)")),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// For each member of object that the reader passes over only for its letter
// case, as "name" for "Name": "<prefix>name: not read; did you mean Name?".
QStringList otherCaseWarnings(const QString& prefix, const QJsonObject& object,
                              const QStringList& known)
{
    QStringList warnings;
    for (auto it = object.begin(); it != object.end(); ++it) {
        for (const QString& candidate : known) {
            // The exact spelling is left out and everything else is compared without regard to
            // case. With both "Name" and "name" present, "name" is still warned about, since its
            // value goes unread.
            if (it.key() != candidate && it.key().compare(candidate, Qt::CaseInsensitive) == 0)
                warnings.append(CompendiumChecker::tr("%1%2: not read; did you mean %3?")
                                    .arg(prefix, it.key(), candidate));
        }
    }
    return warnings;
}

// The names carry their article because they are put into sentences such as "Species/Mass: a
// string instead of a number".
QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return CompendiumChecker::tr("null");
    case QJsonValue::Bool:
        return CompendiumChecker::tr("a boolean");
    case QJsonValue::Double:
        return CompendiumChecker::tr("a number");
    case QJsonValue::String:
        return CompendiumChecker::tr("a string");
    case QJsonValue::Array:
        return CompendiumChecker::tr("an array");
    case QJsonValue::Object:
        return CompendiumChecker::tr("an object");
    case QJsonValue::Undefined:
        break;
    }
    return CompendiumChecker::tr("nothing");
}

// Standard Base64 with its pad characters and nothing else, as the editor
// writes pictures; the reader's lenient decoding would skip what does not fit.
bool isStrictBase64(const QString& text)
{
    // Empty text passes, as 0 is a multiple of 4; checkPicture has returned before that matters.
    if (text.size() % 4 != 0)
        return false;
    // At most two pad characters are taken off the end. "QUI=" leaves three characters to check,
    // while "A===" leaves "A=", whose remaining "=" the loop below refuses.
    qsizetype end = text.size();
    for (int pad = 0; pad < 2 && end > 0 && text.at(end - 1) == u'='; ++pad)
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
              c == u'+' || c == u'/'))
            return false;
    }
    return true;
}

// "3, 7 and 9", or the first ones and how many more.
QString lineList(const QList<qsizetype>& lines)
{
    // The list must not be empty, as takeLast below needs an element; checkPoints tests that
    // before each call.
    QStringList named;
    for (qsizetype i = 0; i < lines.size() && i < namedLineCount; ++i)
        named.append(QString::number(lines.at(i)));
    // With 12 lines the first 10 are joined by commas and "and 2 more" follows. With exactly 10
    // this is passed over, and the tenth is joined by "and" like any last one.
    if (lines.size() > namedLineCount)
        return CompendiumChecker::tr("%1 and %2 more")
            .arg(named.join(QStringLiteral(", ")))
            .arg(lines.size() - namedLineCount);
    if (named.size() == 1)
        return named.constFirst();
    const QString last = named.takeLast();
    return CompendiumChecker::tr("%1 and %2").arg(named.join(QStringLiteral(", ")), last);
}

// "1 error", "2 errors": no translation is installed to pick the form.
QString counted(qsizetype count, const char* one, const char* many)
{
    // Only a count of exactly 1 takes the singular, so zero reads "0 errors".
    return CompendiumChecker::tr(count == 1 ? one : many).arg(count);
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Where a parse error is, for people: line and column counted from 1, the
// column in characters.
QString parsePosition(const QByteArray& bytes, qsizetype offset)
{
    // Kept within the bytes, since a view reaching past the end would read foreign memory.
    offset = qBound(qsizetype(0), offset, bytes.size());
    const QByteArrayView before(bytes.constData(), offset);
    const qsizetype line = before.count('\n') + 1;
    // On the first line lastIndexOf gives -1, so the line starts at 0. For an error at offset 4 of
    // "{", a line break, two spaces and "x", the line is 2, its start 2 and the column 3.
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    // Decoded before counting, so that a two-byte letter such as "é" moves the column by one. The
    // size is in UTF-16 units.
    const qsizetype column = QString::fromUtf8(before.sliced(lineStart)).size() + 1;
    return CompendiumChecker::tr("line %1, column %2").arg(line).arg(column);
}

// The ".json" files of the folder whose names are not UTF-8, which the
// toolkit's listing leaves out, in the order of their bytes.
QStringList undecodedJsonFiles(const QString& folder)
{
    // Read through the system's own calls to get the raw bytes of each name. A folder that cannot
    // be opened adds no paths here.
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return {};
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArrayView name(entry->d_name);
        struct stat status;
        // The cheap tests on the name come first, so that only the few names left cost a system
        // call. More than 5 bytes are needed for last(5) to be valid and for something to stand
        // before ".json", which may be in any letter case. Without a flag fstatat follows symbolic
        // links, so a link to a regular file counts. The name is copied, because the entry may be
        // overwritten by the next readdir.
        if (!name.startsWith('.') && name.size() > 5 &&
            qstrnicmp(name.last(5).data(), ".json", 5) == 0 &&
            FileNameText::holdsUndecodedBytes(FileNameText::fromBytes(name)) &&
            ::fstatat(::dirfd(listing), entry->d_name, &status, 0) == 0 && S_ISREG(status.st_mode))
            names.append(name.toByteArray());
    }
    ::closedir(listing);
    // readdir promises no order; sorting makes two runs over the same folder report alike.
    std::sort(names.begin(), names.end());
    QStringList paths;
    const QDir dir(folder);
    for (const QByteArray& name : std::as_const(names))
        paths.append(dir.filePath(FileNameText::fromBytes(name)));
    return paths;
}

QString severityName(CompendiumChecker::Severity severity)
{
    switch (severity) {
    case CompendiumChecker::Severity::Note:
        return QStringLiteral("note");
    case CompendiumChecker::Severity::Warning:
        return QStringLiteral("warning");
    case CompendiumChecker::Severity::Error:
        break;
    }
    return QStringLiteral("error");
}

} // namespace

QString CompendiumChecker::Finding::text() const
{
    return path + QStringLiteral(": ") + severityName(severity) + QStringLiteral(": ") + message;
}

bool CompendiumChecker::Finding::operator==(const Finding& other) const
{
    return path == other.path && severity == other.severity && message == other.message;
}

// A path that is no folder is kept even when nothing exists there, so that checkFile reports it as
// unreadable instead of it vanishing from the run.
QStringList CompendiumChecker::speciesFilePaths(const QStringList& filesOrFolders)
{
    QStringList paths;
    for (const QString& given : filesOrFolders) {
        if (!QFileInfo(given).isDir()) {
            paths.append(given);
            continue;
        }
        const QDir folder(given);
        // The candidates are bare names and need the folder put before them to be opened.
        for (const QString& name : SpeciesFolder::candidates(given))
            paths.append(folder.filePath(name));
        paths += undecodedJsonFiles(given);
    }
    return paths;
}

// A file is counted once: the failing paths below count it themselves, while a file that parses to
// an object is counted by checkDocument. A new early return must keep to this.
void CompendiumChecker::checkFile(const QString& path)
{
    // Neither the editor nor the compiler could open it by that name.
    if (FileNameText::holdsUndecodedBytes(path)) {
        // Returns before any counting, so a run that meets only such names has checked 0 files.
        add(path, Severity::Warning, tr("file name is not valid UTF-8: not read"));
        return;
    }
    QFile file;
    QString reason;
    // The reason is shown only for the last of the three messages below; the other two outcomes
    // explain themselves.
    const SpeciesFile::Opening opening = SpeciesFile::openForReading(path, &file, &reason);
    if (opening != SpeciesFile::Opening::Opened) {
        ++checkedFiles;
        add(path, Severity::Error,
            opening == SpeciesFile::Opening::NotRegular ? tr("not a regular file: not read")
            : opening == SpeciesFile::Opening::TooLarge ? tr("larger than 2 GB: not read")
                                                        : tr("cannot be read: %1").arg(reason));
        return;
    }
    // The bytes are kept until after the parsing, because the offset of a parse error refers to
    // them and parsePosition counts lines in them.
    const QByteArray bytes = file.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        ++checkedFiles;
        add(path, Severity::Error,
            tr("unreadable JSON at %1: %2")
                .arg(parsePosition(bytes, error.offset), error.errorString()));
        return;
    }
    // An array such as [1,2] is valid JSON and gets this far. Passed on, it would become an empty
    // object and be reported as lacking its "Type", which would mislead.
    if (!document.isObject()) {
        ++checkedFiles;
        add(path, Severity::Error, tr("not a species file: the top level is not a JSON object"));
        return;
    }
    checkDocument(path, document.object());
}

// The path serves only as a label and nothing is read from it, so a document held in memory can be
// checked as well. This is where such a document is counted.
void CompendiumChecker::checkDocument(const QString& path, const QJsonObject& document)
{
    ++checkedFiles;
    // Nothing else is checked in another kind of document, as a spectrum file would otherwise gain
    // a list of missing species keys.
    if (!SpeciesFile::isSpeciesDocument(document)) {
        const QJsonValue type = document.value(QStringLiteral("Type"));
        // A text value is quoted as it stands, as in "Spectrum v1"; for any other value its JSON
        // type is named. Both go into one arg call, so a "%2" inside the file's own text is not
        // taken for a placeholder.
        add(path, Severity::Error,
            type.isUndefined()
                ? tr("not a species file: it has no \"Type\"")
                : tr("not a species file: its \"Type\" is %1, not \"%2\"")
                      .arg(type.isString() ? quoted(type.toString()) : typeName(type),
                           SpeciesFile::type));
        return;
    }
    checkSpecies(path, document.value(QStringLiteral("Species")));
    // The object gives its keys in sorted order, so Dataset10 is reported before Dataset2.
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (SpeciesFile::datasetKey().match(it.key()).hasMatch()) {
            checkSpectrum(path, it.key(), it.value());
            continue;
        }
        const QRegularExpressionMatch lookalike = datasetLookalike().match(it.key());
        // For "dataset 3" the captured number makes the suggestion Dataset3. Such a record is
        // warned about, but its content is not checked, as the reader does not read it either.
        if (lookalike.hasMatch())
            add(path, Severity::Warning,
                tr("%1: not read as a spectrum; did you mean Dataset%2?")
                    .arg(it.key(), lookalike.captured(1)));
    }
    const QStringList topLevelKeys{QStringLiteral("Type"), QStringLiteral("Species")};
    // A file with "species" in place of "Species" gets both the error for the missing key and this
    // hint at its cause.
    for (const QString& warning : otherCaseWarnings(QString(), document, topLevelKeys))
        add(path, Severity::Warning, warning);
    // Fresh for each document, so that the same message is still reported for another file.
    QSet<QString> made;
    checkNulCharacters(path, QString(), document, &made);
}

int CompendiumChecker::count(Severity severity) const
{
    return int(std::count_if(found.begin(), found.end(),
                             [severity](const Finding& f) { return f.severity == severity; }));
}

int CompendiumChecker::errorCount() const
{
    return count(Severity::Error);
}

int CompendiumChecker::warningCount() const
{
    return count(Severity::Warning);
}

int CompendiumChecker::noteCount() const
{
    return count(Severity::Note);
}

QString CompendiumChecker::summary() const
{
    const QString files = counted(checkedFiles, "%1 file checked", "%1 files checked");
    if (found.isEmpty())
        return tr("%1: no findings").arg(files);
    QString text = tr("%1: %2, %3")
                       .arg(files, counted(errorCount(), "%1 error", "%1 errors"),
                            counted(warningCount(), "%1 warning", "%1 warnings"));
    if (const int noted = noteCount())
        text += tr(", %1").arg(counted(noted, "%1 note", "%1 notes"));
    return text;
}

QJsonArray CompendiumChecker::toJson() const
{
    QJsonArray array;
    for (const Finding& finding : found) {
        array.append(QJsonObject{{QStringLiteral("path"), finding.path},
                                 {QStringLiteral("severity"), severityName(finding.severity)},
                                 {QStringLiteral("message"), finding.message}});
    }
    return array;
}

void CompendiumChecker::add(const QString& path, Severity severity, const QString& message)
{
    if (severity == Severity::Note && notes == Notes::Left)
        return;
    found.append({path, severity, message});
}

void CompendiumChecker::checkSpecies(const QString& path, const QJsonValue& value)
{
    if (value.isUndefined()) {
        add(path, Severity::Note, tr("Species: missing"));
        return;
    }
    if (!value.isObject()) {
        add(path, Severity::Error, tr("Species: %1 instead of an object").arg(typeName(value)));
        return;
    }
    const QJsonObject species = value.toObject();
    QStringList missing;
    for (const char* name : speciesTextKeys) {
        const QJsonValue text = species.value(key(name));
        if (text.isUndefined()) {
            missing.append(quoted(key(name)));
        } else if (!text.isString()) {
            add(path, Severity::Error,
                tr("Species/%1: %2 instead of a string").arg(key(name), typeName(text)));
        } else {
            const QString fault = RestrictedRichText::fault(text.toString());
            if (!fault.isEmpty())
                add(path, Severity::Error,
                    tr("Species/%1: not restricted rich text: %2").arg(key(name), fault));
            // Measured as the field holds it, Aliases with its line breaks.
            const QString tooLong = RestrictedRichText::lengthFault(
                SpeciesModel::columnText(species, key(name)).size());
            if (!tooLong.isEmpty())
                add(path, Severity::Error, tr("Species/%1: %2").arg(key(name), tooLong));
        }
    }
    const QJsonValue mass = species.value(QStringLiteral("Mass"));
    if (mass.isUndefined())
        missing.append(QStringLiteral("\"Mass\""));
    else if (!mass.isDouble())
        add(path, Severity::Error, tr("Species/Mass: %1 instead of a number").arg(typeName(mass)));
    if (!missing.isEmpty())
        add(path, Severity::Note,
            tr("Species: missing %1").arg(missing.join(QStringLiteral(", "))));

    checkPicture(path, species.value(QStringLiteral("StructuralFormula")));
    const QJsonValue cas = species.value(QStringLiteral("CAS"));
    if (cas.isString() && !cas.toString().trimmed().isEmpty()) {
        checkCasNumber(path, cas.toString().trimmed());
        checkUnique(path, tr("CAS number"), cas.toString().trimmed(), &casNumbers);
    }
    const QJsonValue inchi = species.value(QStringLiteral("InChI"));
    if (inchi.isString() && !inchi.toString().trimmed().isEmpty())
        checkUnique(path, tr("InChI"), inchi.toString().trimmed(), &inchis);
    for (const QString& warning :
         otherCaseWarnings(QStringLiteral("Species/"), species, speciesKeys()))
        add(path, Severity::Warning, warning);
}

// A NUL passes the reader, raw or as \u0000, but ends the text for much
// software that reads the compendium. Each value is named by its keys, the
// elements of an array by the array's, and each finding is made once.
void CompendiumChecker::checkNulCharacters(const QString& path, const QString& name,
                                           const QJsonValue& value, QSet<QString>* made)
{
    const QChar nul(u'\0');
    const auto once = [&](const QString& message) {
        // The message alone is enough to tell findings apart, since the set belongs to a single
        // document.
        if (!made->contains(message)) {
            made->insert(message);
            add(path, Severity::Warning, message);
        }
    };
    // The text is tested after parsing, when an escaped NUL and a raw one have become the same
    // character.
    if (value.isString() && value.toString().contains(nul)) {
        once(tr("%1: holds a NUL character").arg(name));
    } else if (value.isArray()) {
        // Const, so that going through it does not copy it.
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array)
            checkNulCharacters(path, name, element, made);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The top level has an empty name, so its keys get no leading slash: "Species" first,
            // then "Species/Name" one level down.
            const QString key = name.isEmpty() ? it.key() : name + QLatin1Char('/') + it.key();
            // Key and value are tested independently, so one member can give two findings.
            if (it.key().contains(nul))
                once(tr("%1: its key holds a NUL character").arg(key));
            checkNulCharacters(path, key, it.value(), made);
        }
    }
}

void CompendiumChecker::checkPicture(const QString& path, const QJsonValue& picture)
{
    // An absent key and an empty string both mean no picture, and neither is reported.
    if (picture.isUndefined())
        return;
    if (!picture.isString()) {
        add(path, Severity::Error,
            tr("Species/StructuralFormula: %1 instead of a string").arg(typeName(picture)));
        return;
    }
    const QString text = picture.toString();
    if (text.isEmpty())
        return;
    // Must come before the decoding, which accepts almost anything. After it the text is plain
    // ASCII, so toLatin1 below loses nothing.
    if (!isStrictBase64(text)) {
        add(path, Severity::Error, tr("Species/StructuralFormula: not Base64"));
        return;
    }
    QString fault;
    if (StructurePicture::decode(QByteArray::fromBase64(text.toLatin1()), &fault).isNull())
        add(path, Severity::Error, tr("Species/StructuralFormula: %1").arg(fault));
}

void CompendiumChecker::checkCasNumber(const QString& path, const QString& cas)
{
    // The form is tested first and the check digit only for a well-formed number, so at most one
    // finding is made. 7732-18-4 has the right form but the wrong last digit: 8×1 + 1×2 + 2×3 +
    // 3×4 + 7×5 + 7×6 = 105 calls for 5.
    if (!CasNumber::isWellFormed(cas))
        add(path, Severity::Error,
            tr("Species/CAS: %1 is not a CAS registry number").arg(quoted(cas)));
    else if (!CasNumber::isValid(cas))
        add(path, Severity::Error, tr("Species/CAS: %1 fails its check digit").arg(cas));
}

// The table belongs to the checker and outlives the file. The first path stored for a value is
// never replaced, so a second and a third file with the same number are both reported against the
// first, which itself gets no finding.
void CompendiumChecker::checkUnique(const QString& path, const QString& what, const QString& value,
                                    QHash<QString, QString>* seen)
{
    const auto first = seen->constFind(value);
    if (first == seen->constEnd()) {
        seen->insert(value, path);
        return;
    }
    add(path, Severity::Error,
        tr("the %1 %2 is also that of %3").arg(what, quoted(value), first.value()));
}

void CompendiumChecker::checkSpectrum(const QString& path, const QString& key,
                                      const QJsonValue& value)
{
    if (!value.isObject()) {
        add(path, Severity::Error, tr("%1: %2 instead of an object").arg(key, typeName(value)));
        return;
    }
    const QJsonObject record = value.toObject();
    QStringList missing;
    const auto checkText = [&](const char* name) {
        const QJsonValue text = record.value(::key(name));
        if (text.isUndefined()) {
            missing.append(quoted(::key(name)));
        } else if (!text.isString()) {
            add(path, Severity::Error,
                tr("%1/%2: %3 instead of a string").arg(key, ::key(name), typeName(text)));
        } else {
            const QString fault = RestrictedRichText::fault(text.toString());
            if (!fault.isEmpty())
                add(path, Severity::Error,
                    tr("%1/%2: not restricted rich text: %3").arg(key, ::key(name), fault));
            const QString tooLong = RestrictedRichText::lengthFault(text.toString().size());
            if (!tooLong.isEmpty())
                add(path, Severity::Error, tr("%1/%2: %3").arg(key, ::key(name), tooLong));
        }
    };
    for (const char* name : commonTextKeys)
        checkText(name);

    const QJsonValue type = record.value(QStringLiteral("SpectType"));
    // The reader takes anything but a whole number as 0, an experiment.
    int typeCode = 0;
    if (type.isUndefined()) {
        missing.append(QStringLiteral("\"SpectType\""));
    } else if (!type.isDouble() || type.toDouble() != std::floor(type.toDouble())) {
        add(path, Severity::Error,
            tr("%1/SpectType: %2 instead of a whole number")
                .arg(key, type.isDouble() ? QString::number(type.toDouble()) : typeName(type)));
    } else if (type.toDouble() < 0 || type.toDouble() > lastSpectrumType) {
        add(path, Severity::Error,
            tr("%1/SpectType: %2 is not a spectrum type (0 to %3)")
                .arg(key, QString::number(type.toDouble()))
                .arg(lastSpectrumType));
    } else {
        typeCode = type.toInt();
    }
    for (const char* name : typeCode == simulationType ? simulationTextKeys : experimentTextKeys)
        checkText(name);
    // The other kind's texts are read once the type is changed in the editor.
    for (const char* name : typeCode == simulationType ? experimentTextKeys : simulationTextKeys) {
        if (record.contains(::key(name)))
            checkText(name);
    }

    const QJsonValue line = record.value(QStringLiteral("LineSpectrum"));
    if (line.isUndefined())
        missing.append(QStringLiteral("\"LineSpectrum\""));
    else if (!line.isBool())
        add(path, Severity::Error,
            tr("%1/LineSpectrum: %2 instead of a boolean").arg(key, typeName(line)));

    if (!missing.isEmpty())
        add(path, Severity::Note,
            tr("%1: missing %2").arg(key, missing.join(QStringLiteral(", "))));
    if (!record.contains(QStringLiteral("Spectrum"))) {
        const bool energies = record.contains(QStringLiteral("E"));
        const bool intensities = record.contains(QStringLiteral("I"));
        // Half of the points is lost on a save; none at all is an empty spectrum.
        if (energies != intensities)
            add(path, Severity::Error,
                tr("%1: no points: it has \"%2\" but no \"%3\"")
                    .arg(key, energies ? QStringLiteral("E") : QStringLiteral("I"),
                         energies ? QStringLiteral("I") : QStringLiteral("E")));
        else if (!energies)
            add(path, Severity::Warning, tr("%1: no points").arg(key));
    }
    checkPoints(path, key, record);
    for (const QString& warning : otherCaseWarnings(key + u'/', record, spectrumKeys()))
        add(path, Severity::Warning, warning);
}

// The points as the record reader makes lines of them: from the earlier form
// "Spectrum" when the record has it, else from "E" and "I" side by side.
// Line n of the point text is point n.
void CompendiumChecker::checkPoints(const QString& path, const QString& key,
                                    const QJsonObject& record)
{
    QList<qsizetype> notPoints;
    QList<double> energies;
    const auto addPoint = [&](const QJsonValue& energy, const QJsonValue& intensity) {
        if (energy.isDouble() && intensity.isDouble())
            energies.append(energy.toDouble());
        else
            notPoints.append(energies.size() + notPoints.size() + 1);
    };

    // Arrays given where the reader does not look must hold numbers all the same.
    bool arraysRead = !record.contains(QStringLiteral("Spectrum"));
    QJsonArray arrays[2];
    for (int i = 0; i < 2; ++i) {
        const QString name = i == 0 ? QStringLiteral("E") : QStringLiteral("I");
        const QJsonValue value = record.value(name);
        if (value.isUndefined()) {
            arraysRead = false;
            continue;
        }
        if (!value.isArray()) {
            add(path, Severity::Error,
                tr("%1/%2: %3 instead of an array").arg(key, name, typeName(value)));
            arraysRead = false;
            continue;
        }
        arrays[i] = value.toArray();
        if (!arraysRead) {
            for (const QJsonValue& element : std::as_const(arrays[i])) {
                if (!element.isDouble()) {
                    add(path, Severity::Error,
                        tr("%1/%2: holds %3 instead of only numbers")
                            .arg(key, name, typeName(element)));
                    break;
                }
            }
        }
    }

    if (record.contains(QStringLiteral("Spectrum"))) {
        const QJsonValue spectrum = record.value(QStringLiteral("Spectrum"));
        if (!spectrum.isArray()) {
            add(path, Severity::Error,
                tr("%1/Spectrum: %2 instead of an array").arg(key, typeName(spectrum)));
            return;
        }
        for (const QJsonValue& element : spectrum.toArray()) {
            const QJsonObject point = element.toObject();
            addPoint(element.isObject() ? point.value(QStringLiteral("E")) : QJsonValue(),
                     element.isObject() ? point.value(QStringLiteral("I")) : QJsonValue());
        }
    } else if (arraysRead) {
        if (arrays[0].size() != arrays[1].size()) {
            add(path, Severity::Error,
                tr("%1: no points: E holds %2 values and I %3")
                    .arg(key)
                    .arg(arrays[0].size())
                    .arg(arrays[1].size()));
            return;
        }
        for (qsizetype i = 0; i < arrays[0].size(); ++i)
            addPoint(arrays[0].at(i), arrays[1].at(i));
    } else {
        return;
    }

    if (!notPoints.isEmpty()) {
        add(path, Severity::Error,
            (notPoints.size() == 1 ? tr("%1: line %2 of the point text is not a point")
                                   : tr("%1: lines %2 of the point text are not points"))
                .arg(key, lineList(notPoints)));
    } else if (energies.isEmpty()) {
        add(path, Severity::Warning, tr("%1: no points").arg(key));
        return;
    }
    QList<qsizetype> descending;
    for (qsizetype i = 1; i < energies.size(); ++i) {
        if (energies.at(i) < energies.at(i - 1))
            descending.append(i + 1);
    }
    if (!descending.isEmpty() && notPoints.isEmpty())
        add(path, Severity::Warning,
            (descending.size() == 1
                 ? tr("%1: energies not in ascending order: line %2 is below the line before it")
                 : tr("%1: energies not in ascending order: lines %2 are below the lines before "
                      "them"))
                .arg(key, lineList(descending)));
}

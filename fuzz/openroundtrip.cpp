// A species file through the editor's own Open and Save: the main window
// opens the input, saves it, opens what it saved and saves that again. The
// second save changes no byte, and the first keeps of the input what the
// editor promises to keep: every member it does not read as it was, texts
// tag-cleaned and otherwise to the letter, Mass, the type and the line flag
// as read, every point bit for bit, a picture with its pixels or as the file
// had it. Neither Open nor Save marks the document modified or shows a box.
// Other files are left to fuzz_speciesfile: Open only refuses them.

#include "fuzzapplication.h"

#include "app/mainwindow.h"
#include "species/speciesfile.h"
#include "spectrum/spectrummodel.h"
#include "tests/support/messageboxcatcher.h"
#include "widgets/cleanhtmlcontent.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointF>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

using FuzzApplication::readFile;
using FuzzApplication::require;
using FuzzApplication::writeFile;

namespace {
// The species record's texts; Aliases takes line feeds as line breaks.
const QStringList speciesTextKeys = {QStringLiteral("Name"),        QStringLiteral("Aliases"),
                                     QStringLiteral("Formula"),     QStringLiteral("InChI"),
                                     QStringLiteral("CAS"),         QStringLiteral("PubChem"),
                                     QStringLiteral("AIE"),         QStringLiteral("VIE"),
                                     QStringLiteral("AIE_Comment"), QStringLiteral("VIE_Comment")};
const QString aliasesKey = QStringLiteral("Aliases");
const QString massKey = QStringLiteral("Mass");
const QString pictureKey = QStringLiteral("StructuralFormula");
const QStringList speciesKeys = speciesTextKeys + QStringList{massKey, pictureKey};

// A spectrum record's texts written tag-cleaned, its two codes, the texts of
// each type group, written as they are, and its points in both forms.
const QStringList recordTextKeys = {
    QStringLiteral("Title"),       QStringLiteral("Uploader"),    QStringLiteral("DOI"),
    QStringLiteral("FurtherRefs"), QStringLiteral("T"),           QStringLiteral("FurtherComments"),
    QStringLiteral("CreatedDate"), QStringLiteral("FacilityDate")};
const QString typeKey = QStringLiteral("SpectType");
const QString lineKey = QStringLiteral("LineSpectrum");
const QStringList experimentKeys = {QStringLiteral("Source"), QStringLiteral("Resolution"),
                                    QStringLiteral("Normalization")};
const QStringList simulationKeys = {QStringLiteral("LevelOfTheory"),
                                    QStringLiteral("ConvolutionFWHM"), QStringLiteral("AIE")};
const QString energiesKey = QStringLiteral("E");
const QString intensitiesKey = QStringLiteral("I");
const QString earlierPointsKey = QStringLiteral("Spectrum");
const QStringList recordKeys = recordTextKeys + QStringList{typeKey, lineKey} + experimentKeys +
                               simulationKeys +
                               QStringList{energiesKey, intensitiesKey, earlierPointsKey};

const QString documentTypeKey = QStringLiteral("Type");
const QString speciesKey = QStringLiteral("Species");
const QRegularExpression spectrumKey(QStringLiteral("\\ADataset([0-9]+)\\z"));

MainWindow* window = nullptr;
MessageBoxCatcher* boxes = nullptr;

// What the event loop does between two commands of the user: the closed
// spectrum windows go, the window repaints.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

bool isMarkedModified()
{
    return window->windowTitle().endsWith(QStringLiteral(" *"));
}

// Says which boxes came up since the count was taken, for the report of a
// broken promise.
void printBoxesSince(qsizetype count)
{
    for (qsizetype i = count; i < boxes->boxes().size(); ++i) {
        const MessageBoxCatcher::Box& box = boxes->boxes().at(i);
        std::fprintf(stderr, "box \"%s\": %s\n", qPrintable(box.title), qPrintable(box.text));
    }
}

// Opens the file and saves it where it is, as a user does with Open and Save.
// False when Open refused the file.
bool openAndSave(const QString& path)
{
    const qsizetype boxCount = boxes->boxes().size();
    const bool opened = window->loadSpeciesFile(path);
    settle();
    if (!opened) {
        require(boxes->boxes().size() > boxCount, "Open refuses a species file only with a box");
        return false;
    }
    printBoxesSince(boxCount);
    require(boxes->boxes().size() == boxCount, "Open shows no box for a file it opens");
    require(!isMarkedModified(), "an opened document is not marked modified");
    const bool saved = window->saveSpecies();
    settle();
    printBoxesSince(boxCount);
    require(saved && boxes->boxes().size() == boxCount, "Save writes without a box");
    require(!isMarkedModified(), "a saved document is not marked modified");
    return true;
}

QJsonObject only(const QJsonObject& object, const QStringList& keys)
{
    QJsonObject kept;
    for (const QString& key : keys) {
        if (object.contains(key))
            kept.insert(key, object.value(key));
    }
    return kept;
}

QJsonObject without(QJsonObject object, const QStringList& keys)
{
    for (const QString& key : keys)
        object.remove(key);
    return object;
}

QByteArray shown(const QJsonValue& value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
}

// Names the first member in which the objects differ before it fails.
void requireMembers(const QJsonObject& saved, const QJsonObject& expected, const char* what)
{
    if (saved == expected)
        return;
    QStringList keys = saved.keys() + expected.keys();
    keys.sort();
    for (const QString& key : std::as_const(keys)) {
        if (saved.contains(key) != expected.contains(key) ||
            saved.value(key) != expected.value(key)) {
            std::fprintf(stderr, "member \"%s\": expected %s, saved %s\n", qPrintable(key),
                         expected.contains(key) ? shown(expected.value(key)).constData() : "none",
                         saved.contains(key) ? shown(saved.value(key)).constData() : "none");
            break;
        }
    }
    require(false, what);
}

bool sameBits(double first, double second)
{
    return std::memcmp(&first, &second, sizeof first) == 0;
}

QJsonObject unreadTopLevel(const QJsonObject& document)
{
    QJsonObject unread;
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != documentTypeKey && it.key() != speciesKey &&
            !spectrumKey.match(it.key()).hasMatch())
            unread.insert(it.key(), it.value());
    }
    return unread;
}

// In the order of their numbers, equal numbers in the order of their keys.
QList<QJsonObject> spectrumRecords(const QJsonObject& document)
{
    // By the number's length without leading zeros, then its digits.
    std::map<std::pair<qsizetype, QString>, QList<QJsonObject>> numbered;
    for (auto it = document.begin(); it != document.end(); ++it) {
        const QRegularExpressionMatch match = spectrumKey.match(it.key());
        if (!match.hasMatch())
            continue;
        QString number = match.captured(1);
        while (number.size() > 1 && number.startsWith(u'0'))
            number.remove(0, 1);
        numbered[{number.size(), number}].append(it.value().toObject());
    }
    QList<QJsonObject> records;
    for (const auto& [number, equal] : numbered)
        records += equal;
    return records;
}

QImage picture(const QJsonValue& value)
{
    return QImage::fromData(QByteArray::fromBase64(value.toString().toUtf8()));
}

void checkSpecies(const QJsonObject& saved, const QJsonObject& read)
{
    requireMembers(without(saved, speciesKeys), without(read, speciesKeys),
                   "Species: the members the form does not edit are written back as they were");

    QJsonObject texts;
    for (const QString& key : speciesTextKeys) {
        QString text = read.value(key).toString();
        if (key == aliasesKey) {
            text.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
            text.replace(u'\n', QStringLiteral("<br>"));
        }
        texts.insert(key, cleanHtmlContent(text));
    }
    requireMembers(only(saved, speciesTextKeys), texts,
                   "Species: every text is written, tag-cleaned and otherwise as it was read");

    require(saved.value(massKey).isDouble() &&
                sameBits(saved.value(massKey).toDouble(), read.value(massKey).toDouble()),
            "Species: Mass is written as the number read, bit for bit");

    const QImage readPicture = picture(read.value(pictureKey));
    if (readPicture.isNull()) {
        // As the file had it: its text, an empty one too, or no key.
        const QJsonValue given = read.value(pictureKey);
        require(given.isString() ? saved.value(pictureKey) == given : !saved.contains(pictureKey),
                "Species: a picture that does not decode is written back as it was or as none");
        return;
    }
    const QImage savedPicture = picture(saved.value(pictureKey));
    require(!savedPicture.isNull(), "Species: a picture that decodes is written as one");
    require(savedPicture.convertToFormat(QImage::Format_RGBA64) ==
                readPicture.convertToFormat(QImage::Format_RGBA64),
            "Species: a picture is written with its pixels");
}

// The points as the record reader takes them: the earlier form where the
// record has it, else E and I of one length.
QList<QPointF> pointsRead(const QJsonObject& record)
{
    QList<QPointF> points;
    if (record.contains(earlierPointsKey)) {
        const QJsonArray spectrum = record.value(earlierPointsKey).toArray();
        for (const QJsonValue& element : spectrum) {
            const QJsonObject point = element.toObject();
            points.append(QPointF(point.value(energiesKey).toDouble(),
                                  point.value(intensitiesKey).toDouble()));
        }
        return points;
    }
    const QJsonArray energies = record.value(energiesKey).toArray();
    const QJsonArray intensities = record.value(intensitiesKey).toArray();
    if (energies.size() == intensities.size()) {
        for (qsizetype i = 0; i < energies.size(); ++i)
            points.append(QPointF(energies.at(i).toDouble(), intensities.at(i).toDouble()));
    }
    return points;
}

// A number comes back as it was read, bit for bit.
bool same(const QJsonValue& saved, double read)
{
    return saved.isDouble() && sameBits(saved.toDouble(), read);
}

void checkRecord(const QJsonObject& saved, const QJsonObject& read)
{
    requireMembers(without(saved, recordKeys), without(read, recordKeys),
                   "a spectrum's members the editor does not read are written back as they were");

    QJsonObject texts;
    for (const QString& key : recordTextKeys)
        texts.insert(key, cleanHtmlContent(read.value(key).toString()));
    requireMembers(only(saved, recordTextKeys), texts,
                   "a spectrum's texts are written, tag-cleaned and otherwise as they were read");

    const int type = read.value(typeKey).toInt();
    requireMembers(only(saved, {typeKey, lineKey}),
                   QJsonObject{{typeKey, type}, {lineKey, read.value(lineKey).toBool()}},
                   "a spectrum's type and line flag are written as they were read");

    QJsonObject group;
    for (const QString& key :
         type == SpectrumModel::simulationType ? simulationKeys : experimentKeys)
        group.insert(key, read.value(key).toString());
    requireMembers(only(saved, experimentKeys + simulationKeys), group,
                   "a spectrum's texts of its type group are written as they were read, and "
                   "only those");

    require(!saved.contains(earlierPointsKey), "the earlier form of the points is not written");
    const QList<QPointF> points = pointsRead(read);
    const QJsonArray energies = saved.value(energiesKey).toArray();
    const QJsonArray intensities = saved.value(intensitiesKey).toArray();
    require(energies.size() == points.size() && intensities.size() == points.size(),
            "every point read is written, as one energy and one intensity");
    for (qsizetype i = 0; i < points.size(); ++i) {
        require(same(energies.at(i), points.at(i).x()) && same(intensities.at(i), points.at(i).y()),
                "every point is written as it was read, bit for bit");
    }
}

void checkDocument(const QJsonObject& saved, const QJsonObject& read)
{
    require(SpeciesFile::isSpeciesDocument(saved), "the saved file is a species file");
    requireMembers(unreadTopLevel(saved), unreadTopLevel(read),
                   "the top-level members the editor does not read are written back as they were");
    require(saved.value(speciesKey).isObject(), "the species record is written");
    checkSpecies(saved.value(speciesKey).toObject(), read.value(speciesKey).toObject());

    const QList<QJsonObject> records = spectrumRecords(read);
    require(spectrumRecords(saved).size() == records.size(),
            "one spectrum record is written for each read");
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QJsonValue record = saved.value(QStringLiteral("Dataset%1").arg(i + 1));
        require(record.isObject(), "the spectra are written as Dataset1, Dataset2, ...");
        checkRecord(record.toObject(), records.at(i));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Settings of its own (IsolatedSettings) before the window can reach them.
    FuzzApplication::start();
    // Answers Cancel to the save prompt, which must not come up at all, and
    // Ok to the others.
    boxes = new MessageBoxCatcher(QMessageBox::Cancel);
    window = new MainWindow;
    window->show();
    require(QTest::qWaitForWindowActive(window), "the window comes up");
    // The cursor in a field, whose content every save takes up.
    auto* name = window->findChild<QWidget*>(QStringLiteral("lineEditSpecies"));
    require(name, "the species form's name field");
    name->setFocus();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each file is written here while the editor has the other one open, as
    // the round trip before ended on the second.
    const QDir folder(FuzzApplication::scratchFolder());
    const QString opened = folder.filePath(QStringLiteral("opened.json"));
    const QString reopened = folder.filePath(QStringLiteral("reopened.json"));
    require(writeFile(opened, FuzzApplication::bytes(data, size)), "the input file is written");
    const QJsonObject read = SpeciesFile::readDocument(opened);
    if (!SpeciesFile::isSpeciesDocument(read))
        return 0;

    if (!openAndSave(opened))
        return 0;
    const QByteArray saved = readFile(opened);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(saved, &error);
    require(error.error == QJsonParseError::NoError && document.isObject(),
            "the saved file is a JSON object");
    checkDocument(document.object(), read);

    require(writeFile(reopened, saved), "the saved file is copied");
    require(openAndSave(reopened), "the editor opens the file it saved");
    require(readFile(reopened) == saved, "a save of an opened save changes nothing");
    return 0;
}

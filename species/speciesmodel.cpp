#include "species/speciesmodel.h"

#include "species/structurepicture.h"
#include "widgets/cleanhtmlcontent.h"
#include "widgets/restrictedrichtext.h"

#include <QBuffer>
#include <QByteArray>
#include <QJsonValue>
#include <QLocale>

#include <cmath>

namespace {
struct TextKey
{
    const char* key;
    SpeciesModel::Column column;
};

// The text columns as they are written, tag-cleaned.
constexpr TextKey textKeys[] = {
    {"Name", SpeciesModel::NameColumn},
    {"Aliases", SpeciesModel::AliasesColumn},
    {"Formula", SpeciesModel::FormulaColumn},
    {"InChI", SpeciesModel::InChIColumn},
    {"CAS", SpeciesModel::CASColumn},
    {"PubChem", SpeciesModel::PubChemColumn},
    {"AIE", SpeciesModel::AIEColumn},
    {"VIE", SpeciesModel::VIEColumn},
    {"AIE_Comment", SpeciesModel::AIECommentColumn},
    {"VIE_Comment", SpeciesModel::VIECommentColumn},
};

const QString massKey = QStringLiteral("Mass");
const QString pictureKey = QStringLiteral("StructuralFormula");

bool isColumnKey(const QString& key)
{
    if (key == massKey || key == pictureKey)
        return true;
    for (const TextKey& field : textKeys) {
        if (key == QLatin1String(field.key))
            return true;
    }
    return false;
}

bool writePng(const QImage& image, QByteArray* png)
{
    png->clear();
    QBuffer buffer(png);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG");
}

// The picture as a PNG file; empty for a null image. A picture can hold more
// colours than its pixel depth indexes (a one-bit BMP with four), which the
// PNG writer refuses: such a one goes as 32-bit pixels, which look the same.
QByteArray pngOf(const QImage& image)
{
    QByteArray png;
    if (!image.isNull() && !writePng(image, &png) &&
        !writePng(image.convertToFormat(QImage::Format_ARGB32), &png))
        png.clear();
    return png;
}
} // namespace

SpeciesModel::SpeciesModel(QObject* parent) : MyStandardItemModel(parent)
{
    setRowCount(1);
    setColumnCount(ColumnCount);
}

bool SpeciesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole)
        return false;

    if (index.column() != ImageColumn) {
        if (isUnchangedMassText(index, value))
            return false;
        return MyStandardItemModel::setData(index, value, Qt::EditRole);
    }

    const QImage newImage = toImage(value);
    const QImage storedImage = toImage(data(index, Qt::DisplayRole));
    // A picture of the file that was not read goes with any picture set or
    // cleared; clearing it is a change although nothing was shown.
    const bool hadUnreadPicture = !unreadPicture.isEmpty();
    unreadPicture.clear();
    unreadPictureReason.clear();
    if (newImage != storedImage || hadUnreadPicture) {
        QStandardItemModel::setData(index, QVariant::fromValue(newImage), Qt::EditRole);
        emit imageChanged();
    }
    return true;
}

QImage SpeciesModel::getImage() const
{
    return toImage(data(index(0, ImageColumn), Qt::DisplayRole));
}

SpeciesModel::Picture SpeciesModel::picture() const
{
    return {QStandardItemModel::data(index(0, ImageColumn), Qt::EditRole), unreadPicture,
            unreadPictureReason};
}

void SpeciesModel::restorePicture(const Picture& picture)
{
    unreadPicture = picture.unreadText;
    unreadPictureReason = picture.unreadReason;
    QStandardItemModel::setData(index(0, ImageColumn), picture.column, Qt::EditRole);
    emit imageChanged();
}

QString SpeciesModel::columnText(const QJsonObject& species, const QString& key)
{
    QString text = species.value(key).toString();
    if (key == QLatin1String("Aliases")) {
        // Line breaks typed in other tools become the field's own.
        text.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
        text.replace(u'\n', QLatin1String("<br>"));
    }
    return text;
}

QString SpeciesModel::overlongText(const QJsonObject& species)
{
    for (const TextKey& field : textKeys) {
        const QString key = QString::fromLatin1(field.key);
        if (columnText(species, key).size() > RestrictedRichText::maxLength)
            return key;
    }
    return QString();
}

void SpeciesModel::loadFromJson(const QJsonObject& species)
{
    // Kept as it is in the file when it does not decode, so that a save
    // writes it back instead of dropping it.
    QString unread;
    QString unreadReason;
    for (int column = 0; column < ColumnCount; ++column) {
        QVariant value;
        switch (column) {
        case MassColumn:
            value = species.value(massKey).toDouble();
            break;
        case ImageColumn: {
            const QString text = species.value(pictureKey).toString();
            if (text.isEmpty())
                break;
            const QImage image =
                StructurePicture::decode(QByteArray::fromBase64(text.toUtf8()), &unreadReason);
            if (image.isNull())
                unread = text;
            else
                value = QVariant::fromValue(image);
            break;
        }
        default:
            for (const TextKey& field : textKeys) {
                if (field.column == column)
                    value = columnText(species, QString::fromLatin1(field.key));
            }
            break;
        }
        setData(index(0, column), value, Qt::EditRole);
    }
    unreadMembers = QJsonObject();
    for (auto it = species.begin(); it != species.end(); ++it) {
        if (!isColumnKey(it.key()))
            unreadMembers.insert(it.key(), it.value());
    }
    unreadPicture = unread;
    unreadPictureReason = unreadReason;
    // The column keeps how the file had no picture, which a save writes back:
    // without the key, as a picture never set, or as "", a cleared one.
    if (unread.isEmpty() && getImage().isNull()) {
        const QJsonValue picture = species.value(pictureKey);
        QStandardItemModel::setData(index(0, ImageColumn),
                                    picture.isString() ? QVariant::fromValue(QImage()) : QVariant(),
                                    Qt::EditRole);
    }
}

QJsonObject SpeciesModel::toJson() const
{
    return recordOf(snapshot());
}

SpeciesModel::Snapshot SpeciesModel::snapshot() const
{
    Snapshot taken;
    QJsonObject& species = taken.fields;
    species = unreadMembers;
    for (const TextKey& field : textKeys) {
        species.insert(QLatin1String(field.key),
                       cleanHtmlContent(data(index(0, field.column), Qt::DisplayRole).toString()));
    }
    // A stored number stays as it is; a text that is not a number gives 0,
    // and so do "inf", "nan" and "1e999", which JSON cannot hold.
    const double mass = data(index(0, MassColumn), Qt::DisplayRole).toDouble();
    species.insert(massKey, std::isfinite(mass) ? mass : 0.0);

    // A cleared picture is a null image and is written as the empty string;
    // a column that never held a picture writes no key.
    const QVariant picture = data(index(0, ImageColumn), Qt::DisplayRole);
    if (!unreadPicture.isEmpty())
        species.insert(pictureKey, unreadPicture);
    else if (picture.canConvert<QImage>())
        taken.picture = picture.value<QImage>();
    return taken;
}

QJsonObject SpeciesModel::recordOf(const Snapshot& snapshot)
{
    QJsonObject species = snapshot.fields;
    if (snapshot.picture)
        species.insert(pictureKey, QString::fromLatin1(pngOf(*snapshot.picture).toBase64()));
    return species;
}

void SpeciesModel::startNewDocument()
{
    unreadMembers = QJsonObject();
    unreadPicture.clear();
    unreadPictureReason.clear();
    // No picture, as one never set: a save writes no picture key.
    QStandardItemModel::setData(index(0, ImageColumn), QVariant(), Qt::EditRole);
}

QImage SpeciesModel::toImage(const QVariant& value)
{
    if (value.canConvert<QImage>())
        return value.value<QImage>();
    return QImage();
}

// After a load the Mass column holds a number, and the form shows it in its
// shortest decimal form. Committing that same text back is not an edit, so
// opening a file and tabbing through it never marks the document modified.
bool SpeciesModel::isUnchangedMassText(const QModelIndex& index, const QVariant& value) const
{
    if (index.column() != MassColumn || value.typeId() != QMetaType::QString)
        return false;
    const QVariant stored = QStandardItemModel::data(index, Qt::EditRole);
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString() ==
               QString::number(stored.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return false;
    }
}

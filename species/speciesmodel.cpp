#include "species/speciesmodel.h"

#include <QLocale>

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
    if (newImage != storedImage) {
        QStandardItemModel::setData(index, QVariant::fromValue(newImage), Qt::EditRole);
        emit imageChanged();
    }
    return true;
}

QImage SpeciesModel::getImage() const
{
    return toImage(data(index(0, ImageColumn), Qt::DisplayRole));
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

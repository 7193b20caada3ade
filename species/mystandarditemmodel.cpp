#include "species/mystandarditemmodel.h"

namespace {
bool isNumeric(int typeId)
{
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// QVariant's own operator== converts a text to a number before comparing, so
// "18.0" would equal 18. Here a text never equals a number: only values of one
// type, or two numbers, are compared by value.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId() && !(isNumeric(a.typeId()) && isNumeric(b.typeId())))
        return false;
    return a == b;
}
} // namespace

MyStandardItemModel::MyStandardItemModel(QObject* parent) : QStandardItemModel(parent) {}

MyStandardItemModel::~MyStandardItemModel() = default;

bool MyStandardItemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;

    const QVariant stored = QStandardItemModel::data(index, role);
    if (sameValue(value, stored))
        return false;

    // An empty text never replaces an absent value or another empty text.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty()) {
        if (stored.isNull() || stored.toString().isEmpty())
            return false;
    }

    return QStandardItemModel::setData(index, value, role);
}

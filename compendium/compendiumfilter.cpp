#include "compendium/compendiumfilter.h"

#include "compendium/compendiumentry.h"
#include "compendium/compendiummodel.h"
#include "species/speciesfolder.h"

#include <QDateTime>

namespace {
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

bool isEmpty(const QVariant& value)
{
    return !value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}
} // namespace

CompendiumFilter::CompendiumFilter(QObject* parent)
    : QSortFilterProxyModel(parent), collator(SpeciesFolder::collator())
{
    setSortRole(CompendiumModel::SortRole);
    setDynamicSortFilter(true);
}

void CompendiumFilter::setFilterText(const QString& text)
{
    const QString wanted = CompendiumEntry::foldedForFilter(text.trimmed());
    if (wanted == folded)
        return;
    folded = wanted;
    invalidateRowsFilter();
}

bool CompendiumFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (folded.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return index.data(CompendiumModel::FilterRole).toString().contains(folded);
}

bool CompendiumFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    // Empty values after the others in ascending order.
    if (isEmpty(a) || isEmpty(b))
        return !isEmpty(a) && isEmpty(b);
    // Numbers before the texts of a column that holds both (a mass written
    // as text).
    if (isNumber(a) != isNumber(b))
        return isNumber(a);
    if (isNumber(a))
        return a.toDouble() < b.toDouble();
    if (a.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime();
    return collator.compare(a.toString(), b.toString()) < 0;
}

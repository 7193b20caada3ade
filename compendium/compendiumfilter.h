#ifndef COMPENDIUMFILTER_H
#define COMPENDIUMFILTER_H

#include <QCollator>
#include <QSortFilterProxyModel>
#include <QString>

// The rows of a compendium model whose name, aliases, formula, CAS number,
// InChI or file name hold the text typed, whatever its case and accents,
// sorted by the model's sort values: numbers as numbers, texts in the order
// of the folder's files (numeric and case-insensitive), empty values last.
class CompendiumFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CompendiumFilter(QObject* parent = nullptr);

    void setFilterText(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString folded;
    QCollator collator;
};

#endif // COMPENDIUMFILTER_H

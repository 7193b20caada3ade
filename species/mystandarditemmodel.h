#ifndef MYSTANDARDITEMMODEL_H
#define MYSTANDARDITEMMODEL_H

#include <QStandardItemModel>

// Item model that stores a value only when it really differs from the stored
// one, so that a write which changes nothing emits no dataChanged and leaves
// the document's modified mark alone.
class MyStandardItemModel : public QStandardItemModel
{
public:
    explicit MyStandardItemModel(QObject* parent = nullptr);
    ~MyStandardItemModel() override;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
};

#endif // MYSTANDARDITEMMODEL_H

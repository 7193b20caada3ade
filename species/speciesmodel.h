#ifndef SPECIESMODEL_H
#define SPECIESMODEL_H

#include "species/mystandarditemmodel.h"

#include <QImage>
#include <QJsonObject>

#include <optional>

// The species record of the open document: one row of twelve columns, the
// last of which holds the picture of the structural formula.
class SpeciesModel : public MyStandardItemModel
{
    Q_OBJECT
public:
    enum Column
    {
        NameColumn = 0,
        AliasesColumn = 1,
        MassColumn = 2,
        FormulaColumn = 3,
        InChIColumn = 4,
        CASColumn = 5,
        PubChemColumn = 6,
        AIEColumn = 7,
        VIEColumn = 8,
        AIECommentColumn = 9,
        VIECommentColumn = 10,
        ImageColumn = 11,
        ColumnCount = 12
    };

    // Everything the picture column stands for: the picture, or how the file
    // had none, and a picture of the file that was not read, written back
    // as it was.
    struct Picture
    {
        QVariant column;
        QString unreadText;
        QString unreadReason;
    };

    explicit SpeciesModel(QObject* parent = nullptr);

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QImage getImage() const;
    Picture picture() const;
    // Puts a picture back exactly as picture() gave it, for undo and redo.
    void restorePicture(const Picture& picture);

    // The "Species" object of a species file, in both directions. Members
    // other than the twelve keys of the columns are kept as they were read
    // and written back beside them.
    void loadFromJson(const QJsonObject& species);
    QJsonObject toJson() const;
    // The object of toJson() in two parts taken at once: its members but the
    // picture's, and the picture still to be written as a PNG, when the
    // column holds one (a cleared one is null). Both are cheap to take;
    // recordOf() makes the object of them on any thread, so that a large
    // picture is encoded away from the model's.
    struct Snapshot
    {
        QJsonObject fields;
        std::optional<QImage> picture;
    };
    Snapshot snapshot() const;
    static QJsonObject recordOf(const Snapshot& snapshot);
    // For a new document, after its columns are emptied: the members kept
    // from the last load go, and the picture is one never set.
    void startNewDocument();
    // The text a text column takes from its key in a "Species" object: the
    // string, missing or not a string empty, Aliases with its line feeds as
    // line breaks.
    static QString columnText(const QJsonObject& species, const QString& key);
    // The key of the first text of a "Species" object that is longer than a
    // field holds (RestrictedRichText::maxLength); empty when none is.
    static QString overlongText(const QJsonObject& species);
    // Why the picture of the last loaded object was not read; empty when it
    // was, when there was none, or once a picture is set or cleared. Until
    // then toJson() writes that picture's text back unchanged.
    QString unreadPictureFault() const { return unreadPictureReason; }

signals:
    void imageChanged();

private:
    static QImage toImage(const QVariant& value);
    bool isUnchangedMassText(const QModelIndex& index, const QVariant& value) const;

    // Not shown and not edited; none of them is a key of a column.
    QJsonObject unreadMembers;
    QString unreadPicture;
    QString unreadPictureReason;
};

#endif // SPECIESMODEL_H

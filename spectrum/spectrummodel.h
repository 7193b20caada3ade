#ifndef SPECTRUMMODEL_H
#define SPECTRUMMODEL_H

#include "species/mystandarditemmodel.h"
#include "spectrum/spectrummath.h"

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QTimer;
class QWidget;

// One spectrum while it is edited: sixteen metadata columns in a single row,
// and the point text, which lives in a plain-text editor of which the model
// keeps the lines. Typing is taken up after a pause of two seconds; an
// operation that needs the points before then (writing the record,
// normalizing, resampling) takes up the pending text first, so nothing typed
// is lost.
class SpectrumModel : public MyStandardItemModel
{
    Q_OBJECT

public:
    enum Column
    {
        TitleColumn = 0,
        UploaderColumn = 1,
        DOIColumn = 2,
        SpectTypeColumn = 3,
        FurtherRefsColumn = 4,
        TColumn = 5,
        FurtherCommentsColumn = 6,
        CreatedDateColumn = 7,
        FacilityDateColumn = 8,
        LineSpectrumColumn = 9,
        SourceColumn = 10,
        ResolutionColumn = 11,
        NormalizationColumn = 12,
        LevelOfTheoryColumn = 13,
        ConvolutionFWHMColumn = 14,
        AIEColumn = 15,
        ColumnCount = 16
    };

    // The one simulated kind among the type codes of SpectTypeColumn; every
    // other code is an experiment.
    static constexpr int simulationType = 4;

    // The most points a spectrum is opened with: as many as a resampling
    // may write, so that every spectrum the editor makes opens again.
    static constexpr qsizetype maxPointCount = qsizetype(SpectrumMath::maxGridPoints);

    // "Type" of a spectrum file and of spectrum clipboard text.
    static inline const QString envelopeType = QStringLiteral("Spectrum v1");

    explicit SpectrumModel(QObject* parent = nullptr, QPlainTextEdit* textEdit = nullptr);
    ~SpectrumModel() override;

    QList<QPointF> getXYVectors() const;
    void setTextEditText();
    // Puts text held back from an editor out of sight into it now, for
    // operations that read the editor.
    void showHeldText();
    // True while held-back text reaches the editor: no edit of the spectrum.
    bool isFillingHeldText() const;
    // Takes up text typed within the last two seconds now, as the timer
    // would, so that nothing typed is missing from what comes next.
    void takeUpTyping();
    // Puts a point text back as it was before or after an operation, for
    // undo and redo: no signal of a replacement.
    void restorePointText(const QString& text);

    // The spectrum record in both directions. Members the model does not
    // read are kept as they were and written back beside the others; a
    // record in the earlier "Spectrum" form is written with "E" and "I".
    void loadFromJson(const QJsonObject& record);
    QJsonObject toJson() const;
    // The record of toJson() in two parts taken at once: its fields, and its
    // points, the model's own list shared until the model changes it. The
    // two are cheap to take; recordOf() makes the record of them on any
    // thread, so that a large one is built away from the model's.
    struct Snapshot
    {
        QJsonObject fields;
        QList<QPointF> points;
    };
    Snapshot snapshot() const;
    static QJsonObject recordOf(const Snapshot& snapshot);
    // The key of the first text that loadFromJson would take from the
    // record and that is longer than a field holds
    // (RestrictedRichText::maxLength); empty when none is.
    static QString overlongText(const QJsonObject& record);

signals:
    void spectrumDataChanged();
    // The point text was replaced: by the typing taken up (step empty; the
    // texts may then be equal) or by the operation step names. Either text
    // given to restorePointText gives back the points before or after.
    void pointTextReplaced(const QString& oldText, const QString& newText, const QString& step);
    // The user changed the editor's text, which is taken up later.
    void pointsTyped();

public slots:
    void normalizeSpectrum();
    void makePointsSparser();
    // Every comma of the point text becomes a dot.
    void replaceCommasWithDots();
    void emitSpectrumDataChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillEditorWhenSeen();
    bool isEditorOutOfSight() const;
    void takeUpEditorText();
    void replaceLines(QString text, qsizetype expectedLines);
    // Replaces the lines with the text an operation made, shows it and says so.
    void applyOperation(QString text, qsizetype expectedLines, const QString& step);
    bool takeUpPendingEdit();
    QWidget* parentWidget() const;
    void refuse(const QString& text) const;
    // Asks before a resampling that merges points closer than the grid step;
    // true to go on, also when no points are that close.
    bool mayMergePoints(const QList<QPointF>& points) const;

    QTimer* refreshTimer;
    QPlainTextEdit* textEdit;
    bool writingText = false;
    // The lines are not yet in the editor, which has not been seen.
    bool editorTextHeld = false;
    bool fillingHeldText = false;
    QStringList lines;
    // The characters that lines views instead of holding copies: exactly
    // lines joined by single line feeds. Replaced only together with lines.
    QString linesText;
    // The points of lines, parsed when lines are replaced; the chart, the
    // record and the transformations all read them.
    QList<QPointF> linePoints;
    // Not shown and not edited; none of them is a key the record reader reads.
    QJsonObject unreadMembers;
};

#endif // SPECTRUMMODEL_H

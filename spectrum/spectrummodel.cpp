#include "spectrum/spectrummodel.h"

#include "spectrum/numberformat.h"
#include "spectrum/pointtext.h"
#include "spectrum/spectrummath.h"
#include "widgets/cleanhtmlcontent.h"
#include "widgets/restrictedrichtext.h"

#include <QEvent>
#include <QJsonArray>
#include <QJsonValue>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace {
constexpr int rowCountOfRecord = 1;
constexpr int refreshDelayMs = 2000;

struct TextColumn
{
    const char* key;
    SpectrumModel::Column column;
};

// Common text columns, written through the tag cleaning.
constexpr TextColumn commonTextColumns[] = {
    {"Title", SpectrumModel::TitleColumn},
    {"Uploader", SpectrumModel::UploaderColumn},
    {"DOI", SpectrumModel::DOIColumn},
    {"FurtherRefs", SpectrumModel::FurtherRefsColumn},
    {"T", SpectrumModel::TColumn},
    {"FurtherComments", SpectrumModel::FurtherCommentsColumn},
    {"CreatedDate", SpectrumModel::CreatedDateColumn},
    {"FacilityDate", SpectrumModel::FacilityDateColumn},
};
// Type groups, written as stored.
constexpr TextColumn experimentColumns[] = {
    {"Source", SpectrumModel::SourceColumn},
    {"Resolution", SpectrumModel::ResolutionColumn},
    {"Normalization", SpectrumModel::NormalizationColumn},
};
constexpr TextColumn simulationColumns[] = {
    {"LevelOfTheory", SpectrumModel::LevelOfTheoryColumn},
    {"ConvolutionFWHM", SpectrumModel::ConvolutionFWHMColumn},
    {"AIE", SpectrumModel::AIEColumn},
};

// Room for a typical point line, so that the text rarely grows while written.
constexpr qsizetype estimatedLineLength = 16;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// The keys loadFromJson reads: the columns', the points' and the earlier
// form of the points.
bool isReadKey(const QString& name)
{
    const auto isKeyOf = [&name](const auto& fields) {
        return std::any_of(std::begin(fields), std::end(fields), [&name](const TextColumn& field) {
            return name == QLatin1String(field.key);
        });
    };
    const auto isOneOf = [&name](std::initializer_list<const char*> keys) {
        return std::any_of(keys.begin(), keys.end(),
                           [&name](const char* other) { return name == QLatin1String(other); });
    };
    return isKeyOf(commonTextColumns) || isKeyOf(experimentColumns) || isKeyOf(simulationColumns) ||
           isOneOf({"SpectType", "LineSpectrum", "E", "I", "Spectrum"});
}

QString refusalText(SpectrumMath::ResampleStatus status)
{
    switch (status) {
    case SpectrumMath::ResampleStatus::EmptyGrid:
        return SpectrumModel::tr(
            "Cannot resample: the last energy must lie more than 0.001 eV above the first");
    case SpectrumMath::ResampleStatus::TooManyPoints: {
        const QLocale english(QLocale::English);
        return SpectrumModel::tr("Cannot resample: the 0.001 eV grid would exceed the limit of "
                                 "%1 points (an energy range of %2 eV)")
            .arg(english.toString(qulonglong(SpectrumMath::maxGridPoints)),
                 english.toString(double(SpectrumMath::maxGridPoints) * SpectrumMath::gridStep, 'f',
                                  0));
    }
    case SpectrumMath::ResampleStatus::NotFinite:
        return SpectrumModel::tr("Cannot resample: some intensities would not be finite numbers");
    case SpectrumMath::ResampleStatus::Done:
        break;
    }
    return QString();
}
} // namespace

SpectrumModel::SpectrumModel(QObject* parent, QPlainTextEdit* textEdit)
    : MyStandardItemModel(parent), refreshTimer(new QTimer(this)), textEdit(textEdit)
{
    setRowCount(rowCountOfRecord);
    setColumnCount(ColumnCount);
    refreshTimer->setInterval(refreshDelayMs);
    refreshTimer->setSingleShot(true);
    connect(refreshTimer, &QTimer::timeout, this, &SpectrumModel::emitSpectrumDataChanged);
    if (textEdit) {
        connect(textEdit, &QPlainTextEdit::textChanged, this, [this] {
            if (writingText)
                return;
            // Text put into the editor from elsewhere replaces any held back.
            editorTextHeld = false;
            refreshTimer->start();
            emit pointsTyped();
        });
        textEdit->viewport()->installEventFilter(this);
    }
}

SpectrumModel::~SpectrumModel() = default;

QList<QPointF> SpectrumModel::getXYVectors() const
{
    return linePoints;
}

void SpectrumModel::setTextEditText()
{
    if (!textEdit)
        return;
    editorTextHeld = false;
    writingText = true;
    textEdit->setPlainText(linesText);
    writingText = false;
}

// Filling an editor costs microseconds per line, and every later change of
// its width lays all lines out again, which tabs coming up one after another
// cause. A spectrum loaded into an editor out of sight in a shown window, as
// the tabs behind the one in front, reaches it when it is first painted;
// until then the lines here are the text.
void SpectrumModel::fillEditorWhenSeen()
{
    if (isEditorOutOfSight())
        editorTextHeld = true;
    else
        setTextEditText();
}

bool SpectrumModel::isEditorOutOfSight() const
{
    return textEdit && textEdit->window()->isVisible() &&
           (!textEdit->isVisible() || textEdit->visibleRegion().isEmpty());
}

void SpectrumModel::showHeldText()
{
    if (!editorTextHeld)
        return;
    fillingHeldText = true;
    setTextEditText();
    fillingHeldText = false;
}

bool SpectrumModel::isFillingHeldText() const
{
    return fillingHeldText;
}

bool SpectrumModel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && textEdit && watched == textEdit->viewport())
        showHeldText();
    return MyStandardItemModel::eventFilter(watched, event);
}

void SpectrumModel::emitSpectrumDataChanged()
{
    // Held-back text is not in the editor, whose empty text must not replace it.
    if (!writingText && textEdit && !editorTextHeld) {
        takeUpEditorText();
    }
    emit spectrumDataChanged();
}

void SpectrumModel::takeUpEditorText()
{
    // The lines go first; their text is kept only as the text before the
    // edit, which undo needs.
    lines.clear();
    const QString oldText = std::exchange(linesText, QString());
    // The raw text saves the document a pass over all characters; the
    // conversion to plain text happens in the pass that splits and parses.
    // No count of lines is given: the lists keep their capacity from the last
    // take-up and grow from there. Reserving the document's block count
    // instead was measured to make the allocator hand the next text out in
    // fresh pages, whose faults cost a third of the take-up.
    replaceLines(textEdit->document()->toRawText(), 0);
    emit pointTextReplaced(oldText, linesText, QString());
}

void SpectrumModel::replaceLines(QString text, qsizetype expectedLines)
{
    PointText::takeText(&text, &lines, &linePoints, expectedLines);
    // A moved string keeps its characters where they are, so the views stay valid.
    linesText = std::move(text);
}

void SpectrumModel::applyOperation(QString text, qsizetype expectedLines, const QString& step)
{
    const QString oldText = linesText;
    replaceLines(std::move(text), expectedLines);
    setTextEditText();
    emit pointTextReplaced(oldText, linesText, step);
    emit spectrumDataChanged();
}

void SpectrumModel::takeUpTyping()
{
    if (takeUpPendingEdit())
        emit spectrumDataChanged();
}

void SpectrumModel::restorePointText(const QString& text)
{
    // Typing not yet taken up was asked for before; what is left goes with
    // the text it was typed over.
    refreshTimer->stop();
    lines.clear();
    linesText = QString();
    replaceLines(text, 0);
    // The editor shows the text as it was, empty lines and all.
    if (isEditorOutOfSight()) {
        editorTextHeld = true;
    } else if (textEdit) {
        editorTextHeld = false;
        writingText = true;
        textEdit->setPlainText(text);
        writingText = false;
    }
    emit spectrumDataChanged();
}

// The timer runs only after typing in the editor, so there is an editor
// whenever there is pending text.
bool SpectrumModel::takeUpPendingEdit()
{
    if (!refreshTimer->isActive())
        return false;
    refreshTimer->stop();
    takeUpEditorText();
    return true;
}

QWidget* SpectrumModel::parentWidget() const
{
    return qobject_cast<QWidget*>(QObject::parent());
}

void SpectrumModel::refuse(const QString& text) const
{
    QMessageBox::warning(parentWidget(), tr("Error"), text);
}

bool SpectrumModel::mayMergePoints(const QList<QPointF>& points) const
{
    const qsizetype close = SpectrumMath::closePointCount(points);
    if (close == 0)
        return true;
    const QLocale english(QLocale::English);
    QMessageBox question(
        QMessageBox::Question, tr("Sparse"),
        tr("%1 of %2 points lie closer together than 1 meV. Resampling onto the "
           "1 meV grid will merge them.")
            .arg(english.toString(qlonglong(close)), english.toString(qlonglong(points.size()))),
        QMessageBox::Cancel, parentWidget());
    const QPushButton* resample = question.addButton(tr("Resample"), QMessageBox::AcceptRole);
    // Detail lost by a stray click is not won back: keeping the points is the default.
    question.setDefaultButton(QMessageBox::Cancel);
    question.exec();
    return question.clickedButton() == resample;
}

QJsonObject SpectrumModel::toJson() const
{
    return recordOf(snapshot());
}

SpectrumModel::Snapshot SpectrumModel::snapshot() const
{
    const auto text = [this](int column) { return index(0, column).data(Qt::EditRole).toString(); };

    Snapshot taken;
    QJsonObject& record = taken.fields;
    record = unreadMembers;
    for (const TextColumn& field : commonTextColumns)
        record.insert(key(field.key), cleanHtmlContent(text(field.column)));
    const int type = index(0, SpectTypeColumn).data(Qt::EditRole).toInt();
    record.insert(QStringLiteral("SpectType"), type);
    record.insert(QStringLiteral("LineSpectrum"),
                  index(0, LineSpectrumColumn).data(Qt::EditRole).toBool());
    for (const TextColumn& field : type == simulationType ? simulationColumns : experimentColumns)
        record.insert(key(field.key), text(field.column));

    // The snapshot is const, so text typed within the last two seconds is
    // read straight from the editor instead of being taken up into lines;
    // the timer takes it up when it fires, as usual.
    taken.points =
        refreshTimer->isActive() ? PointText::parseText(textEdit->toPlainText()) : getXYVectors();
    return taken;
}

QJsonObject SpectrumModel::recordOf(const Snapshot& snapshot)
{
    QJsonArray energies;
    QJsonArray intensities;
    for (const QPointF& point : snapshot.points) {
        energies.append(point.x());
        intensities.append(point.y());
    }
    QJsonObject record = snapshot.fields;
    record.insert(QStringLiteral("E"), energies);
    record.insert(QStringLiteral("I"), intensities);
    return record;
}

QString SpectrumModel::overlongText(const QJsonObject& record)
{
    const auto firstOverlong = [&record](const auto& fields) {
        for (const TextColumn& field : fields) {
            if (record.value(key(field.key)).toString().size() > RestrictedRichText::maxLength)
                return key(field.key);
        }
        return QString();
    };
    const bool simulation = record.value(QStringLiteral("SpectType")).toInt() == simulationType;
    const QString common = firstOverlong(commonTextColumns);
    return common.isEmpty() ? firstOverlong(simulation ? simulationColumns : experimentColumns)
                            : common;
}

void SpectrumModel::loadFromJson(const QJsonObject& record)
{
    const QSignalBlocker blocker(this);

    const auto setText = [this, &record](const TextColumn& field) {
        setData(index(0, field.column), record.value(key(field.key)).toString());
    };
    for (const TextColumn& field : commonTextColumns)
        setText(field);
    setData(index(0, LineSpectrumColumn), record.value(QStringLiteral("LineSpectrum")).toBool());
    const int type = record.value(QStringLiteral("SpectType")).toInt();
    setData(index(0, SpectTypeColumn), type);
    const bool simulation = type == simulationType;
    for (const TextColumn& field : simulation ? simulationColumns : experimentColumns)
        setText(field);
    for (const TextColumn& field : simulation ? experimentColumns : simulationColumns)
        setData(index(0, field.column), QVariant());
    unreadMembers = QJsonObject();
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (!isReadKey(it.key()))
            unreadMembers.insert(it.key(), it.value());
    }

    QString text;
    qsizetype lineCount = 0;
    const auto appendLine = [&text, &lineCount](double energy, double intensity) {
        if (lineCount++ > 0)
            text += u'\n';
        NumberFormat::appendShortestPair(&text, energy, intensity);
    };
    if (record.contains(QStringLiteral("Spectrum"))) {
        // The earlier form: one object with E and I per point.
        const QJsonArray spectrum = record.value(QStringLiteral("Spectrum")).toArray();
        text.reserve(spectrum.size() * estimatedLineLength);
        for (const QJsonValue& element : spectrum) {
            const QJsonObject point = element.toObject();
            appendLine(point.value(QStringLiteral("E")).toDouble(),
                       point.value(QStringLiteral("I")).toDouble());
        }
    } else {
        const QJsonArray energies = record.value(QStringLiteral("E")).toArray();
        const QJsonArray intensities = record.value(QStringLiteral("I")).toArray();
        if (energies.size() == intensities.size()) {
            text.reserve(energies.size() * estimatedLineLength);
            for (qsizetype i = 0; i < energies.size(); ++i)
                appendLine(energies.at(i).toDouble(), intensities.at(i).toDouble());
        }
    }
    replaceLines(std::move(text), lineCount);
    fillEditorWhenSeen();
}

void SpectrumModel::normalizeSpectrum()
{
    // Taking up pending text changes the points even when the normalization
    // then leaves them alone; the signal the timer owed is sent in that case.
    const bool tookUpEdit = takeUpPendingEdit();
    QString text;
    const qsizetype pointCount = linePoints.size();
    const SpectrumMath::NormalizeStatus status = SpectrumMath::normalizedText(linePoints, &text);
    if (status != SpectrumMath::NormalizeStatus::Done) {
        if (tookUpEdit)
            emit spectrumDataChanged();
        if (status == SpectrumMath::NormalizeStatus::NotFinite)
            refuse(tr("Cannot normalize: some intensities would not be finite numbers"));
        return;
    }
    applyOperation(std::move(text), pointCount, tr("Normalize"));
}

void SpectrumModel::makePointsSparser()
{
    if (index(0, LineSpectrumColumn).data(Qt::EditRole).toBool()) {
        refuse(tr("Cannot resample line spectra"));
        return;
    }

    const bool tookUpEdit = takeUpPendingEdit();
    const QList<QPointF> points = getXYVectors();
    if (points.isEmpty() || !mayMergePoints(points)) {
        if (tookUpEdit)
            emit spectrumDataChanged();
        return;
    }
    QString text;
    const SpectrumMath::ResampleStatus status = SpectrumMath::resampledText(points, &text);
    if (status != SpectrumMath::ResampleStatus::Done) {
        // The points stay as they are; the user learns why nothing happened.
        if (tookUpEdit)
            emit spectrumDataChanged();
        refuse(refusalText(status));
        return;
    }
    applyOperation(std::move(text), 0, tr("Sparse"));
}

void SpectrumModel::replaceCommasWithDots()
{
    // The editor's text as it stands, empty lines and all, is what changes.
    showHeldText();
    const bool tookUpEdit = takeUpPendingEdit();
    QString text = textEdit ? textEdit->toPlainText() : linesText;
    if (!text.contains(u',')) {
        if (tookUpEdit)
            emit spectrumDataChanged();
        return;
    }
    // The step keeps the editor's texts, so that undo shows them as they were.
    const QString oldText = text;
    text.replace(u',', u'.');
    const QString newText = text;
    if (textEdit) {
        editorTextHeld = false;
        writingText = true;
        textEdit->setPlainText(text);
        writingText = false;
    }
    replaceLines(std::move(text), 0);
    emit pointTextReplaced(oldText, newText, tr(", → ."));
    emit spectrumDataChanged();
}

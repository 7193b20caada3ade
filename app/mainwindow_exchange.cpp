// The main window's exchange with other programs: a spectrum imported from
// a JCAMP-DX file or a table, its chart exported as a picture or a drawing,
// and its points as CSV or JCAMP-DX.

#include "app/mainwindow.h"

#include "exchange/energyunits.h"
#include "exchange/jcampreader.h"
#include "exchange/jcampwriter.h"
#include "exchange/tablereader.h"
#include "exchange/tablewriter.h"
#include "spectrum/chartexport.h"
#include "spectrum/spectrumchartview.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumwindow.h"
#include "widgets/savefiledialog.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTextDocumentFragment>

#include <optional>
#include <utility>

namespace {
// A name typed without one of the filter's extensions gets the extension of
// the filter chosen ("PNG image (*.png)" gives ".png").
QString withExtension(const QString& typed, const QString& selectedFilter,
                      const QStringList& extensions)
{
    const QString suffix = QFileInfo(typed).suffix().toLower();
    if (extensions.contains(suffix))
        return typed;
    const qsizetype star = selectedFilter.indexOf(QLatin1String("(*."));
    const QString chosen =
        star < 0 ? extensions.first()
                 : selectedFilter.mid(star + 3).section(QLatin1Char(')'), 0, 0).section(' ', 0, 0);
    return typed + QLatin1Char('.') + chosen;
}

// Shows the dialog of the form with OK and Cancel below it; true for OK.
bool runWithOkCancel(QDialog* dialog, QFormLayout* form)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    form->addRow(buttons);
    return dialog->exec() == QDialog::Accepted;
}

// The size of the picture, twice the view's pixels at first; empty when
// cancelled.
std::optional<QSize> askPictureSize(QWidget* parent, QSize initial)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(MainWindow::tr("Picture Size"));
    auto* layout = new QFormLayout(&dialog);
    auto* width = new QSpinBox(&dialog);
    auto* height = new QSpinBox(&dialog);
    for (QSpinBox* box : {width, height}) {
        box->setRange(16, ChartExport::maxPixels);
        box->setSuffix(MainWindow::tr(" px"));
    }
    width->setObjectName(QStringLiteral("width"));
    height->setObjectName(QStringLiteral("height"));
    width->setValue(initial.width());
    height->setValue(initial.height());
    layout->addRow(MainWindow::tr("&Width:"), width);
    layout->addRow(MainWindow::tr("&Height:"), height);
    if (!runWithOkCancel(&dialog, layout))
        return std::nullopt;
    return QSize(width->value(), height->value());
}

// The x and y columns of a table of more columns than two, counted from 1;
// empty when cancelled.
std::optional<std::pair<int, int>> askColumns(QWidget* parent, const TableReader::Layout& layout)
{
    QStringList names;
    for (int column = 1; column <= layout.columnCount; ++column) {
        const QString name = layout.columnNames.value(column - 1);
        names.append(name.isEmpty() ? MainWindow::tr("Column %1").arg(column)
                                    : MainWindow::tr("%1: %2").arg(column).arg(name));
    }
    QDialog dialog(parent);
    dialog.setWindowTitle(MainWindow::tr("Columns to Import"));
    auto* form = new QFormLayout(&dialog);
    auto* x = new QComboBox(&dialog);
    auto* y = new QComboBox(&dialog);
    x->setObjectName(QStringLiteral("xColumn"));
    y->setObjectName(QStringLiteral("yColumn"));
    x->addItems(names);
    y->addItems(names);
    y->setCurrentIndex(1);
    form->addRow(MainWindow::tr("&Energy (x):"), x);
    form->addRow(MainWindow::tr("&Intensity (y):"), y);
    if (!runWithOkCancel(&dialog, form))
        return std::nullopt;
    return std::make_pair(x->currentIndex() + 1, y->currentIndex() + 1);
}

bool isJcampPath(const QString& path)
{
    static const QStringList extensions = {QStringLiteral("jdx"), QStringLiteral("dx"),
                                           QStringLiteral("jcamp"), QStringLiteral("jcm")};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

// A field's text without the marks of sub- and superscripts, for a file of
// plain text.
QString plainText(const QString& field)
{
    return Qt::mightBeRichText(field) ? QTextDocumentFragment::fromHtml(field).toPlainText()
                                      : field;
}

// A value that goes on over lines of the file, for a field of one line.
QString oneLine(const QString& value)
{
    QStringList lines = value.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines.join(QLatin1Char(' '));
}

QString lineOf(const JcampReader::Message& message)
{
    return message.line > 0 ? MainWindow::tr("line %1: %2").arg(message.line).arg(message.text)
                            : message.text;
}
} // namespace

bool MainWindow::writeExportFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
    } else if (file.write(bytes) != bytes.size()) {
        // A short write can leave no error behind: the old file stays.
        reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                      : tr("not all of it was written");
        file.cancelWriting();
    } else if (!file.commit()) {
        reason = file.errorString();
    }
    if (reason.isEmpty())
        return true;
    QMessageBox::warning(this, tr("Error"), tr("Could not write %1: %2").arg(path, reason));
    return false;
}

void MainWindow::exportChart()
{
    SpectrumWindow* window = activeSpectrumWindow();
    if (!window) {
        QMessageBox::warning(this, tr("Error"), tr("No active spectrum window to export."));
        return;
    }
    const QStringList extensions = {QStringLiteral("png"), QStringLiteral("svg"),
                                    QStringLiteral("pdf")};
    QString selectedFilter;
    const QString path = SaveFileDialog::getSaveFileName(
        this, tr("Export Chart"), lastfolder(),
        tr("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"),
        [&](const QString& typed) { return withExtension(typed, selectedFilter, extensions); },
        &selectedFilter);
    if (path.isEmpty())
        return;
    const ChartExport::Format format = ChartExport::formatOf(path).value();
    SpectrumChartView* view = window->chartView();
    QSize pixels;
    if (format == ChartExport::Format::Png) {
        const std::optional<QSize> asked = askPictureSize(this, ChartExport::defaultPixels(view));
        if (!asked)
            return;
        pixels = *asked;
    }
    QString errorText;
    if (!ChartExport::write(view, path, format, pixels, &errorText)) {
        QMessageBox::warning(this, tr("Error"), errorText);
        return;
    }
    setlastfolder(path);
}

void MainWindow::exportPoints()
{
    commitFocusedField();
    openDocument->takeUpTyping();
    const SpectrumWindow* window = activeSpectrumWindow();
    if (!window) {
        QMessageBox::warning(this, tr("Error"), tr("No active spectrum window to export."));
        return;
    }
    const QStringList extensions = {QStringLiteral("csv"), QStringLiteral("jdx")};
    QString selectedFilter;
    const QString path = SaveFileDialog::getSaveFileName(
        this, tr("Export Points"), lastfolder(), tr("CSV table (*.csv);;JCAMP-DX (*.jdx)"),
        [&](const QString& typed) { return withExtension(typed, selectedFilter, extensions); },
        &selectedFilter);
    if (path.isEmpty())
        return;
    const QList<QPointF> points = window->spectrumModel()->getXYVectors();
    QByteArray bytes;
    if (QFileInfo(path).suffix().toLower() == QLatin1String("jdx")) {
        const QJsonObject record = window->toJson();
        JcampWriter::Header header;
        header.title = plainText(record.value(QStringLiteral("Title")).toString());
        header.dataType = QStringLiteral("PHOTOELECTRON SPECTRUM");
        header.origin = plainText(record.value(QStringLiteral("Uploader")).toString());
        header.owner = header.origin;
        header.date = record.value(QStringLiteral("CreatedDate")).toString();
        if (header.date.isEmpty())
            header.date = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
        header.yUnits = QStringLiteral("ARBITRARY UNITS");
        bytes = JcampWriter::write(header, points, window->isLineSpectrum());
    } else {
        bytes = TableWriter::csv(points);
    }
    if (writeExportFile(path, bytes))
        setlastfolder(path);
}

void MainWindow::importSpectrum()
{
    if (!hasRoomForSpectrum())
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Import Spectrum"), lastfolder(),
        tr("JCAMP-DX (*.jdx *.dx *.jcamp *.jcm);;Tables (*.csv *.tsv *.txt);;All Files (*)"));
    if (!path.isEmpty())
        importSpectrumFile(path);
}

bool MainWindow::importSpectrumFile(const QString& path)
{
    if (!hasRoomForSpectrum() || !isWithinFileSizeLimit(path))
        return false;
    const QString fileName = QFileInfo(path).fileName();
    QJsonObject record;
    QList<QPointF> points;
    QStringList summary;
    bool lineSpectrum = false;
    if (isJcampPath(path)) {
        const JcampReader::Result result = JcampReader::readFile(path);
        if (result.error) {
            QMessageBox::warning(this, tr("Import Spectrum"),
                                 tr("%1 cannot be read: %2").arg(fileName, lineOf(*result.error)));
            return false;
        }
        int index = 0;
        if (result.blocks.size() > 1) {
            QStringList titles;
            for (const JcampReader::Block& block : result.blocks)
                titles.append(tr("%1: %2").arg(titles.size() + 1).arg(block.title));
            bool chosen = false;
            const QString title = QInputDialog::getItem(
                this, tr("Import Spectrum"), tr("%1 holds several spectra. Import:").arg(fileName),
                titles, 0, false, &chosen);
            if (!chosen)
                return false;
            index = int(titles.indexOf(title));
        }
        const JcampReader::Block& block = result.blocks.at(index);
        if (block.error) {
            QMessageBox::warning(this, tr("Import Spectrum"),
                                 tr("%1 cannot be read: %2").arg(fileName, lineOf(*block.error)));
            return false;
        }
        QList<QPointF> read;
        read.reserve(qsizetype(block.x.size()));
        for (std::size_t i = 0; i < block.x.size(); ++i)
            read.append({block.x[i], block.y[i]});
        const EnergyUnits::Conversion conversion =
            EnergyUnits::toElectronVolts(std::move(read), block.xUnits);
        points = conversion.points;
        lineSpectrum = block.peakTable;
        const QString count = QLocale(QLocale::English).toString(qsizetype(block.x.size()));
        summary.append(result.blocks.size() > 1
                           ? tr("%1 points read from block %2 of %3 (%4).")
                                 .arg(count)
                                 .arg(index + 1)
                                 .arg(fileName, block.title)
                           : tr("%1 points read from %2 (%3).").arg(count, fileName, block.title));
        summary.append(conversion.summary);
        if (!block.yUnits.isEmpty())
            summary.append(tr("y is in %1.").arg(block.yUnits));
        if (lineSpectrum)
            summary.append(tr("A peak table: imported as a line spectrum."));
        for (const JcampReader::Message& warning : result.warnings + block.warnings)
            summary.append(lineOf(warning));
        summary += conversion.warnings;
        record.insert(QStringLiteral("Title"), oneLine(block.title));
        const QString uploader = oneLine(block.origin.isEmpty() ? block.owner : block.origin);
        if (!uploader.isEmpty())
            record.insert(QStringLiteral("Uploader"), uploader);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            QMessageBox::warning(this, tr("Import Spectrum"),
                                 tr("%1 cannot be read: %2").arg(fileName, file.errorString()));
            return false;
        }
        const TableReader reader(file.readAll());
        TableReader::Options options;
        if (reader.layout().columnCount > 2) {
            const std::optional<std::pair<int, int>> columns = askColumns(this, reader.layout());
            if (!columns)
                return false;
            options.xColumn = columns->first;
            options.yColumn = columns->second;
        }
        const TableReader::Result result = reader.read(options);
        if (!result.succeeded()) {
            QMessageBox::warning(this, tr("Import Spectrum"),
                                 tr("%1 cannot be read: %2").arg(fileName, result.error));
            return false;
        }
        points = result.points;
        summary = result.summary;
        record.insert(QStringLiteral("Title"), QFileInfo(path).completeBaseName());
    }
    QJsonArray energies;
    QJsonArray intensities;
    for (const QPointF& point : std::as_const(points)) {
        energies.append(point.x());
        intensities.append(point.y());
    }
    record.insert(QStringLiteral("E"), energies);
    record.insert(QStringLiteral("I"), intensities);
    record.insert(QStringLiteral("LineSpectrum"), lineSpectrum);
    // Dated today, as a new spectrum is and as the converter dates its own.
    record.insert(QStringLiteral("CreatedDate"),
                  QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    if (!acceptRefusal(SpeciesDocument::refusalOfSpectrum(record), fileName))
        return false;

    // Told once; kept with the spectrum only when the user asks, as part of
    // the one step.
    summary.removeAll(QString());
    const QString summaryText = summary.join(QLatin1Char('\n'));
    QMessageBox box(QMessageBox::Information, tr("Import Spectrum"),
                    tr("%1 imported.").arg(fileName), QMessageBox::Ok, this);
    box.setInformativeText(summaryText);
    QPushButton* keep = box.addButton(tr("Keep in Comments"), QMessageBox::AcceptRole);
    box.exec();
    if (box.clickedButton() == keep)
        record.insert(QStringLiteral("FurtherComments"), summaryText);
    openDocument->addSpectrum(&record, tr("Import Spectrum"));
    setlastfolder(path);
    return true;
}

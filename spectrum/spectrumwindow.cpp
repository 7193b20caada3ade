#include "spectrum/spectrumwindow.h"
#include "ui_spectrumwindow.h"

#include "spectrum/spectrumchartview.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumplot.h"

#include <QDataWidgetMapper>
#include <QDate>

SpectrumWindow::SpectrumWindow(QWidget* parent) : SpectrumWindow(nullptr, parent) {}

SpectrumWindow::SpectrumWindow(const QJsonObject& json, QWidget* parent)
    : SpectrumWindow(&json, parent)
{
}

SpectrumWindow::SpectrumWindow(const QJsonObject* record, QWidget* parent)
    : QWidget(parent), ui(new Ui::SpectrumWindow), model(nullptr),
      mapper(new QDataWidgetMapper(this)), isUpdating(false), chartStale(false)
{
    ui->setupUi(this);
    initializeMappings();
    model = new SpectrumModel(this, ui->textEditSpect);
    mapper->setModel(model);
    mapper->setOrientation(Qt::Horizontal);

    connect(ui->lineEditTitle, &QTextEdit::textChanged, this, &SpectrumWindow::updateWindowTitle);
    connect(ui->comboBoxType, &QComboBox::currentIndexChanged, this,
            &SpectrumWindow::onSpectrumTypeChanged);
    connect(ui->buttonCommaToDot, &QPushButton::clicked, this,
            &SpectrumWindow::onButtonCommaToDotClicked);
    connect(ui->buttonNormalize, &QPushButton::clicked, model, &SpectrumModel::normalizeSpectrum);
    connect(ui->buttonSparse, &QPushButton::clicked, model, &SpectrumModel::makePointsSparser);
    connect(model, &SpectrumModel::spectrumDataChanged, this, &SpectrumWindow::updateChart);
    connect(ui->chartSpectrum, &SpectrumChartView::energyPicked, this,
            &SpectrumWindow::energyPicked);
    connect(ui->checkBoxLineSpectrum, &QCheckBox::toggled, this, [this] {
        // While the mapper loads the box, the model already holds its value.
        if (isUpdating)
            return;
        mapper->submit();
        updateChart();
        if (!isRestoring)
            emit lineSpectrumChosen(ui->checkBoxLineSpectrum->isChecked());
    });
    connect(ui->textEditSpect, &QPlainTextEdit::textChanged, this, [this] {
        ui->label_14->setText(
            QStringLiteral("Spectrum, I(hv / eV) (%1 lines)").arg(ui->textEditSpect->blockCount()));
    });

    model->setData(model->index(0, SpectrumModel::CreatedDateColumn),
                   QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    onSpectrumTypeChanged(ui->comboBoxType->currentIndex());
    if (record) {
        model->loadFromJson(*record);
        onSpectrumTypeChanged(
            model->index(0, SpectrumModel::SpectTypeColumn).data(Qt::EditRole).toInt());
        // Loading does not signal a change of the points, so they are drawn here.
        updateChart();
    }
    reportChanges();
}

void SpectrumWindow::reportChanges()
{
    // The type and the box are told as choices of their own.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
                    if (column != SpectrumModel::SpectTypeColumn &&
                        column != SpectrumModel::LineSpectrumColumn) {
                        emit fieldEdited();
                        return;
                    }
                }
            });
}

int SpectrumWindow::spectrumType() const
{
    return model->index(0, SpectrumModel::SpectTypeColumn).data(Qt::EditRole).toInt();
}

void SpectrumWindow::setSpectrumType(int type)
{
    isRestoring = true;
    ui->comboBoxType->setCurrentIndex(type);
    isRestoring = false;
}

bool SpectrumWindow::isLineSpectrum() const
{
    return model->index(0, SpectrumModel::LineSpectrumColumn).data(Qt::EditRole).toBool();
}

void SpectrumWindow::setLineSpectrum(bool lineSpectrum)
{
    isRestoring = true;
    ui->checkBoxLineSpectrum->setChecked(lineSpectrum);
    isRestoring = false;
}

SpectrumWindow::~SpectrumWindow()
{
    delete ui;
}

QJsonObject SpectrumWindow::toJson() const
{
    return model->toJson();
}

bool SpectrumWindow::isSimulation() const
{
    return ui->comboBoxType->currentIndex() == SpectrumModel::simulationType;
}

void SpectrumWindow::initializeMappings()
{
    const char* const html = "cleanedHtml";
    // widget, section, for a simulation, for an experiment, property
    mappings = {
        {ui->lineEditTitle, SpectrumModel::TitleColumn, true, true, html},
        {ui->lineEditUploader, SpectrumModel::UploaderColumn, true, true, html},
        {ui->lineEditSpectDOI, SpectrumModel::DOIColumn, true, true, html},
        {ui->textEditCitations, SpectrumModel::FurtherRefsColumn, true, true, html},
        {ui->textEditComments, SpectrumModel::FurtherCommentsColumn, true, true, html},
        {ui->comboBoxType, SpectrumModel::SpectTypeColumn, true, true, "currentIndex"},
        {ui->labelCreated, SpectrumModel::CreatedDateColumn, true, true, "text"},
        {ui->lineEditFacilityDate, SpectrumModel::FacilityDateColumn, true, true, html},
        {ui->checkBoxLineSpectrum, SpectrumModel::LineSpectrumColumn, true, true, "checked"},
        {ui->lineEditSourceT, SpectrumModel::TColumn, true, true, html},
        {ui->lineEditSource, SpectrumModel::LevelOfTheoryColumn, true, false, html},
        {ui->lineEditResolution, SpectrumModel::ConvolutionFWHMColumn, true, false, html},
        {ui->lineEditFlux, SpectrumModel::AIEColumn, true, false, html},
        {ui->lineEditSource, SpectrumModel::SourceColumn, false, true, html},
        {ui->lineEditResolution, SpectrumModel::ResolutionColumn, false, true, html},
        {ui->lineEditFlux, SpectrumModel::NormalizationColumn, false, true, html},
    };
}

void SpectrumWindow::setupMapper(int type)
{
    mapper->clearMapping();
    const bool simulation = type == SpectrumModel::simulationType;
    for (const WidgetMapping& mapping : std::as_const(mappings)) {
        if (simulation ? mapping.forSimulation : mapping.forExperiment)
            mapper->addMapping(mapping.widget, mapping.section, mapping.propertyName);
    }
}

void SpectrumWindow::onSpectrumTypeChanged(int index)
{
    // Loading the form below moves the type box, which calls here again.
    if (isUpdating)
        return;
    isUpdating = true;

    const bool simulation = index == SpectrumModel::simulationType;
    ui->label_8->setText(simulation ? QStringLiteral("Level(s) of theory")
                                    : QStringLiteral("Source"));
    ui->label_9->setText(simulation ? QStringLiteral("Vib. T / K")
                                    : QStringLiteral("Source T / K"));
    ui->label_10->setText(simulation ? QStringLiteral("Conv. FWHM / meV")
                                     : QStringLiteral("Resolution / meV"));
    ui->label_11->setText(simulation ? QStringLiteral("0-0 transition / eV")
                                     : QStringLiteral("Flux normalization"));
    ui->labelComments->setText(
        simulation
            ? QStringLiteral(
                  "Comments: programs used, approximations, convergence, simulation issues etc.")
            : QStringLiteral("Comments: mass resolution, extraction field, details of "
                             "spectral treatment, sample / isomeric purity etc."));
    ui->labelCitations->setText(
        simulation ? QStringLiteral("Further citations (program(s), theory etc.)")
                   : QStringLiteral("Further citations (expt., source, light source etc.)"));

    const int oldType = spectrumType();
    model->setData(model->index(0, SpectrumModel::SpectTypeColumn), index);
    setupMapper(index);
    mapper->toFirst();
    isUpdating = false;
    if (!isRestoring && oldType != index)
        emit typeChosen(oldType, index);
}

void SpectrumWindow::updateWindowTitle()
{
    setWindowTitle(ui->lineEditTitle->toPlainText());
}

void SpectrumWindow::onButtonCommaToDotClicked()
{
    model->replaceCommasWithDots();
}

void SpectrumWindow::paintEvent(QPaintEvent* event)
{
    // The window paints before its children, so a chart that waited for its
    // window to come into view is filled before it is drawn itself.
    if (chartStale)
        updateChart();
    QWidget::paintEvent(event);
}

void SpectrumWindow::updateChart()
{
    // The chart maps and outlines all its points again on every resize, and
    // a tab is resized each time another tab comes up. A window out of sight,
    // hidden or behind the tab in front, is drawn when it is first painted.
    // With its whole top-level hidden it is drawn at once, as it may be
    // rendered as it is.
    if (window()->isVisible() && (!isVisible() || visibleRegion().isEmpty())) {
        chartStale = true;
        return;
    }
    chartStale = false;
    ui->chartSpectrum->plot()->setPoints(
        model->getXYVectors(),
        model->index(0, SpectrumModel::LineSpectrumColumn).data(Qt::EditRole).toBool());
}

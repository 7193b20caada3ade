// Opening a large species file: the file is read and parsed away from the
// window, and the spectra are built before the old document goes, so that
// a load that takes long shows its progress and can be cancelled with the
// document left as it was.

#include "app/mainwindow.h"

#include "species/fileidentity.h"
#include "species/speciesfile.h"
#include "species/speciesmodel.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumwindow.h"
#include "widgets/restrictedrichtext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

namespace {
// Loads quicker than this show no progress at all.
constexpr int progressDelayMs = 1000;
// The longest the window waits for a worker before it runs its events again.
constexpr int pollIntervalMs = 5;

// A progress dialog that comes up only once a load has taken a second, so
// that small files open without a flash. Until it is shown the window takes
// no input; once shown it is modal, and its Cancel (or Escape) ends the load.
class LoadProgress
{
public:
    LoadProgress(QWidget* parent, const QString& label, int maximum)
        : dialog(label, MainWindow::tr("Cancel"), 0, maximum, parent)
    {
        dialog.setWindowTitle(MainWindow::tr("Open"));
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setAutoReset(false);
        dialog.setAutoClose(false);
        // Shown here, not by the dialog's own timer.
        dialog.setMinimumDuration(std::numeric_limits<int>::max());
        const auto cancel = [this] { cancelled = true; };
        QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, cancel);
        QObject::connect(&dialog, &QDialog::rejected, &dialog, cancel);
        clock.start();
    }

    // False once the user cancelled.
    bool step(int value)
    {
        if (!dialog.isVisible() && clock.elapsed() >= progressDelayMs)
            dialog.show();
        if (dialog.isVisible()) {
            dialog.setValue(value);
            // The dialog runs the events itself only when it showed itself.
            QCoreApplication::processEvents();
        }
        return !cancelled;
    }

    // For a load that already took the delay before it could step.
    void showNow()
    {
        dialog.show();
        dialog.setValue(0);
    }

    bool isCancelled() const { return cancelled; }

private:
    QProgressDialog dialog;
    QElapsedTimer clock;
    bool cancelled = false;
};

// What a worker shares with the window waiting for it; shared, so that a
// cancelled wait can leave the worker to finish on its own.
struct Work
{
    QSemaphore finished;
    std::atomic_bool stop{false};
};

// Runs the window's events of the kinds given until the work has finished
// (true) or given up() says so (false).
bool waitFor(Work& work, QEventLoop::ProcessEventsFlags kinds, const std::function<bool()>& givenUp)
{
    QEventLoop loop;
    QTimer poll;
    bool finished = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Waits a little on the worker itself, so that a quick one ends the
        // wait at once.
        finished = work.finished.tryAcquire(1, pollIntervalMs);
        if (finished || givenUp())
            loop.quit();
    });
    poll.start(0);
    loop.exec(kinds);
    return finished;
}

// What the reading thread hands over.
struct ReadResult
{
    QJsonObject document;
    bool opened = false;
    QString problem;
    FileIdentity identity;
};

qsizetype pointCount(const QJsonObject& record)
{
    // The earlier form holds one object per point; the current one two
    // arrays, which give no points at all unless they are of one length.
    if (record.contains(QStringLiteral("Spectrum")))
        return record.value(QStringLiteral("Spectrum")).toArray().size();
    const qsizetype energies = record.value(QStringLiteral("E")).toArray().size();
    return energies == record.value(QStringLiteral("I")).toArray().size() ? energies : 0;
}

// field: "The field Name of this file".
void refuseText(QWidget* parent, const QString& field, qsizetype length)
{
    QMessageBox::warning(
        parent, MainWindow::tr("Text Too Large"),
        MainWindow::tr("%1 %2.").arg(field, RestrictedRichText::lengthFault(length)));
}
} // namespace

QJsonObject MainWindow::readSpeciesDocument(const QString& fileName, bool* opened, QString* problem,
                                            bool* cancelled, FileIdentity* identity)
{
    const auto result = std::make_shared<ReadResult>();
    *cancelled = !runWithProgress(tr("Reading %1...").arg(fileName), [result, fileName](auto&) {
        result->document = SpeciesFile::readDocument(fileName, &result->opened, &result->problem,
                                                     &result->identity);
    });
    if (*cancelled)
        return QJsonObject();
    if (opened)
        *opened = result->opened;
    *problem = std::move(result->problem);
    *identity = result->identity;
    return std::move(result->document);
}

bool MainWindow::runWithProgress(const QString& label,
                                 const std::function<void(const std::atomic_bool& stop)>& work)
{
    const auto shared = std::make_shared<Work>();
    QThreadPool::globalInstance()->start([shared, work] {
        work(shared->stop);
        shared->finished.release();
    });
    // Until the progress shows, the window is drawn and its timers run, but
    // it takes no input.
    QElapsedTimer clock;
    clock.start();
    if (waitFor(*shared, QEventLoop::ExcludeUserInputEvents,
                [&clock] { return clock.elapsed() >= progressDelayMs; }))
        return true;
    LoadProgress progress(this, label, 0);
    progress.showNow();
    if (waitFor(*shared, QEventLoop::AllEvents, [&progress] { return progress.isCancelled(); }))
        return true;
    shared->stop = true;
    return false;
}

bool MainWindow::isWithinSpectrumLimit(const QList<QJsonObject>& records)
{
    qsizetype largest = 0;
    for (const QJsonObject& record : records)
        largest = std::max(largest, pointCount(record));
    if (largest <= SpectrumModel::maxPointCount)
        return true;
    const QLocale english(QLocale::English);
    QMessageBox::warning(this, tr("Spectrum Too Large"),
                         tr("A spectrum has %1 points; the editor takes spectra of up to %2 "
                            "points.")
                             .arg(english.toString(qlonglong(largest)),
                                  english.toString(qlonglong(SpectrumModel::maxPointCount))));
    return false;
}

bool MainWindow::isWithinFileSizeLimit(const QString& fileName)
{
    const qint64 size = QFileInfo(fileName).size();
    if (size <= SpeciesFile::maxFileSize)
        return true;
    const QLocale english(QLocale::English);
    QMessageBox::warning(
        this, tr("File Too Large"),
        tr("The file %1 is larger than the editor opens: it has %2 bytes, and "
           "the editor opens files of up to %3 bytes (2 GB).")
            .arg(fileName, english.toString(size), english.toString(SpeciesFile::maxFileSize)));
    return false;
}

bool MainWindow::isWithinTextLimit(const QJsonObject& document)
{
    const QJsonObject species = document.value(QStringLiteral("Species")).toObject();
    const QString key = SpeciesModel::overlongText(species);
    if (!key.isEmpty()) {
        refuseText(this, tr("The field %1 of this file").arg(key),
                   SpeciesModel::columnText(species, key).size());
        return false;
    }
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (SpeciesFile::datasetKey().match(it.key()).hasMatch() &&
            !isWithinTextLimit(it.value().toObject(), tr("%1 in this file").arg(it.key())))
            return false;
    }
    return true;
}

bool MainWindow::isWithinTextLimit(const QJsonObject& record, const QString& whose)
{
    const QString key = SpectrumModel::overlongText(record);
    if (key.isEmpty())
        return true;
    refuseText(this, tr("The field %1 of %2").arg(key, whose), record.value(key).toString().size());
    return false;
}

QList<SpectrumWindow*> MainWindow::buildSpectrumWindows(const QList<QJsonObject>& records,
                                                        bool* cancelled)
{
    LoadProgress progress(this, tr("Opening the spectra..."), int(records.size()));
    // Built out of sight, beside the document still open; the sub-windows
    // take them once the old document is gone.
    QList<SpectrumWindow*> windows;
    for (const QJsonObject& record : records) {
        if (!progress.step(int(windows.size()))) {
            qDeleteAll(windows);
            *cancelled = true;
            return {};
        }
        windows.append(new SpectrumWindow(record, this));
        // A window built posts hundreds of events (polish and layout
        // requests). Left waiting, each new one for a widget that already
        // has one is compared with the whole queue, and so is every widget
        // destroyed: delivered now, the queue stays short however many
        // windows follow.
        QCoreApplication::sendPostedEvents();
    }
    *cancelled = false;
    return windows;
}

bool MainWindow::isWithinSpectrumCountLimit(const QList<QJsonObject>& records)
{
    if (records.size() <= maxSpectrumCount)
        return true;
    const QLocale english(QLocale::English);
    QMessageBox::warning(
        this, tr("Too Many Spectra"),
        tr("This file has %1 spectra; the editor opens documents of up to "
           "%2 spectra.")
            .arg(english.toString(qlonglong(records.size())), english.toString(maxSpectrumCount)));
    return false;
}

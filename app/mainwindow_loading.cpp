// Opening a large species file: the file is read and parsed away from the
// window, and the spectra are built before the old document goes, so that
// a load that takes long shows its progress and can be cancelled with the
// document left as it was.

#include "app/mainwindow.h"

#include "species/speciesfile.h"
#include "spectrum/spectrummodel.h"
#include "spectrum/spectrumwindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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
constexpr int pollIntervalMs = 20;

// A progress dialog that comes up only once a load has taken a second, so
// that small files open without a flash. Until it is shown nothing else
// runs; once shown it is modal, and its Cancel (or Escape) ends the load.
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

// What the reading thread hands over; shared, so that a cancelled load
// can leave the thread to finish on its own.
struct ReadResult
{
    QSemaphore finished;
    QJsonObject document;
    bool opened = false;
};

qsizetype pointCount(const QJsonObject& record)
{
    // The earlier form holds one object per point; the current one two
    // arrays, read only when they are of one length (the shorter counts).
    if (record.contains(QStringLiteral("Spectrum")))
        return record.value(QStringLiteral("Spectrum")).toArray().size();
    return std::min(record.value(QStringLiteral("E")).toArray().size(),
                    record.value(QStringLiteral("I")).toArray().size());
}
} // namespace

QJsonObject MainWindow::readSpeciesDocument(const QString& fileName, bool* opened, bool* cancelled)
{
    *cancelled = false;
    const auto result = std::make_shared<ReadResult>();
    QThreadPool::globalInstance()->start([result, fileName] {
        result->document = SpeciesFile::readDocument(fileName, &result->opened);
        result->finished.release();
    });
    if (!result->finished.tryAcquire(1, progressDelayMs)) {
        LoadProgress progress(this, tr("Reading %1...").arg(fileName), 0);
        progress.showNow();
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (progress.isCancelled() || result->finished.tryAcquire())
                loop.quit();
        });
        poll.start(pollIntervalMs);
        loop.exec();
        if (progress.isCancelled()) {
            *cancelled = true;
            return QJsonObject();
        }
    }
    if (opened)
        *opened = result->opened;
    return std::move(result->document);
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
                         tr("A spectrum of this file has %1 points; the editor opens spectra "
                            "of up to %2 points.")
                             .arg(english.toString(qlonglong(largest)),
                                  english.toString(qlonglong(SpectrumModel::maxPointCount))));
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

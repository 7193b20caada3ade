// Opening large species files: the window's side. The document reads the
// file through runWithProgress, away from the window, and tells how far
// the building of its spectra has come; what it refuses is said here.

#include "app/mainwindow.h"

#include "app/loadprogress.h"
#include "species/speciesfile.h"
#include "spectrum/spectrummodel.h"
#include "widgets/restrictedrichtext.h"

#include <QEventLoop>
#include <QLocale>
#include <QMessageBox>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>

#include <memory>

namespace {
// The longest the window waits for a worker before it runs its events again.
constexpr int pollIntervalMs = 5;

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
} // namespace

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
                [&clock] { return clock.elapsed() >= LoadProgress::delayMs; }))
        return true;
    LoadProgress progress(this, label, 0);
    progress.showNow();
    if (waitFor(*shared, QEventLoop::AllEvents, [&progress] { return progress.isCancelled(); }))
        return true;
    shared->stop = true;
    return false;
}

bool MainWindow::stepBuildProgress(int done, int total)
{
    if (!buildProgress)
        buildProgress = std::make_unique<LoadProgress>(this, tr("Opening the spectra..."), total);
    return buildProgress->step(done);
}

bool MainWindow::isWithinFileSizeLimit(const QString& fileName)
{
    const SpeciesDocument::Refusal refusal = SpeciesDocument::refusalOfFile(fileName);
    return acceptRefusal(refusal, fileName);
}

bool MainWindow::acceptRefusal(const SpeciesDocument::Refusal& refusal, const QString& whose)
{
    const QLocale english(QLocale::English);
    switch (refusal.kind) {
    case SpeciesDocument::Refusal::None:
        return true;
    case SpeciesDocument::Refusal::FileTooLarge:
        QMessageBox::warning(this, tr("File Too Large"),
                             tr("The file %1 is larger than the editor opens: it has %2 bytes, "
                                "and the editor opens files of up to %3 bytes (2 GB).")
                                 .arg(whose, english.toString(refusal.amount),
                                      english.toString(SpeciesFile::maxFileSize)));
        break;
    case SpeciesDocument::Refusal::TooManySpectra:
        QMessageBox::warning(this, tr("Too Many Spectra"),
                             tr("This file has %1 spectra; the editor opens documents of up to "
                                "%2 spectra.")
                                 .arg(english.toString(refusal.amount),
                                      english.toString(SpeciesDocument::maxSpectrumCount)));
        break;
    case SpeciesDocument::Refusal::SpectrumTooLarge:
        QMessageBox::warning(this, tr("Spectrum Too Large"),
                             tr("A spectrum has %1 points; the editor takes spectra of up to %2 "
                                "points.")
                                 .arg(english.toString(refusal.amount),
                                      english.toString(qlonglong(SpectrumModel::maxPointCount))));
        break;
    case SpeciesDocument::Refusal::TextTooLarge: {
        // "The field Name of this file", "The field Title of Dataset2 in this file".
        const QString field =
            refusal.record.isEmpty()
                ? tr("The field %1 of %2").arg(refusal.field, whose)
                : tr("The field %1 of %2")
                      .arg(refusal.field, tr("%1 in %2").arg(refusal.record, whose));
        QMessageBox::warning(
            this, tr("Text Too Large"),
            tr("%1 %2.").arg(field, RestrictedRichText::lengthFault(refusal.amount)));
        break;
    }
    }
    return false;
}

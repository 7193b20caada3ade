#ifndef LOADPROGRESS_H
#define LOADPROGRESS_H

#include <QElapsedTimer>
#include <QProgressDialog>

// A progress dialog that comes up only once a load has taken a second, so
// that small files open without a flash. Until it is shown the window takes
// no input; once shown it is modal, and its Cancel (or Escape) ends the load.
class LoadProgress
{
public:
    // Loads quicker than this show no progress at all.
    static constexpr int delayMs = 1000;

    LoadProgress(QWidget* parent, const QString& label, int maximum);

    // False once the user cancelled.
    bool step(int value);
    // For a load that already took the delay before it could step.
    void showNow();
    bool isCancelled() const { return cancelled; }

private:
    QProgressDialog dialog;
    QElapsedTimer clock;
    bool cancelled = false;
};

#endif // LOADPROGRESS_H

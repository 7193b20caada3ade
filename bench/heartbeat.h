#ifndef HEARTBEAT_H
#define HEARTBEAT_H

#include <QElapsedTimer>
#include <QTimer>

// A timer ticking every tickMs on the event loop of the thread it lives in:
// the longest time between two ticks is the longest the loop was held up,
// tickMs when nothing held it.
class Heartbeat
{
public:
    static constexpr int tickMs = 10;

    Heartbeat();

    // Forgets the ticks so far: from now on only the action measured and
    // the time around it count.
    void restart();
    qint64 longestMs() const { return longest; }

    // Runs the events for a while, so that the ticks go on both sides of an
    // action.
    static void runEvents(int milliseconds);

private:
    QTimer timer;
    QElapsedTimer sinceTick;
    qint64 longest = 0;
};

#endif // HEARTBEAT_H

#include "bench/heartbeat.h"

#include <QEventLoop>

#include <algorithm>

Heartbeat::Heartbeat()
{
    QObject::connect(&timer, &QTimer::timeout,
                     [this] { longest = std::max(longest, sinceTick.restart()); });
    timer.start(tickMs);
    sinceTick.start();
}

void Heartbeat::restart()
{
    runEvents(5 * tickMs);
    sinceTick.start();
    longest = 0;
}

void Heartbeat::runEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

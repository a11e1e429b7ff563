/*
 * Keeps one replaceable clock, looked up on each request, so an installed clock takes effect at
 * once.
 */
#include "clock.h"

namespace {
class SystemClock : public Clock
{
public:
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
};

SystemClock s_system;
Clock *s_installed = nullptr;
} // namespace

Clock *Clock::instance()
{
    return s_installed ? s_installed : &s_system;
}

void Clock::install(Clock *clock)
{
    s_installed = clock;
}

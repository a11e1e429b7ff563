#pragma once

#include <QDateTime>

// The one source of "now" for the application, so that tests can fix time.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime currentDateTime() const = 0;

    // The clock in use: the system clock unless a test installed another.
    static Clock *instance();
    // Installs a clock (not owned); nullptr restores the system clock.
    static void install(Clock *clock);

    static QDateTime now() { return instance()->currentDateTime(); }
    static QDateTime nowUtc() { return instance()->currentDateTime().toUTC(); }
};

// A clock that stands still at a time the test sets.
class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &t) : m_time(t) {}
    QDateTime currentDateTime() const override { return m_time; }
    void set(const QDateTime &t) { m_time = t; }
    void advanceSecs(qint64 s) { m_time = m_time.addSecs(s); }

private:
    QDateTime m_time;
};

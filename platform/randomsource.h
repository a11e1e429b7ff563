#pragma once

#include <QList>
#include <QtGlobal>

// The one source of randomness for the application, so that tests can fix
// what would otherwise differ on every run (the scrambler's salt byte).
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual quint32 generate() = 0;

    // The source in use: the system's secure generator unless a test
    // installed another.
    static RandomSource *instance();
    // Installs a source (not owned); nullptr restores the system source.
    static void install(RandomSource *source);
};

// The operating system's secure generator.
class SystemRandomSource : public RandomSource
{
public:
    quint32 generate() override;
};

// Hands out the given values in turn, starting again after the last one;
// with no values it always gives 0.
class FixedRandomSource : public RandomSource
{
public:
    explicit FixedRandomSource(const QList<quint32> &values = {}) : m_values(values) {}
    quint32 generate() override
    {
        if (m_values.isEmpty())
            return 0;
        const quint32 v = m_values.at(m_next % m_values.size());
        ++m_next;
        return v;
    }
    void setValues(const QList<quint32> &values)
    {
        m_values = values;
        m_next = 0;
    }

private:
    QList<quint32> m_values;
    int m_next = 0;
};

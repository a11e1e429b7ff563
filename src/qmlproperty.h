#pragma once

#include <QObject>

// Property declarations for QML-facing classes. Every property follows one
// pattern: `set_<name>` stores the value, emits `<name>Changed(newValue)` only
// when the value really changed and returns whether it did. Read-only
// properties get an internal updater `update_<name>` of the same shape.
// Code that changes m_<name> directly emits `<name>Changed(m_<name>)` itself.
//
// Use inside a Q_OBJECT class body; the macros leave the access at private,
// so follow them with an explicit access specifier.
//
// After every real change a setter calls velaPropertyChanged(): a class that
// keeps something made from its properties (the order item keeps its saved
// form and its totals) declares a member of that name; every other class
// finds the empty one below. It is called even while the object's signals
// are blocked, which a notify signal would not be.

inline void velaPropertyChanged() {}

#define VELA_PROPERTY(type, name)                                                                  \
    Q_PROPERTY(type name READ name WRITE set_##name NOTIFY name##Changed)                          \
public:                                                                                            \
    type name() const { return m_##name; }                                                         \
public Q_SLOTS:                                                                                    \
    bool set_##name(const type &value)                                                             \
    {                                                                                              \
        if (m_##name == value)                                                                     \
            return false;                                                                          \
        m_##name = value;                                                                          \
        velaPropertyChanged();                                                                     \
        Q_EMIT name##Changed(m_##name);                                                            \
        return true;                                                                               \
    }                                                                                              \
Q_SIGNALS:                                                                                         \
    void name##Changed(const type &name);                                                          \
                                                                                                   \
private:                                                                                           \
    type m_##name{};

#define VELA_READONLY_PROPERTY(type, name)                                                         \
    Q_PROPERTY(type name READ name NOTIFY name##Changed)                                           \
public:                                                                                            \
    type name() const { return m_##name; }                                                         \
    bool update_##name(const type &value)                                                          \
    {                                                                                              \
        if (m_##name == value)                                                                     \
            return false;                                                                          \
        m_##name = value;                                                                          \
        velaPropertyChanged();                                                                     \
        Q_EMIT name##Changed(m_##name);                                                            \
        return true;                                                                               \
    }                                                                                              \
Q_SIGNALS:                                                                                         \
    void name##Changed(const type &name);                                                          \
                                                                                                   \
private:                                                                                           \
    type m_##name{};

// A constant property set once at construction.
#define VELA_CONSTANT_PROPERTY(type, name)                                                         \
    Q_PROPERTY(type name READ name CONSTANT)                                                       \
public:                                                                                            \
    type name() const { return m_##name; }                                                         \
                                                                                                   \
private:                                                                                           \
    type m_##name{};

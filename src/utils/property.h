#pragma once

#include <QObject>

// One line per bindable field of a record: ZT_PROPERTY(QString, nick, setNick) declares the
// Q_PROPERTY, its getter, a setter that notifies only on change, and the NOTIFY signal.
// The macro leaves the class in the private section; put it under `public:` only when
// nothing follows it.
#define ZT_PROPERTY(Type, name, setter, ...)                          \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed) \
public:                                                               \
    Type name() const { return m_##name; }                            \
    void setter(Type const& value)                                    \
    {                                                                 \
        if (m_##name == value)                                        \
            return;                                                   \
        m_##name = value;                                             \
        emit name##Changed();                                         \
    }                                                                 \
    Q_SIGNAL void name##Changed();                                    \
                                                                      \
private:                                                              \
    Type m_##name __VA_OPT__(= __VA_ARGS__);

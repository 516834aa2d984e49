#pragma once

#include <QObject>
#include <QVariantMap>

// The event bus between the client and the mobile shell (mode "gp"): the client's bubbling
// events go out through send(), the shell's events come in through deliver(). The shell
// connects to toShell and calls deliver; tests do the same.
class ShellBus : public QObject
{
    Q_OBJECT
public:
    static ShellBus* instance();

    void send(const QString& type, const QVariantMap& data = {}) { emit toShell(type, data); }
    void deliver(const QString& type, const QVariantMap& data = {}) { emit fromShell(type, data); }

signals:
    void toShell(const QString& type, const QVariantMap& data);
    void fromShell(const QString& type, const QVariantMap& data);

private:
    ShellBus() = default;
};

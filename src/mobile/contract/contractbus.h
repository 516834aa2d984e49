#pragma once

#include <QObject>
#include <QVariantMap>

// The one channel between the mobile shell and the client module it starts, one per process
// (the library is shared, so the shell and the module meet on the same object).
//
//   ContractBus::instance()->send("showApp");                  // module to shell
//   ContractBus::instance()->deliver("onAuthSuccess", fields); // shell to module
//
// Both signals are direct: an event is handled to the end, with everything its handlers raise
// in turn, before send() or deliver() returns, so a side that listens before it raises sees
// the other side's answers within the raise. An event the shell raises on the module's root
// bubbles on to the shell's root (toShell) unless it is raised with bubbles off.
class ContractBus : public QObject
{
    Q_OBJECT
public:
    static ContractBus* instance();

    // Raised on the module's application object; bubbles up to the shell's root.
    void send(const QString& type, const QVariantMap& fields = {}) { emit toShell(type, fields); }
    // Raised on the module's root, where the module listens; a bubbling event goes on upward.
    void deliver(const QString& type, const QVariantMap& fields = {}, bool bubbles = true)
    {
        emit fromShell(type, fields);
        if (bubbles)
            emit toShell(type, fields);
    }

signals:
    void toShell(const QString& type, const QVariantMap& fields); // what reaches the shell's root
    void fromShell(const QString& type, const QVariantMap& fields); // what reaches the module's root

private:
    ContractBus() = default;
};

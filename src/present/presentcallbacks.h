#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about presents. One method per server call,
// spelled as the server knows it, arguments in the server's order; a call with nothing
// to do here has an empty body, so the server's call still lands.
class PresentCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A present given to the own user; what shows it listens to `presentAdded`.
    Q_INVOKABLE void addPresent(const QVariant& present) { emit presentAdded(present.toMap()); }
    Q_INVOKABLE void appendPresent(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void unAppendPresent(const QVariant&, const QVariant&) {}
    Q_INVOKABLE void sellPresent(const QVariant&) {}

signals:
    void presentAdded(const QVariantMap& present);
};

#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about presents. One method per server call,
// spelled as the server knows it, arguments in the server's order; each is told as a signal,
// which the wiring turns into the user records', the layers' and the popups' changes.
class PresentCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // A present given to the own user.
    Q_INVOKABLE void addPresent(const QVariant& present) { emit presentAdded(present.toMap()); }
    // A user placed (or moved) a present on his video / took one out.
    Q_INVOKABLE void appendPresent(const QVariant& userId, const QVariant& present)
    {
        emit presentAppended(userId.toString(), present.toMap());
    }
    Q_INVOKABLE void unAppendPresent(const QVariant& userId, const QVariant& presentId)
    {
        emit presentUnappended(userId.toString(), presentId.toString());
    }
    // An own present is gone (sold).
    Q_INVOKABLE void sellPresent(const QVariant& presentId) { emit presentSold(presentId.toString()); }

signals:
    void presentAdded(const QVariantMap& present);
    void presentAppended(const QString& userId, const QVariantMap& present);
    void presentUnappended(const QString& userId, const QString& presentId);
    void presentSold(const QString& presentId);
};

#pragma once

#include <QObject>
#include <QVariant>

// The chat server's calls about friendship requests and fans. One method per server call,
// spelled as the server knows it, arguments in the server's order; a call with nothing
// to do here has an empty body, so the server's call still lands.
class ProfileCallbacks : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The asker's platform id, id and nick, as the server's records have them.
    Q_INVOKABLE void onAskFriendship(const QVariant& platformId, const QVariant& userId, const QVariant& nick);
    // A new fan is announced in the current room once per run; the broadcast statistics
    // hear of every one (fanAdded).
    Q_INVOKABLE void onAddFan(const QVariant& fanId);
    Q_INVOKABLE void onRemoveFan(const QVariant& fanId) { emit fanRemoved(fanId.toString()); }
    Q_INVOKABLE void removeFriend(const QVariant&) {}

signals:
    void fanAdded(const QString& fanId);
    void fanRemoved(const QString& fanId);
};

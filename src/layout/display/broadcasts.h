#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

class Broadcast;
class ZTUser;

// The registry of every broadcast the client knows, for the whole session, keyed by id.
//
//   Broadcast* b = Broadcasts::startPublish(owner, Broadcast::LIVE, name, startTS, lang, 0, title);
//   Broadcasts::getPublicBroadcastByUid(uid);     // the one shown in the owner's own room
//   Broadcasts::getAllRoomBroadcasts(roomId);      // the owner's and the guest cameras there
//   Broadcasts::endBroadcast(b->id());
//
// Filled by the chat server's `init` (clear, then addBroadcastToHash once the owners are
// loaded), its start notices and the video server's announcements (startPublish); emptied
// entry by entry by the end notices (endBroadcast). Lookups walk the records in the order they
// were registered, so "the first match" is the oldest. The registry owns its records: one
// that leaves is deleted a minute later, so that a reply still on its way (an unpublish after
// needRemoveCamera) finds it; views hold records as QPointer. The grid follows the registry
// through the signals of instance(). StaticReset empties it and the complaints.
class Broadcasts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // How long a record that left the registry stays alive.
    static constexpr qint64 RETIRE_MS = 60000;
    // The most broadcasts an init list fills in: the most watched, and the own user's.
    static constexpr int MAX_INIT_BROADCASTS = 2000;

    static Broadcasts* instance();
    static Broadcasts* create(class QQmlEngine*, class QJSEngine*) { return instance(); }

    // Every registered record, in registration order (guest cameras and other rooms too).
    static QList<Broadcast*> getPublicBroadcasts();
    static int count();
    static void clear();
    static Broadcast* getPublicBroadcastByUid(const QString& uid);
    static Broadcast* getAnyBroadcastByUid(const QString& uid);
    static QList<Broadcast*> getAllBroadcastsByUid(const QString& uid, const QString& type = {});
    static QList<Broadcast*> getAllRoomBroadcasts(const QString& roomId);
    static Broadcast* getBroadcast(const QString& id);
    // Registers the record under its id (the registry takes it); a record already there under
    // that id goes, unless it is the same one.
    static void addBroadcastToHash(Broadcast* b);
    // The record of owner, kind and start, made or reused, with the fields given; absent values
    // clear them, a missing room keeps the reused record's room. Handed to the grid either way,
    // and announced in the open chat room when an idol or a friend starts somewhere else.
    static Broadcast* startPublish(ZTUser* owner, const QString& type, const QString& streamName, double startTS,
                                   const QString& lang, int duration, const QString& title,
                                   const QString& coverURL = {}, const QString& roomId = {});
    static void endBroadcast(const QString& id);
    static bool isUserPublish(const QString& uid);
    static QString getTitle(const QString& id);

    // Users the own user complained about in this session (the grid hides them); clear()
    // keeps them.
    static QHash<QString, bool>& complainedUsers();

    // The chat server's init: the registry emptied, then refilled from "broadcasts" with
    // "viewers" and "locks" once the owners are loaded; `done` runs after the refill (also
    // when the settings carry no list). A longer list keeps MAX_INIT_BROADCASTS of it.
    static void refillFromSettings(const QVariantMap& settings, std::function<void()> done = {});

    static void reset();

signals:
    // A record entered the registry or was handed to the grid again (addCam).
    void started(Broadcast* broadcast);
    // A record left (removeCam); it stays alive for RETIRE_MS.
    void ended(Broadcast* broadcast);
    // The registry was emptied.
    void cleared();
    // The chat server's list is about to be read (the grid shows "loading"), and was read.
    void loading();
    void reloaded();
    // The grid is to be built again from the registry (forced: at once).
    void reloadRequested(bool force);

private:
    Broadcasts() = default;
    static void retire(Broadcast* b);
};

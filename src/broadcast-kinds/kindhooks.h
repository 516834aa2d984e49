#pragma once

#include "utils/hooktable.h"
#include <QImage>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

class Broadcast;
class ZTUser;

// What the broadcast kinds ask of the rest of the client: the popups of other subsystems by
// class name, the guest-camera wait popup, the two stored settings of "zt/settings" and the
// preview upload. Installed by the composition root and replaced by tests; each default does
// what a client without that part would do (nothing, or the stored default).
struct KindHooks
{
    // Start popups and lists of other subsystems ("PopUpYoutubeStart", "PopUpVideoVKStart",
    // "PopUpStartSlideShow", "PopUpNesGameSelect", "PopUpAdSelect", "PopUpMyTVServices",
    // "PopUpTimeTableMe"), opened fresh with the parent broadcast where one is given; false
    // when no such popup is registered.
    std::function<bool(const QString& className, Broadcast* parent)> openPopup;
    std::function<bool(const QString& className)> hasPopup;
    // The guest-camera wait popup with the broadcast to place in another user's room; once on
    // screen it runs startPublish with its continuation (which asks the room owner), called
    // with whether the server took the publish once it has answered.
    using StartPublish = std::function<void(std::function<void(bool published)> continuation)>;
    std::function<void(Broadcast* broadcast, StartPublish startPublish)> waitForRoomOwner;
    // "isRecordAllow" and "streamKey" of the store "zt/settings".
    std::function<bool()> isRecordAllow;
    std::function<void(bool)> setRecordAllow;
    std::function<QString()> streamKey;
    std::function<void(const QString&)> setStreamKey;
    // The own room's preview from a studio picture (stretched into the room preview, uploaded).
    std::function<void(const QImage&)> updateGDPreview;
    // Another subsystem's popup by class name with its fields (the share and replay popups);
    // false when no such popup is registered.
    std::function<bool(const QString& className, const QVariantMap& fields)> openPopupWith;
    // The share link of a finished broadcast's statistics (owner id, coins, fame, likes, fans,
    // seconds since the start, stream name); empty where no sharing is installed.
    std::function<QString(const QString& ownerId, qint64 coins, qint64 fame, qint64 likes, qint64 fans, qint64 seconds, const QString& streamName)> linkForStats;
    // The list of users with a title (the new fans of a broadcast); false without that popup.
    std::function<bool(const QString& title, const QList<ZTUser*>& users)> showUsers;
    // The system clipboard.
    std::function<void(const QString&)> copyText;
    // A game broadcast's statistics: the upload of a game started from a file, asked for when
    // the popup is made; the answer runs when it closes (empty: nothing to send).
    std::function<std::function<void()>(Broadcast*)> gameUpload;

    ZT_HOOK_TABLE(KindHooks, openPopup, hasPopup, waitForRoomOwner, isRecordAllow, setRecordAllow, streamKey,
                  setStreamKey, updateGDPreview, openPopupWith, linkForStats, showUsers, copyText, gameUpload)

    static KindHooks& get();
    static void reset();
};

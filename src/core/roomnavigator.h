#pragma once

#include "utils/hooktable.h"
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The current room and the scene (the other user's room being watched), and the moves
// between the own room, a scene and the camera list. What the moves need of the
// broadcasts, the chat session, the chat and the main layout is reached through `services()`,
// which the composition root fills and tests replace; each default does nothing.
class RoomNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentRoomId READ currentRoomId NOTIFY idsChanged)
    Q_PROPERTY(QString currentSceneId READ currentSceneId NOTIFY idsChanged)
public:
    struct BroadcastRef
    {
        QString id;
        QString roomId;
    };
    struct Services
    {
        std::function<QString()> myId;
        std::function<QString()> layoutState; // the main layout's named state
        std::function<void(const QString& state)> setLayoutState;
        std::function<void()> disconnectStream; // the room display leaves its broadcast
        std::function<void()> reloadCamList; // the camera list loads again when shown
        std::function<QList<BroadcastRef>(const QString& uid)> broadcastsOf; // all of a user
        std::function<bool(const QString& uid)> isUserPublish; // a public one in the own room
        std::function<void()> showOwnPublicBroadcast; // it becomes the display's current one
        std::function<void(const QString& broadcastId)> needRemoveCamera;
        std::function<void()> needRemoveAllMyBroadcasts;
        std::function<void(const QString& roomId)> selectRoom;
        std::function<void(const QString& fragment)> setFragment;
        std::function<void(const QString& view)> trackView;

        ZT_HOOK_TABLE(Services, myId, layoutState, setLayoutState, disconnectStream, reloadCamList, broadcastsOf,
                      isUserPublish, showOwnPublicBroadcast, needRemoveCamera, needRemoveAllMyBroadcasts, selectRoom,
                      setFragment, trackView)
    };
    static Services& services();

    static RoomNavigator* instance();
    static RoomNavigator* create(QQmlEngine*, QJSEngine*) { return instance(); }

    static QString currentRoomId();
    static QString currentSceneId();
    static void setCurrentRoomId(const QString& id);
    static void setCurrentSceneId(const QString& id);

    Q_INVOKABLE static bool isMyRoom(const QString& id);
    Q_INVOKABLE static void play(const QString& roomId);
    Q_INVOKABLE static void showMyRoom();
    Q_INVOKABLE static void exitFromScene();
    Q_INVOKABLE static void showScene();
    static void showCamList();

    // Ids back to none and the default services (stop and tests).
    static void reset();

signals:
    void idsChanged();

private:
    RoomNavigator() = default;
};

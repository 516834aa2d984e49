/*
 * Moves the user between the own room, other rooms and the camera list. Two file-wide ids hold the
 * state: the current room, and the scene, which play sets to the last room entered that is not the
 * user's own. The navigation functions change these ids and the layout's state together, reaching
 * the layout, the broadcasts and the chat through a replaceable table of services. Changes to the
 * ids are announced by the singleton's idsChanged signal.
 */
#include "app/layout/roomnavigator.h"

#include "app/layout/popup/ztshared.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "layout/chat/ztchat.h"
#include "layout/display/views/displayviews.h"
#include "user/ztuserme.h"

#include <QJSEngine>

namespace {
QString g_room;
QString g_scene;

// The entries that need the application ask for it on each call, so the table can be built before
// the application exists. The broadcast entries answer empty or do nothing until they are
// replaced.
RoomNavigator::Services defaults()
{
    RoomNavigator::Services s;
    s.myId = [] {
        ZT* app = ZT::app();
        return app && app->me ? app->me->id() : QString();
    };
    s.layout = []() -> ZTLayout* { return ZT::app() ? ZT::app()->ztlayout : nullptr; };
    s.broadcastsOf = [](const QString&) { return QList<RoomNavigator::BroadcastRef>(); };
    s.isUserPublish = [](const QString&) { return false; };
    s.showOwnPublicBroadcast = [] {};
    s.needRemoveCamera = [](const QString&) {};
    s.needRemoveAllMyBroadcasts = [] {};
    s.selectRoom = [](const QString& id) { ZTChat::selectRoom(id); };
    s.setFragment = [](const QString&) {};
    s.trackView = [](const QString& view) { ZTShared::callBridge("trackView", view); };
    return s;
}
} // namespace

// Returned by reference, so replacing one entry affects the calls made after it.
RoomNavigator::Services& RoomNavigator::services()
{
    static Services s = defaults();
    return s;
}

RoomNavigator* RoomNavigator::instance()
{
    static RoomNavigator* r = [] {
        auto* n = new RoomNavigator;
        // The object has no parent; without this a QML engine could take it over and delete it
        // while the static pointer still refers to it.
        QJSEngine::setObjectOwnership(n, QJSEngine::CppOwnership);
        return n;
    }();
    return r;
}

QString RoomNavigator::currentRoomId() { return g_room; }
QString RoomNavigator::currentSceneId() { return g_scene; }

void RoomNavigator::setCurrentRoomId(const QString& id)
{
    if (g_room == id)
        return;
    g_room = id;
    emit instance()->idsChanged();
}

void RoomNavigator::setCurrentSceneId(const QString& id)
{
    if (g_scene == id)
        return;
    g_scene = id;
    emit instance()->idsChanged();
}

bool RoomNavigator::isMyRoom(const QString& id)
{
    const QString me = services().myId();
    // With nobody logged in the own id is empty too, so without the first test an empty room id
    // would count as the own room.
    return !id.isEmpty() && id == me;
}

void RoomNavigator::play(const QString& roomId)
{
    Services& s = services();
    const QString me = s.myId();
    // Going from one scene to another removes the own broadcasts that are not in the target room.
    // With scene "a", play("b") ends a broadcast in "a" and keeps one in "b"; going to the own
    // room leaves them all running.
    if (!g_scene.isEmpty() && g_scene != roomId && !isMyRoom(roomId)) {
        for (const BroadcastRef& b : s.broadcastsOf(me))
            if (b.roomId != roomId)
                s.needRemoveCamera(b.id);
    }
    setCurrentRoomId(roomId);
    ZTLayout* layout = s.layout();
    if (isMyRoom(roomId)) {
        if (layout)
            layout->setCurrentState(s.isUserPublish(me) ? ZTLayout::MY_SCENE : ZTLayout::MY);
    } else {
        setCurrentSceneId(roomId);
        // The layout ignores a state it is already in, so a move from scene to scene has to select
        // the room directly.
        if (layout && layout->currentState() == ZTLayout::SCENE)
            s.selectRoom(roomId);
        else if (layout)
            layout->setCurrentState(ZTLayout::SCENE);
    }
    s.setFragment(QStringLiteral("cam=") + roomId);
}

void RoomNavigator::showMyRoom()
{
    Services& s = services();
    const QString me = s.myId();
    s.setFragment(QStringLiteral("cam=") + me);
    ZTLayout* layout = s.layout();
    if (s.isUserPublish(me)) {
        s.showOwnPublicBroadcast();
        if (layout)
            layout->setCurrentState(ZTLayout::MY_SCENE);
        setCurrentRoomId(me);
    } else if (layout) {
        layout->setCurrentState(ZTLayout::MY);
    }
    // The scene stands for a room other than the own one, so an own id found there is cleared.
    if (!g_scene.isEmpty() && g_scene == me)
        setCurrentSceneId(QString());
    s.selectRoom(me);
    s.trackView(QStringLiteral("Dress"));
}

void RoomNavigator::exitFromScene()
{
    Services& s = services();
    // The copy keeps the steps below on the room being left, even if a listener changes the scene
    // id meanwhile.
    const QString scene = g_scene;
    if (!scene.isEmpty() && g_room == scene) {
        ZTLayout* layout = s.layout();
        if (!isMyRoom(scene) && layout)
            layout->stream->disconnect();
        if (layout && layout->currentState() == ZTLayout::SCENE) {
            setCurrentRoomId(QString());
            layout->setCurrentState(ZTLayout::AFISHA);
        }
    }
    // Runs even when another room is shown, so no own broadcast stays behind in the scene being
    // left.
    if (!scene.isEmpty()) {
        for (const BroadcastRef& b : s.broadcastsOf(s.myId()))
            if (b.roomId == scene)
                s.needRemoveCamera(b.id);
    }
    setCurrentSceneId(QString());
}

// Goes back to the remembered scene after a visit to another room; with no scene, or with the
// scene already current, nothing happens.
void RoomNavigator::showScene()
{
    if (!g_scene.isEmpty() && g_scene != g_room)
        play(g_scene);
}

void RoomNavigator::showCamList()
{
    Services& s = services();
    // Comes before the layout test, so the own broadcasts end even when there is no layout.
    s.needRemoveAllMyBroadcasts();
    if (ZTLayout* layout = s.layout())
        layout->setCurrentState(ZTLayout::AFISHA);
    ZTDisplaySelectCam::lastRealodTime = 0;
}

void RoomNavigator::reset()
{
    // Cleared directly instead of through the setters, so listeners get one signal, after the
    // services are back to their defaults too.
    g_room.clear();
    g_scene.clear();
    services() = defaults();
    emit instance()->idsChanged();
}

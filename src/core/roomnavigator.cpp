/*
 * Moves the user between the own room, a scene and the camera list by changing two ids and calling
 * hooks for everything else. The ids, the hooks and a re-entry flag are shared by the whole
 * process. play() enters a room, exitFromScene() undoes a visit, and showScene() goes back to a
 * scene that is still remembered. The id setters signal only real changes, so the moves may call
 * them freely.
 */
#include "core/roomnavigator.h"

#include "core/layoutstates.h"
#include "core/staticreset.h"

#include <QJSEngine>

namespace {
QString g_room;
QString g_scene;
bool g_showingMyRoom = false;

RoomNavigator::Services defaults()
{
    // Every hook gets a callable, because the moves call them without testing for an empty
    // std::function, which would throw.
    RoomNavigator::Services s;
    s.myId = [] { return QString(); };
    s.layoutState = [] { return QString(); };
    s.setLayoutState = [](const QString&) {};
    s.disconnectStream = [] {};
    s.reloadCamList = [] {};
    s.broadcastsOf = [](const QString&) { return QList<RoomNavigator::BroadcastRef>(); };
    s.isUserPublish = [](const QString&) { return false; };
    s.showOwnPublicBroadcast = [] {};
    s.needRemoveCamera = [](const QString&) {};
    s.needRemoveAllMyBroadcasts = [] {};
    s.selectRoom = [](const QString&) {};
    s.setFragment = [](const QString&) {};
    s.trackView = [](const QString&) {};
    return s;
}
} // namespace

RoomNavigator::Services& RoomNavigator::services()
{
    static Services s = defaults();
    return s;
}

RoomNavigator* RoomNavigator::instance()
{
    static RoomNavigator* r = [] {
        auto* n = new RoomNavigator;
        // The QML engine receives this object through create(); C++ ownership keeps it from
        // deleting the instance that the rest of the process uses.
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
    // Stored before the signal, so handlers that read the id back see the new one.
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
    // Without the empty test, an empty id would count as the own room while myId() is empty too,
    // as it is with the default hooks.
    return !id.isEmpty() && id == me;
}

void RoomNavigator::play(const QString& roomId)
{
    Services& s = services();
    const QString me = s.myId();
    // Going from one scene to another user's room drops the own broadcasts left elsewhere: from
    // scene "7" to "9", one in "7" is removed and one in "9" stays. Going to the own room removes
    // none.
    if (!g_scene.isEmpty() && g_scene != roomId && !isMyRoom(roomId)) {
        for (const BroadcastRef& b : s.broadcastsOf(me))
            if (b.roomId != roomId)
                s.needRemoveCamera(b.id);
    }
    setCurrentRoomId(roomId);
    if (isMyRoom(roomId)) {
        s.setLayoutState(s.isUserPublish(me) ? LayoutStates::MY_SCENE : LayoutStates::MY);
    } else {
        setCurrentSceneId(roomId);
        // When the layout already shows a scene there is no state to switch, so the new room is
        // selected directly.
        if (s.layoutState() == LayoutStates::SCENE)
            s.selectRoom(roomId);
        else
            s.setLayoutState(LayoutStates::SCENE);
    }
    s.setFragment(QStringLiteral("cam=") + roomId);
}

void RoomNavigator::showMyRoom()
{
    // The tab bar answers the layout's new state by showing the own room: that answer must
    // not run the move a second time inside this one.
    if (g_showingMyRoom)
        return;
    g_showingMyRoom = true;
    // The destructor clears the flag however the function ends, so a later call is not blocked.
    struct Done
    {
        ~Done() { g_showingMyRoom = false; }
    } done;
    Services& s = services();
    const QString me = s.myId();
    s.setFragment(QStringLiteral("cam=") + me);
    if (s.isUserPublish(me)) {
        s.showOwnPublicBroadcast();
        s.setLayoutState(LayoutStates::MY_SCENE);
        setCurrentRoomId(me);
    } else {
        s.setLayoutState(LayoutStates::MY);
    }
    if (!g_scene.isEmpty() && g_scene == me)
        setCurrentSceneId(QString());
    s.selectRoom(me);
    s.trackView(QStringLiteral("Dress"));
}

void RoomNavigator::exitFromScene()
{
    Services& s = services();
    // A copy, because the hooks called below may change g_scene while the later steps still need
    // the scene being left.
    const QString scene = g_scene;
    if (!scene.isEmpty() && g_room == scene) {
        if (!isMyRoom(scene))
            s.disconnectStream();
        if (s.layoutState() == LayoutStates::SCENE) {
            setCurrentRoomId(QString());
            s.setLayoutState(LayoutStates::AFISHA);
        }
    }
    // Runs even when another room is current, so own broadcasts do not stay behind in the scene
    // that is left.
    if (!scene.isEmpty()) {
        for (const BroadcastRef& b : s.broadcastsOf(s.myId()))
            if (b.roomId == scene)
                s.needRemoveCamera(b.id);
    }
    setCurrentSceneId(QString());
}

void RoomNavigator::showScene()
{
    if (!g_scene.isEmpty() && g_scene != g_room)
        play(g_scene);
}

void RoomNavigator::showCamList()
{
    Services& s = services();
    s.needRemoveAllMyBroadcasts();
    s.setLayoutState(LayoutStates::AFISHA);
    s.reloadCamList();
}

void RoomNavigator::reset()
{
    g_room.clear();
    g_scene.clear();
    g_showingMyRoom = false;
    services() = defaults();
    emit instance()->idsChanged();
}

ZT_STATIC_RESET(RoomNavigator::reset)
ZT_REGISTER_HOOK_TABLE(RoomNavigator::Services, RoomNavigator::services(), defaults())

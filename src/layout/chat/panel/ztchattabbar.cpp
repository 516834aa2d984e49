/*
 * Turns clicks, room messages and broadcast changes into tab states, layout states and chat rooms.
 * A click passes the guest checks in clickTab and then goes to setCurrentState, which moves the
 * selection, announces it, runs the steps of the new state in enter and recomputes the broadcast
 * marks. showLedNewMessage goes the other way, from a room id to the tab whose marker is lit, and
 * that tab then fades itself on the frame clock. The code reads the own user afresh through me()
 * on each call, so a changed legion or city counts from the next call on.
 */
#include "layout/chat/panel/ztchattabbar.h"

#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "layout/chat/ztchatmessage.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "platform/bridge/pagebridge.h"
#include "platform/clock/frameclock.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {
ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// A user that does not exist yet counts as a guest, so a click before log-in gets the prompt and
// reads no missing user.
bool isGuest()
{
    const ZTUserMe* m = me();
    return !m || m->isGuest();
}

void openPopup(const QString& cls)
{
    if (ChatRoom::services().openPopup)
        ChatRoom::services().openPopup(cls, {});
}
} // namespace

ZTChatTab::ZTChatTab(const QString& name, bool hasBroadcastMark, QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_hasMark(hasBroadcastMark)
{}

ZTChatTab::~ZTChatTab() { disconnect(m_tick); }

void ZTChatTab::setLabel(const QString& label)
{
    if (m_label == label)
        return;
    m_label = label;
    emit labelChanged();
}

QString ZTChatTab::look() const
{
    if (m_selected)
        return QStringLiteral("selected");
    return m_hovered ? QStringLiteral("over") : QStringLiteral("normal");
}

void ZTChatTab::setSelected(bool on)
{
    if (m_selected == on)
        return;
    m_selected = on;
    // The marker goes out before selectedChanged is sent, so its handlers already read 0. The fade
    // count and the frame connection stay until the next fadeStep, which finds nothing left to
    // fade and drops both.
    if (on)
        setLed(0);
    emit selectedChanged();
    emit lookChanged();
}

void ZTChatTab::setOver(bool over)
{
    if (m_hovered == over)
        return;
    m_hovered = over;
    emit lookChanged();
}

void ZTChatTab::setIsBroadcast(bool on)
{
    // Tabs built without a mark ignore the call, so their isBroadcast stays false.
    if (!m_hasMark || m_isBroadcast == on)
        return;
    m_isBroadcast = on;
    emit isBroadcastChanged();
}

void ZTChatTab::setShowed(bool on)
{
    if (m_showed == on)
        return;
    m_showed = on;
    emit showedChanged();
}

void ZTChatTab::setLed(double v)
{
    if (m_led == v)
        return;
    m_led = v;
    emit ledOpacityChanged();
}

void ZTChatTab::showLed()
{
    if (m_selected)
        return;
    setLed(1);
    ++m_fades;
    // One frame connection serves all the fades of a tab; a further call only raises m_fades,
    // which makes each step larger.
    if (!m_tick)
        m_tick = connect(FrameClock::instance(), &FrameClock::enterFrame, this, &ZTChatTab::fadeStep);
}

void ZTChatTab::fadeStep()
{
    // Each running fade takes its share every frame; all end together once the marker is out.
    const double next = m_led - LED_FADE_PER_FRAME * m_fades;
    // One fade from 1 takes about 3334 frames and two together about 1667. Ending them resets the
    // count, so the next showLed starts again at the slow rate.
    if (next <= 0 || m_fades == 0) {
        setLed(0);
        m_fades = 0;
        disconnect(m_tick);
        m_tick = {};
        return;
    }
    setLed(next);
}

const QList<int>& ZTChatTabBar::widthThresholds()
{
    static const QList<int> t = {1200, 1000, 900, 800, 700, 600, 500, 450, 400};
    return t;
}

ZTChatTabBar::ZTChatTabBar(QObject* parent)
    : QObject(parent)
    , tabAfisha(new ZTChatTab(AFISHA, false, this))
    , tabMy(new ZTChatTab(MY, true, this))
    , tabScene(new ZTChatTab(SCENE, true, this))
    , tabStudio(new ZTChatTab(STUDIO, false, this))
    , tabTimeTable(new ZTChatTab(TIMETABLE, false, this))
    , tabNews(new ZTChatTab(NEWS, false, this))
    , tabCity(new ZTChatTab(CITY, false, this))
    , money(new ZTMoney(this))
{
    // m_state already starts as "afisha", so setCurrentState would return at once. The tab is
    // selected directly, and no layout or room step runs during construction.
    tabAfisha->setSelected(true);
    // The marks follow the broadcasts as they start and end, not only the bar's states.
    Broadcasts* registry = Broadcasts::instance();
    connect(registry, &Broadcasts::started, this, &ZTChatTabBar::updateBroadcastMarks);
    connect(registry, &Broadcasts::ended, this, &ZTChatTabBar::updateBroadcastMarks);
    connect(registry, &Broadcasts::cleared, this, &ZTChatTabBar::updateBroadcastMarks);
}

ZTChatTabBar::~ZTChatTabBar() = default;

QList<ZTChatTab*> ZTChatTabBar::tabs() const
{
    return {tabAfisha, tabMy, tabScene, tabStudio, tabTimeTable, tabNews, tabCity};
}

QList<QObject*> ZTChatTabBar::tabObjects() const
{
    QList<QObject*> out;
    for (ZTChatTab* t : tabs())
        out.append(t);
    return out;
}

ZTChatTab* ZTChatTabBar::tab(const QString& state) const
{
    for (ZTChatTab* t : tabs()) {
        if (t->name() == state)
            return t;
    }
    return nullptr;
}

void ZTChatTabBar::setCurrentState(const QString& s)
{
    // A name that no tab has is refused here, so the bar cannot end up with nothing selected.
    if (m_state == s || !tab(s))
        return;
    // The state is stored before anything is signalled or entered, so a nested call with the same
    // name returns above instead of running the steps again.
    m_state = s;
    ++m_entries;
    // Tabs change one at a time in bar order: from "city" to "afisha" two are selected for a
    // moment, the other way round none. Code that needs a settled selection should wait for
    // currentStateChanged.
    for (ZTChatTab* t : tabs())
        t->setSelected(t->name() == s);
    emit currentStateChanged();
    enter(s);
    updateBroadcastMarks();
}

void ZTChatTabBar::enter(const QString& state)
{
    const auto& nav = RoomNavigator::services();
    auto layout = [&nav](const QString& s) {
        if (nav.setLayoutState)
            nav.setLayoutState(s);
    };
    if (state == AFISHA) {
        ZTChat::selectRoom(ZTChatRoomId::GENERAL_CHAT_RU);
        layout(AFISHA);
        if (nav.trackView)
            nav.trackView(QStringLiteral("General"));
    } else if (state == SCENE) {
        ZTChat::selectRoom(RoomNavigator::currentRoomId());
        layout(SCENE);
    } else if (state == MY) {
        // This branch sets no layout state itself; it hands the whole step to RoomNavigator.
        RoomNavigator::showMyRoom();
    } else if (state == STUDIO) {
        // The layout changes with or without a legion; legion "7" selects room "l_7", and without
        // one the chat room is left as it was.
        layout(STUDIO);
        const ZTUserMe* m = me();
        if (m && !m->legionId().isEmpty())
            ZTChat::selectRoom(QStringLiteral("l_") + m->legionId());
        else
            SharedPopups::systemLine(Str::getBase(QStringLiteral("studio_without_legion")));
    } else if (state == TIMETABLE || state == NEWS) {
        layout(state);
    } else if (state == CITY) {
        layout(CITY);
        // Without a known city there is no city room ("r_0" would be taken for a scene).
        const ZTUserMe* m = me();
        // City 0 means none is known: the page still opens, but the chat stays in its present
        // room.
        if (m && m->city() != 0)
            ZTChat::selectRoom(QStringLiteral("r_") + QString::number(m->city()));
    }
}

void ZTChatTabBar::updateBroadcastMarks()
{
    const ZTUserMe* m = me();
    const QString id = m ? m->id() : QString();
    const bool own = !id.isEmpty() && Broadcasts::getPublicBroadcastByUid(id);
    // At most one of the two marks is on. A public broadcast under the own id marks the own room,
    // other broadcasts found for that id mark the scene, and an empty id clears both.
    tabMy->setIsBroadcast(own);
    tabScene->setIsBroadcast(!own && !id.isEmpty() && !Broadcasts::getAllBroadcastsByUid(id).isEmpty());
}

void ZTChatTabBar::showLedNewMessage(const QString& roomId)
{
    if (roomId.isEmpty())
        return;
    const ZTUserMe* m = me();
    // The scene is the fallback, so a room that matches none of the tests below lights it. The
    // tests that need the own user are skipped while there is none.
    ZTChatTab* t = tabScene;
    if (m && !m->id().isEmpty() && roomId == m->id())
        t = tabMy;
    else if (m && m->city() != 0 && roomId == QStringLiteral("r_") + QString::number(m->city()))
        t = tabCity; // without a known city there is no city room
    else if (m && !m->legionId().isEmpty() && roomId == QStringLiteral("l_") + m->legionId())
        t = tabStudio;
    else if (roomId == ZTChatRoomId::BAN || ZTChat::isGeneralRoom(roomId))
        t = tabAfisha;
    t->showLed();
}

void ZTChatTabBar::clickTab(const QString& state)
{
    if (state == SCENE) {
        // The scene is shown first; if that already moved the bar to "scene", the setCurrentState
        // below returns without entering it twice.
        RoomNavigator::showScene();
    } else if ((state == TIMETABLE || state == NEWS) && isGuest()) {
        // Returning here keeps the guest on the present tab, with its selection and layout
        // untouched.
        SharedPopups::guest();
        return;
    }
    setCurrentState(state);
}

void ZTChatTabBar::closeScene() { RoomNavigator::exitFromScene(); }

void ZTChatTabBar::clickUserInfo()
{
    if (isGuest()) {
        SharedPopups::guest();
        return;
    }
    openPopup(QStringLiteral("PopUpMeUserInfo"));
}

void ZTChatTabBar::clickMoney() { money->click(); }

void ZTChatTabBar::clickShop() { SharedPopups::openShop(); }

void ZTChatTabBar::clickMyRec() { openPopup(QStringLiteral("PopUpMyRecAbout")); }

void ZTChatTabBar::clickLetters()
{
    if (isGuest()) {
        SharedPopups::guest();
        return;
    }
    openPopup(QStringLiteral("PopUpLetters"));
}

void ZTChatTabBar::clickTopUsers() { openPopup(QStringLiteral("PopUpTopUsers")); }

QObject* ZTChatTabBar::meObject() const { return me(); }

void ZTChatTabBar::toggleFullScreen(QQuickItem* item)
{
    // The bridge is touched only after available() holds, and a call that returns false falls
    // through to the window.
    if (ZTConfig::allowfullscreenJs && PageBridge::available()
        && PageBridge::instance()->call(QStringLiteral("APP.fullscreen.toggle")))
        return;
    QQuickWindow* w = item ? item->window() : nullptr;
    if (!w)
        return;
    // The state is a set of flags, so full screen is tested as one bit rather than by equality.
    if (w->windowStates() & Qt::WindowFullScreen)
        w->showNormal();
    else
        w->showFullScreen();
}

/*
 * Turns each click on the panel into a started camera or a shown popup. Each click handler first
 * calls begin(), which stops guests and, when asked, hides the kind choice. Handlers that take the
 * parent copy it into a local QPointer before begin(true) and use no member afterwards, because
 * hiding the popup that owns this panel may change or destroy the panel. The rest of the popups
 * are opened by class name through KindHooks, and the same names decide which controls available()
 * offers.
 */
#include "broadcast-kinds/controlpanel.h"

#include "app/layout/popup/ztpopuper.h"
#include "broadcast-kinds/broadcastkinds.h"
#include "broadcast-kinds/kindhooks.h"
#include "broadcast-kinds/mediatables.h"
#include "broadcast-kinds/studio.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaycalls.h"
#include "user/ztuser.h"

namespace {
ZTPopuper* popuper()
{
    AppContext* app = AppContext::get();
    return app ? app->popuper : nullptr;
}

// The popups of other subsystems behind the controls.
const QList<std::pair<QString, QString>>& otherPopups()
{
    // Each pair is the control's name and its popup's class name. The class names must match those
    // in the click handlers, and the order here is the order in which available() appends.
    static const QList<std::pair<QString, QString>> list = {
        {QStringLiteral("youtube"), QStringLiteral("PopUpYoutubeStart")},
        {QStringLiteral("game"), QStringLiteral("PopUpNesGameSelect")},
        {QStringLiteral("slideshow"), QStringLiteral("PopUpStartSlideShow")},
        {QStringLiteral("vk"), QStringLiteral("PopUpVideoVKStart")},
        {QStringLiteral("ads"), QStringLiteral("PopUpAdSelect")},
        {QStringLiteral("services"), QStringLiteral("PopUpMyTVServices")},
        {QStringLiteral("timetable"), QStringLiteral("PopUpTimeTableMe")},
    };
    return list;
}
} // namespace

PageMyControlPanel::PageMyControlPanel(QObject* parent)
    : QObject(parent)
{}

void PageMyControlPanel::setParentBroadcast(Broadcast* b)
{
    // Setting the same parent again emits nothing, so bindings are not evaluated again for no
    // change. Null is a valid value and means no parent.
    if (m_parent == b)
        return;
    m_parent = b;
    emit parentBroadcastChanged();
}

QStringList PageMyControlPanel::available() const
{
    // These four need no hook: the camera starts directly, and the other three popups are created
    // in this file. The controls from otherPopups() are added only when their class is registered.
    QStringList out = {QStringLiteral("live"), QStringLiteral("studio"), QStringLiteral("radio"), QStringLiteral("tv")};
    for (const auto& [control, className] : otherPopups())
        if (KindHooks::get().hasPopup(className))
            out.append(control);
    return out;
}

bool PageMyControlPanel::checkWorkBroadcasts(Broadcast* parent, const QString& type)
{
    if (!parent || !parent->user())
        return true;
    // An empty own id matches no broadcast, so the answer is then true. For example, with the
    // user's own LIVE broadcast already in the room, LIVE gives false while another type still
    // gives true.
    const QString me = BroadcastKinds::myId();
    for (Broadcast* b : Broadcasts::getAllRoomBroadcasts(parent->user()->id()))
        if (b->type() == type && b->user() && !me.isEmpty() && b->user()->id() == me)
            return false;
    return true;
}

bool PageMyControlPanel::begin(bool hidesChoice) const
{
    // The guest test comes before the hiding, so a guest who is sent to log in keeps the kind
    // choice open.
    if (BroadcastKinds::isGuest()) {
        SharedPopups::guest();
        return false;
    }
    ZTPopuper* p = popuper();
    // Only a kind choice that is the current popup is hidden. Any other popup, or none at all, is
    // left as it is, so the same call also serves a panel on a page.
    if (hidesChoice && p && qobject_cast<PopUpSelectBroadcastType*>(p->currentPopup()))
        p->hide();
    return true;
}

void PageMyControlPanel::openOther(const QString& className, bool withParent) const
{
    // Reads m_parent at the time of the call, so it suits handlers that have not hidden the kind
    // choice; those that have pass their own copy to KindHooks.
    KindHooks::get().openPopup(className, withParent ? m_parent.data() : nullptr);
}

void PageMyControlPanel::onLiveClick()
{
    // Taken before begin(true), which may hide the popup this panel belongs to. The QPointer also
    // turns null if the broadcast itself is deleted meanwhile.
    QPointer<Broadcast> parent = m_parent;
    if (!begin(true))
        return;
    if (parent) {
        // The guest-camera road: the own camera into the parent's room.
        BroadcastKinds::start(BroadcastKinds::newBroadcast(Broadcast::LIVE, BroadcastKinds::myId()), parent);
        return;
    }
    // Without a parent the camera goes to the user's own room, so removal of the user's existing
    // LIVE broadcasts is asked for before the new one is added.
    for (Broadcast* b : Broadcasts::getAllBroadcastsByUid(BroadcastKinds::myId(), Broadcast::LIVE))
        DisplayCalls::needRemoveCamera(b);
    BroadcastKinds::addCamera();
}

void PageMyControlPanel::onYoutubeClick()
{
    QPointer<Broadcast> parent = m_parent;
    if (begin(true))
        KindHooks::get().openPopup(QStringLiteral("PopUpYoutubeStart"), parent);
}

void PageMyControlPanel::onGameClick()
{
    if (begin(false))
        openOther(QStringLiteral("PopUpNesGameSelect"), false);
}

void PageMyControlPanel::onStudioClick()
{
    if (!begin(false))
        return;
    // Without a popuper the click ends here silently. The popup is created with the popuper as its
    // parent, not this panel.
    if (ZTPopuper* p = popuper())
        p->show(new PopUpStartGDBroadcast(p));
}

void PageMyControlPanel::onRadioClick()
{
    QPointer<Broadcast> parent = m_parent;
    if (!begin(true))
        return;
    if (ZTPopuper* p = popuper()) {
        auto* list = new PopUpRadioList(p);
        // The parent is set before show(), so the list already knows its target room when it
        // appears.
        list->setParentBroadcast(parent);
        p->show(list);
    }
}

void PageMyControlPanel::onSlideShowClick()
{
    QPointer<Broadcast> parent = m_parent;
    if (begin(true))
        KindHooks::get().openPopup(QStringLiteral("PopUpStartSlideShow"), parent);
}

void PageMyControlPanel::onTVClick()
{
    QPointer<Broadcast> parent = m_parent;
    if (!begin(true))
        return;
    if (ZTPopuper* p = popuper()) {
        auto* list = new PopUpTVList(p);
        list->setParentBroadcast(parent);
        p->show(list);
    }
}

void PageMyControlPanel::onVKClick()
{
    QPointer<Broadcast> parent = m_parent;
    if (begin(true))
        KindHooks::get().openPopup(QStringLiteral("PopUpVideoVKStart"), parent);
}

void PageMyControlPanel::onAdsClick()
{
    if (begin(false))
        openOther(QStringLiteral("PopUpAdSelect"), false);
}

void PageMyControlPanel::onServicesClick()
{
    if (begin(false))
        openOther(QStringLiteral("PopUpMyTVServices"), false);
}

void PageMyControlPanel::onTimeTableClick()
{
    if (begin(false))
        openOther(QStringLiteral("PopUpTimeTableMe"), false);
}

PopUpSelectBroadcastType::PopUpSelectBroadcastType(QObject* parent)
    : ZTPopup(parent)
    , m_panel(new PageMyControlPanel(this))
{
    // The popup stores no parent of its own: getter and setter go through the panel, and this link
    // passes the panel's change signal on as the popup's.
    connect(m_panel, &PageMyControlPanel::parentBroadcastChanged, this, &PopUpSelectBroadcastType::parentBroadcastChanged);
}

void PopUpSelectBroadcastType::setParentBroadcast(Broadcast* b) { m_panel->setParentBroadcast(b); }

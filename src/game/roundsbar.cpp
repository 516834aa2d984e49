/*
 * Picks the action bar's width state and carries out its buttons by reading the room's current
 * owner, broadcast and round at the click. Popups, the user picker and other features are reached
 * through one table of hooks; a hook can be empty, so it is tested before it is called. The
 * present and effects buttons share pickThen, which settles on one user and then opens the popup.
 * A complaint goes on after its popup opens: ComplaintFollowUp waits for the popup's signal,
 * records the owner and leaves the room.
 */
#include "game/roundsbar.h"

#include "app/layout/popup/ztpopup.h"
#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "core/staticreset.h"
#include "game/casinobut.h"
#include "game/roundinfo.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaybox.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"

#include <QPainter>

RoundsBarHooks& RoundsBarHooks::get()
{
    static RoundsBarHooks hooks;
    return hooks;
}

// Assigns into the one table rather than making another, so references from get() stay valid and
// see empty hooks.
void RoundsBarHooks::reset() { get() = RoundsBarHooks{}; }
ZT_STATIC_RESET(RoundsBarHooks::reset)
ZT_REGISTER_HOOK_TABLE(RoundsBarHooks, RoundsBarHooks::get(), RoundsBarHooks{})

namespace {
const QString kComplaint = QStringLiteral("PopUpComplaint");

ZTPopup* open(const QString& cls, const QVariantMap& fields = {})
{
    auto& h = RoundsBarHooks::get();
    return h.openPopup ? h.openPopup(cls, fields) : nullptr;
}

QVariant obj(QObject* o) { return QVariant::fromValue(o); }

ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}
} // namespace

ZTGameRoundsUI::ZTGameRoundsUI(QObject* parent)
    : QObject(parent)
{}

QString ZTGameRoundsUI::stateFor(double width)
{
    // Each limit belongs to the wider state: 269.9 is "nano", 270 is "micro".
    if (width < 270)
        return QStringLiteral("nano");
    if (width < 420)
        return QStringLiteral("micro");
    if (width < 470)
        return QStringLiteral("small");
    if (width < 630)
        return QStringLiteral("normal");
    if (width < 850)
        return QStringLiteral("big");
    return QStringLiteral("huge");
}

void ZTGameRoundsUI::setWidth(double w)
{
    if (m_width == w)
        return;
    m_width = w;
    m_state = stateFor(w);
    // The list only grows, each state once, in order of first visit: widths 300, 500, 300 give
    // nano, micro, normal.
    if (!m_visited.contains(m_state))
        m_visited << m_state;
    // Emitted even when the state stays the same, because width notifies through this signal too.
    emit stateChanged();
}

bool ZTGameRoundsUI::canComplain() const
{
    auto& h = RoundsBarHooks::get();
    return h.hasPopup && h.hasPopup(kComplaint);
}

bool ZTGameRoundsUI::usesStoredPreview(const QString& type)
{
    static const QStringList kinds{QStringLiteral("youtube"), QStringLiteral("radio"), QStringLiteral("tv"),
                                   QStringLiteral("vk")};
    return kinds.contains(type);
}

QImage ZTGameRoundsUI::snapshot(DisplayBox* box)
{
    if (!box || box->width() <= 0 || box->height() <= 0)
        return {};
    QImage out(box->width(), box->height(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled first; without a frame the picture stays
    // black.
    out.fill(Qt::black);
    const QImage frame = box->getPreview();
    if (!frame.isNull()) {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Stretches the frame over the whole box without keeping its proportions: 640x480 in a
        // 320x180 box is squeezed flat.
        p.drawImage(out.rect(), frame);
    }
    return out;
}

QImage ZTGameRoundsUI::complaintPicture(Broadcast* broadcast, DisplayBox* box)
{
    if (!broadcast)
        return {};
    if (usesStoredPreview(broadcast->type()))
        return broadcast->preview();
    const QImage shot = snapshot(box);
    // Without a box in the room the stored preview is the best there is.
    return shot.isNull() ? broadcast->preview() : shot;
}

QList<ZTUser*> ZTGameRoundsUI::boxOwners()
{
    QList<ZTUser*> out;
    ZTDisplayStream* area = ZTDisplayStream::main();
    if (!area)
        return out;
    QSet<QString> seen;
    for (DisplayBox* box : area->boxes()->boxes()) {
        Broadcast* b = box ? box->broadcast() : nullptr;
        ZTUser* u = b ? b->user() : nullptr;
        // Compared by id, so two user objects with one id yield one entry, the first met.
        if (u && !seen.contains(u->id())) {
            seen.insert(u->id());
            out << u;
        }
    }
    return out;
}

void ZTGameRoundsUI::onRateClick()
{
    if (RoundInfo* r = Rounds::current())
        Rounds::onRateClick(r->VoteCost());
}

void ZTGameRoundsUI::onEmblemClick()
{
    ZTUser* owner = ZTDisplayStream::ownerUser;
    if (!owner)
        return;
    ZTUserMe* m = me();
    // Two users without a legion both have an empty id, which must not count as a shared legion.
    if (m && !owner->legionId().isEmpty() && owner->legionId() == m->legionId()) {
        if (auto& h = RoundsBarHooks::get(); h.setOwnProfilePage)
            h.setOwnProfilePage(QStringLiteral("legion"));
        open(QStringLiteral("PopUpMeUserInfo"));
        return;
    }
    if (owner->legion())
        open(QStringLiteral("PopUpLegionInfo"), {{QStringLiteral("legion"), obj(owner->legion())}});
}

void ZTGameRoundsUI::onComplainClick()
{
    Broadcast* b = ZTDisplayStream::currentBroadcast;
    ZTDisplayStream* area = ZTDisplayStream::main();
    if (!b || !b->user())
        return;
    DisplayBox* box = area ? area->boxes()->getBoxByBroadcastId(b->id()) : nullptr;
    // Copied now, because the follow-up runs later, when the broadcast or its user may be gone.
    const QString ownerId = b->user()->id();
    ZTPopup* popup = open(kComplaint, {{QStringLiteral("badUser"), obj(b->user())},
                                       {QStringLiteral("complainBitmap"), complaintPicture(b, box)},
                                       {QStringLiteral("isVideo"), true}});
    // The follow-up waits for the service to take the complaint.
    if (popup && popup->metaObject()->indexOfSignal("complaintSended()") >= 0)
        QObject::connect(popup, SIGNAL(complaintSended()), new ComplaintFollowUp(ownerId, popup), SLOT(sent()));
}

void ComplaintFollowUp::sent()
{
    // Recorded before the rebuild, so that the set is up to date when the hook runs.
    Broadcasts::complainedUsers().insert(m_ownerId, true);
    if (auto& h = RoundsBarHooks::get(); h.reloadGrid)
        h.reloadGrid();
    RoomNavigator::exitFromScene();
}

void ZTGameRoundsUI::pickThen(const char* popupClass)
{
    if (!ZTDisplayStream::currentBroadcast)
        return;
    if (GameReplies::stopGuest())
        return;
    const QString cls = QString::fromLatin1(popupClass);
    // Holds the class name by value, since the picker may call it after pickThen has returned; a
    // null user opens nothing.
    auto openFor = [cls](ZTUser* u) {
        if (u)
            open(cls, {{QStringLiteral("user"), obj(u)}});
    };
    QList<ZTUser*> owners = boxOwners();
    // No box placed yet: the broadcast on screen is the one there is.
    if (owners.isEmpty())
        owners << ZTDisplayStream::currentBroadcast->user();
    auto& h = RoundsBarHooks::get();
    // The list is not empty here, so first() is valid. Without a picker the first owner is taken.
    if (owners.size() == 1 || !h.selectUser)
        return openFor(owners.first());
    h.selectUser(owners, openFor);
}

void ZTGameRoundsUI::onPresentClick() { pickThen("PopUpPresent"); }
void ZTGameRoundsUI::onEffectsClick() { pickThen("PopUpVideoEffects"); }

void ZTGameRoundsUI::onFanClick()
{
    ZTUser* owner = ZTDisplayStream::ownerUser;
    if (!owner)
        return;
    if (GameReplies::stopGuest())
        return;
    if (auto& h = RoundsBarHooks::get(); h.toggleFan)
        h.toggleFan(owner);
    // The id has not changed; the signal makes bindings that notify on it read the user again.
    emit owner->idChanged();
}

void ZTGameRoundsUI::onShareClick()
{
    ZTUser* owner = ZTDisplayStream::ownerUser;
    if (!owner)
        return;
    auto& h = RoundsBarHooks::get();
    // Without the refLink hook the popup still opens, with an empty link.
    open(QStringLiteral("PopUpSharing"), {{QStringLiteral("link"), h.refLink ? h.refLink(owner->id()) : QString()},
                                          {QStringLiteral("user"), obj(owner)}});
}

void ZTGameRoundsUI::onStartGameClick()
{
    if (ZTDisplayStream::currentBroadcast)
        if (ZTDisplayStream* area = ZTDisplayStream::main())
            area->onGameClick();
}

void ZTGameRoundsUI::onShowClick()
{
    Broadcast* b = ZTDisplayStream::currentBroadcast;
    if (b && b->user())
        open(QStringLiteral("PopUpTimeTable"), {{QStringLiteral("user"), obj(b->user())}});
}

void ZTGameRoundsUI::onJoinClick()
{
    // Needs a room owner but, unlike the game button, no current broadcast.
    if (ZTDisplayStream::ownerUser)
        if (ZTDisplayStream* area = ZTDisplayStream::main())
            area->onJoinClick();
}

void ZTGameRoundsUI::onMoreClick()
{
    if (ZTUser* owner = ZTDisplayStream::ownerUser)
        open(QStringLiteral("PopUpRoomActions"), {{QStringLiteral("user"), obj(owner)}});
}

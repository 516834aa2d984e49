/*
 * Maintains the grid of public broadcasts as a list of slots, each holding one broadcast or
 * nothing. A reload rebuilds the list, filtered and sorted by rating, when it is forced, empty or
 * old enough; between rebuilds, start and end notices from the registry fill or empty single
 * slots. The time of the last reload is static, so it outlives a grid object and is shared by all
 * of them.
 */
#include "layout/display/ztdisplayselectcam.h"

#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/staticreset.h"
#include "layout/display/broadcasts.h"
#include "platform/clock/clock.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"

#include <QJSEngine>
#include <algorithm>
#include <cmath>

qint64 ZTDisplaySelectCam::lastRealodTime = 0;

namespace {
constexpr int kLockInvites = 1;
constexpr int kLockFriends = 2;

// The runtime clock as the grid stores it: 0 is kept for "rebuild at the next reload".
qint64 now() { return qMax<qint64>(1, Clock::elapsed()); }
} // namespace

CamSlot::CamSlot(Broadcast* b, QObject* parent)
    : QObject(parent)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    setBroadcast(b);
}

void CamSlot::setBroadcast(Broadcast* b)
{
    if (m_broadcast == b)
        return;
    // Without this, the end of a former broadcast would still signal a change on a slot that has
    // since been given another.
    QObject::disconnect(m_gone);
    m_broadcast = b;
    // A record the registry let go of leaves its place empty.
    if (b)
        m_gone = connect(b, &QObject::destroyed, this, &CamSlot::broadcastChanged);
    emit broadcastChanged();
}

ZTDisplaySelectCam::ZTDisplaySelectCam(QObject* parent)
    : QObject(parent)
{
    Broadcasts* r = Broadcasts::instance();
    connect(r, &Broadcasts::started, this, &ZTDisplaySelectCam::addCam);
    connect(r, &Broadcasts::ended, this, &ZTDisplaySelectCam::removeCam);
    // While "loading" is set, addCam drops start notices; the reload that follows takes its
    // broadcasts from the registry.
    connect(r, &Broadcasts::loading, this, [this] { setCurrentState(QStringLiteral("loading")); });
    connect(r, &Broadcasts::reloaded, this, [this] { reload(); });
    connect(r, &Broadcasts::reloadRequested, this, &ZTDisplaySelectCam::reload);
}

ZTDisplaySelectCam::~ZTDisplaySelectCam() = default;

void ZTDisplaySelectCam::setCurrentState(const QString& s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit changed();
}

QList<Broadcast*> ZTDisplaySelectCam::items() const
{
    QList<Broadcast*> out;
    // Emptied slots appear as null entries, so positions match the tiles and callers must expect
    // nulls.
    for (CamSlot* c : m_cams.list())
        out.append(c->broadcast());
    return out;
}

void ZTDisplaySelectCam::clear()
{
    ++m_clears;
    m_cams.clear();
}

bool ZTDisplaySelectCam::hidePrivateAndComplainedCam(const Broadcast* b)
{
    if (!b || !b->user())
        return true;
    AppContext* app = AppContext::get();
    ZTUserMe* me = app ? app->me : nullptr;
    const QString owner = b->user()->id();
    if (me) {
        // Admins and moderators return before the complaint and lock tests, so they see broadcasts
        // hidden from others.
        if (me->admin() || (!me->id().isEmpty() && ServerState::instance()->isModerator(me->id())))
            return false;
        // The owner sees his own broadcast, whatever his room's lock.
        if (!me->id().isEmpty() && owner == me->id())
            return false;
    }
    // Complaints are tested before the lock, so an invitation or friendship does not bring a
    // complained-about owner back.
    if (Broadcasts::complainedUsers().value(owner))
        return true;
    const bool invited = me && me->invites().value(owner).toBool();
    const bool friendOf = me && me->friends_uids().value(owner).toBool();
    const int lock = b->user()->lock();
    // Lock 1 admits invited users only, lock 2 friends as well: a friend without an invitation is
    // refused at 1 and admitted at 2. With no own user both flags are false, so either lock hides
    // the broadcast.
    if (lock == kLockInvites && !invited)
        return true;
    if (lock == kLockFriends && !friendOf && !invited)
        return true;
    return false;
}

void ZTDisplaySelectCam::reload(bool force)
{
    ++m_reloads;
    const qint64 t = now();
    // Any one of the four reasons is enough. A reload within the period on a filled grid keeps the
    // slots, their order and their gaps.
    const bool due = force || lastRealodTime == 0 || m_cams.isEmpty() || t - lastRealodTime > RELOAD_PERIOD_MS;
    if (due) {
        ++m_rebuilds;
        QList<Broadcast*> shown;
        for (Broadcast* b : Broadcasts::getPublicBroadcasts()) {
            if (hidePrivateAndComplainedCam(b))
                continue;
            shown.append(b);
        }
        // A stable sort keeps broadcasts of equal rating in registry order, so ties don't shuffle
        // between rebuilds.
        std::stable_sort(shown.begin(), shown.end(),
                         [](const Broadcast* a, const Broadcast* b) { return a->rating() > b->rating(); });
        QList<CamSlot*> places;
        for (Broadcast* b : std::as_const(shown))
            places.append(new CamSlot(b));
        m_cams.assign(places);
    }
    // Set even when nothing was rebuilt, so the period runs from the latest reload, not from the
    // latest rebuild.
    lastRealodTime = t;
    setCurrentState(QStringLiteral("normal"));
}

void ZTDisplaySelectCam::addCam(Broadcast* b)
{
    if (!b || m_state == QLatin1String("loading") || hidePrivateAndComplainedCam(b))
        return;
    // The registry hands a record over again with every start notice: one tile each.
    for (CamSlot* c : m_cams.list())
        if (c->broadcast() == b)
            return;
    // Gaps left by removeCam are filled before the list grows. If the second of three slots is
    // empty, the new broadcast appears there and the other tiles stay put; rating order returns
    // with the next rebuild.
    for (CamSlot* c : m_cams.list()) {
        if (!c->broadcast()) {
            c->setBroadcast(b);
            return;
        }
    }
    m_cams.append(new CamSlot(b));
}

void ZTDisplaySelectCam::tileShown(CamSlot* slot)
{
    if (slot && slot->broadcast())
        slot->broadcast()->updatePreview();
}

void ZTDisplaySelectCam::removeCam(Broadcast* b)
{
    if (!b)
        return;
    for (CamSlot* c : m_cams.list()) {
        if (c->broadcast() == b) {
            // The slot is emptied, not removed, so the tiles after it don't move up under the
            // pointer.
            c->setBroadcast(nullptr);
            return;
        }
    }
}

QString ZTDisplaySelectCam::getItemFactory(QObject* item) const
{
    auto* slot = qobject_cast<CamSlot*>(item);
    return slot && slot->broadcast() ? QStringLiteral("camera") : QStringLiteral("empty");
}

void ZTDisplaySelectCam::setActualSize(double width, double)
{
    const double w = qMax(0.0, width);
    // Rounds to the nearest whole number of tiles: a width of 2.6 tiles gives three columns, and a
    // very narrow view still gets one.
    const int n = qMax(1, int(std::lround(w / TILE_WIDTH)));
    // The edge and the n - 1 gaps come off before the rest is shared out; qMax stops a narrow view
    // from giving a negative width. Rows follow at 4:3, so a 200 pixel column is 150 high.
    const int column = qMax(0, int(std::lround((w - EDGE - (n - 1) * HORIZONTAL_GAP) / n)));
    const int row = int(std::lround(column * 0.75));
    if (n == m_columns && column == m_columnWidth && row == m_rowHeight)
        return;
    m_columns = n;
    m_columnWidth = column;
    m_rowHeight = row;
    emit sizeChanged();
}

void ZTDisplaySelectCam::addedToStage()
{
    // In any other state the grid is left as it is, so returning to the display does not end
    // "loading" early.
    if (m_state == QLatin1String("normal"))
        reload();
}

// Restarts the period, so a grid shown again soon keeps its tiles, while a longer absence leads to
// a rebuild in addedToStage.
void ZTDisplaySelectCam::removedFromStage() { lastRealodTime = now(); }

namespace {
// Zero makes the next reload rebuild, whatever the clock says.
void resetGrid() { ZTDisplaySelectCam::lastRealodTime = 0; }
} // namespace
ZT_STATIC_RESET(resetGrid)

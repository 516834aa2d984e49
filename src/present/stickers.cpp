/*
 * Turns a map of placed presents into stickers over the video and carries a drag from press to
 * drop. A write of the map drops the old stickers, builds new ones and places them from percent
 * coordinates; a change of the area only places the existing ones again. The press stores the grab
 * offset, the moves use it, and the release computes the percent place, sends it for an entitled
 * user and, without a move, may open a popup. `m_dragged` links these steps and has to survive a
 * rebuild in between.
 */
#include "present/stickers.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "layout/display/ztdisplaystream.h"
#include "platform/clock/clock.h"
#include "present/presentpopups.h"
#include "ui/pointerservice.h"
#include "ui/overlaysticker.h"
#include "user/ztuserme.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

QString myId()
{
    AppContext* app = AppContext::get();
    return app && app->me ? app->me->id() : QString();
}

bool isMe(const ZTUser* user)
{
    // An empty own id matches nobody; otherwise a user with an empty id would pass as me while the
    // app or its user is absent.
    const QString me = myId();
    return user && !me.isEmpty() && user->id() == me;
}

} // namespace

// --- one sticker ----------------------------------------------------------------------------

Sticker::Sticker(MyPresentModel* present, QObject* parent)
    : QObject(parent)
    , m_present(present)
{
    // The sticker takes the record over: deleting the sticker deletes the record too.
    present->setParent(this);
    if (ZTPresentSlot* slot = present->slot())
        connect(slot, &ZTPresentSlot::iconChanged, this, &Sticker::imageChanged);
}

QImage Sticker::image() const
{
    ZTPresentSlot* slot = m_present->slot();
    return slot ? slot->icon() : QImage();
}

QSizeF Sticker::size() const
{
    const QImage picture = image();
    return QSizeF(picture.width() * SCALE, picture.height() * SCALE);
}

// --- the layer ------------------------------------------------------------------------------

Stickers::Stickers(QObject* parent)
    : QObject(parent)
{
    connect(this, &Stickers::areaChanged, this, [this] {
        for (Sticker* s : m_items.list())
            place(s);
    });
}

Stickers::~Stickers()
{
    detach();
    clear();
}

void Stickers::clear()
{
    // The list is emptied before the stickers are deleted, and deletion waits for the event loop,
    // as a handler further up the stack may still use one. The dragged one is spared:
    // pointerReleased reads its place and then deletes it.
    const QList<Sticker*> old = m_items.list();
    m_items.clear();
    for (Sticker* s : old)
        if (s != m_dragged)
            s->deleteLater();
}

void Stickers::setStickers(const QVariantMap& map)
{
    m_map = map;
    clear();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        MyPresentModel* present = MyPresentModel::createFromFMS(it.value());
        present->setId(it.key()); // the key wins over the record's "id"
        addPresent(present);
    }
    emit stickersChanged();
}

void Stickers::addPresent(MyPresentModel* present)
{
    if (!present)
        return;
    auto* s = new Sticker(present, this);
    place(s);
    m_items.append(s);
}

// Percent to pixels: x = 50 in an area 640 wide gives left = 320.
void Stickers::place(Sticker* s)
{
    const MyPresentModel* p = s->present();
    // Not placed (not-a-number) stands at the corner; the server sends only placed ones.
    s->setLeft(p->placed() ? p->x() * area().width() / 100 : 0);
    s->setTop(std::isnan(p->y()) ? 0 : p->y() * area().height() / 100);
}

void Stickers::setShownUser(ZTUser* user)
{
    // Without a user the shortcut also needs an empty map: `m_user` turns null by itself when the
    // user is destroyed, and the stickers left over must still be cleared.
    if (m_user == user && (user || m_map.isEmpty()))
        return;
    disconnect(m_userWatch);
    m_user = user;
    if (user)
        m_userWatch = connect(user, &ZTUser::appendPresentsChanged, this, [this] {
            if (m_user)
                setStickers(m_user->appendPresents());
        });
    setStickers(user ? user->appendPresents() : QVariantMap());
}

ZTUser* Stickers::displayedUser()
{
    if (Broadcast* b = ZTDisplayStream::currentBroadcast)
        return b->user();
    return ZTDisplayStream::ownerUser;
}

void Stickers::attach(QQuickItem* item)
{
    m_pointer.attach(
        item, this,
        {.moved = [this](QPointF pos) { pointerMoved(pos); }, .released = [this] { pointerReleased(); }, .left = nullptr});
    if (!item)
        return;
    auto follow = [this] {
        if (QQuickItem* shown = m_pointer.item())
            setArea(QSizeF(shown->width(), shown->height()));
    };
    // Called once by hand, because an item that already has its size emits no change for it.
    follow();
    m_pointer.keep(connect(item, &QQuickItem::widthChanged, this, follow));
    m_pointer.keep(connect(item, &QQuickItem::heightChanged, this, follow));
}

void Stickers::detach() { m_pointer.detach(); }

void Stickers::highlight(QPointF pos)
{
    Sticker* found = nullptr;
    for (Sticker* s : m_items.list()) {
        const QImage picture = s->image();
        if (picture.isNull())
            continue;
        // Back from layer pixels to picture pixels: 30 right of the sticker's edge is picture
        // column 40.
        const double mx = (pos.x() - s->left()) / Sticker::SCALE;
        const double my = (pos.y() - s->top()) / Sticker::SCALE;
        if (OverlaySticker::opaqueAt(picture, mx, my) && (!found || s->depth() > found->depth()))
            found = s;
    }
    for (Sticker* s : m_items.list())
        s->setOver(s == found);
}

void Stickers::press(QObject* object, double x, double y)
{
    auto* s = qobject_cast<Sticker*>(object);
    if (!s || !m_items.list().contains(s))
        return;
    m_dragged = s;
    s->setIsMoved(false);
    // The running clock puts a later press above an earlier one, and LIFT puts both above stickers
    // at the default depth 0.
    s->setDepth(LIFT + double(Clock::elapsed()));
    // The press comes in the drawn sticker's pixels: the picture's times the scale.
    s->setDeltaX(x);
    s->setDeltaY(y);
}

void Stickers::pointerMoved(QPointF pos)
{
    if (Sticker* s = m_dragged) {
        if (m_items.list().contains(s)) {
            s->setIsMoved(true);
            s->setLeft(pos.x() - s->deltaX());
            s->setTop(pos.y() - s->deltaY());
        }
    }
    highlight(pos);
}

void Stickers::pointerReleased()
{
    if (!m_dragged)
        return;
    Sticker* s = m_dragged;
    // Cleared before the call and the popup: a rebuild from here on deletes this sticker in
    // clear(), while one that was removed during the drag is deleted at the end of this method.
    m_dragged = nullptr;
    const bool removed = !m_items.list().contains(s);
    const QSizeF size = s->size();
    const QPointF place = dropPlace(s->left(), s->top(), size.width(), size.height(), area().width(), area().height());

    Broadcast* broadcast = ZTDisplayStream::currentBroadcast;
    ZTUser* owner = ZTDisplayStream::ownerUser;
    const bool entitled = broadcast ? isMe(broadcast->user()) : isMe(owner);
    AppContext* app = AppContext::get();
    if (entitled && app)
        app->call(
            QStringLiteral("appendPresent"),
            [](const QVariant& reply) {
            if (reply.toInt() == 1)
                SharedPopups::system(QStringLiteral("this_present_is_not_for_you"));
            },
            {s->present()->id(), place.x(), place.y()});

    // The click follows the release.
    if (!s->isMoved() && broadcast)
        openFor(s);
    if (removed)
        s->deleteLater();
}

void Stickers::openFor(Sticker* s)
{
    Broadcast* broadcast = ZTDisplayStream::currentBroadcast;
    const QString className = broadcast && isMe(broadcast->user()) ? QStringLiteral("PopUpPresentEdit")
                                                                   : QStringLiteral("PopUpPresentInfo");
    // The popup gets a record of its own: a rebuild drops the sticker's.
    MyPresentModel* copy = MyPresentModel::createFromFMS(m_map.value(s->present()->id(), QVariantMap{}));
    copy->setId(s->present()->id());
    // Without a hook or a popup nobody took the copy, so it is deleted here.
    if (!PresentHooks::get().openPopup
        || !PresentHooks::get().openPopup(className, {{"present", QVariant::fromValue<QObject*>(copy)}}))
        delete copy;
}

QPointF Stickers::dropPlace(double left, double top, double w, double h, double W, double H)
{
    // An area without a size gives the place 0, 0 instead of a division by zero.
    if (W <= 0 || H <= 0)
        return {};
    // In an area of 400 x 300, a 60 x 60 sticker dropped at left 380, top -10 gives 95 and 0; the
    // upper bound 100 - 15 = 85 then pulls the first to 85, flush with the right edge.
    double px = std::max(0.0, 100 * left / W);
    double py = std::max(0.0, 100 * top / H);
    px = std::min(100 - 100 * w / W, px);
    py = std::min(100 - 100 * h / H, py);
    return {px, py};
}

/*
 * Keeps the set of video boxes in step with the broadcast registry and places them on the display.
 * Calls that add or take out boxes change two lists together, m_order for the logic and m_model
 * for drawing, then queue a layout. The layout puts the box of ZTDisplayStream::currentBroadcast
 * first, asks BoxLayout for rectangles by position and rebuilds the outlines. Effects run beside
 * this on the frame clock, which is connected only while there are effects to step.
 */
#include "layout/display/ztdisplayboxes.h"

#include "core/appcontext.h"
#include "core/staticreset.h"
#include "layout/display/boxlayout.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/ztdisplayinteraction.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztpublisher.h"
#include "platform/clock/clock.h"
#include "platform/clock/frameclock.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/functionutils.h"

#include <QJSEngine>

namespace {
// A function-local static is built on first use, so a kind can be registered during static
// initialization, whatever the order of the source files.
QHash<QString, ZTDisplayBoxes::Factory>& kinds()
{
    static QHash<QString, ZTDisplayBoxes::Factory> k;
    return k;
}

QString myId()
{
    AppContext* app = AppContext::get();
    return app && app->me ? app->me->id() : QString();
}

bool ownedBy(const DisplayBox* box, const QString& uid)
{
    // An empty uid matches nobody, so with no own user isMe is false even if a broadcast owner has
    // an empty id.
    return !uid.isEmpty() && box->broadcast() && box->broadcast()->user() && box->broadcast()->user()->id() == uid;
}

bool isHtmlShown()
{
    AppContext* app = AppContext::get();
    return app && app->object() && app->object()->property("isShowedHTMLBox").toBool();
}
} // namespace

ZTDisplayBoxes::ZTDisplayBoxes(QObject* parent)
    : QObject(parent)
    , m_interaction(new ZTDisplayInteraction(this))
{}

// The list is copied and emptied before the boxes go, so anything that asks this container during
// remove() finds no box that is half gone. Boxes are deleted at once here, not with deleteLater as
// in takeOut.
ZTDisplayBoxes::~ZTDisplayBoxes()
{
    QObject::disconnect(m_effectTicks);
    const QList<DisplayBox*> all = m_order;
    m_order.clear();
    for (DisplayBox* b : all) {
        b->remove();
        delete b;
    }
}

void ZTDisplayBoxes::registerKind(const QString& type, Factory factory) { kinds().insert(type, std::move(factory)); }

DisplayBox* ZTDisplayBoxes::makeBox(const QString& type)
{
    // An unknown type yields an empty function, and a factory may also return null; both end in
    // the live box, so the result is never null.
    const Factory f = kinds().value(type);
    DisplayBox* box = f ? f() : nullptr;
    return box ? box : new DisplayBoxLive;
}

void ZTDisplayBoxes::resetKinds() { kinds().clear(); }

QHash<QString, DisplayBox*> ZTDisplayBoxes::hash() const
{
    // Boxes whose broadcast has gone have no id and are left out, so the hash can be smaller than
    // m_order.
    QHash<QString, DisplayBox*> h;
    for (DisplayBox* b : m_order)
        if (b->broadcast())
            h.insert(b->broadcast()->id(), b);
    return h;
}

DisplayBox* ZTDisplayBoxes::getBoxByBroadcastId(const QString& id) const
{
    for (DisplayBox* b : m_order)
        if (b->broadcast() && b->broadcast()->id() == id)
            return b;
    return nullptr;
}

DisplayBox* ZTDisplayBoxes::getBoxByUid(const QString& uid) const
{
    for (DisplayBox* b : m_order)
        if (ownedBy(b, uid))
            return b;
    return nullptr;
}

bool ZTDisplayBoxes::isMe() const
{
    const QString me = myId();
    for (DisplayBox* b : m_order)
        if (ownedBy(b, me))
            return true;
    return false;
}

void ZTDisplayBoxes::queueLayout() { FunctionUtils::callLater(this, &ZTDisplayBoxes::updateVideoBoxes); }

void ZTDisplayBoxes::queueQuality()
{
    // Asked at the moment of the change: removeBoxByBroadcastId calls this after takeOut, so
    // removing the own user's last box queues nothing.
    if (isMe())
        FunctionUtils::callLater(&ZTPublisher::updateQuality);
}

void ZTDisplayBoxes::addBox(Broadcast* b)
{
    if (!b || getBoxByBroadcastId(b->id()) || m_order.size() >= MAX_BOXES)
        return;
    DisplayBox* box = makeBox(b->type());
    box->setParent(this);
    // Invokable methods return boxes to QML, and without this mark the JavaScript engine could
    // claim a parentless one and collect it.
    QJSEngine::setObjectOwnership(box, QJSEngine::CppOwnership);
    box->setBroadcast(b);
    box->setContainer(this);
    m_order.append(box);
    m_model.insert(0, box); // the newest is drawn lowest
    emit boxesChanged();
    queueLayout();
    queueQuality();
}

void ZTDisplayBoxes::takeOut(DisplayBox* box)
{
    // Both lists drop the box before remove() runs, so lookups no longer find it. deleteLater
    // keeps the object valid for callers still on the stack.
    m_order.removeOne(box);
    m_model.removeOne(box);
    box->setOnStage(false);
    box->remove();
    box->deleteLater();
}

void ZTDisplayBoxes::removeBoxByBroadcastId(const QString& id)
{
    DisplayBox* box = getBoxByBroadcastId(id);
    if (!box)
        return;
    // The successor is picked while the box is still listed and its broadcast can be compared.
    // With boxes A, B, C and A current, removing A makes B current if B is still registered,
    // otherwise C; the layout queued below then enlarges that box.
    Broadcast* current = ZTDisplayStream::currentBroadcast;
    if (current && current == box->broadcast()) {
        // The main place goes to a box whose broadcast is still registered (a box whose record
        // left is on its way out too); with none, the current broadcast stays as it was.
        for (DisplayBox* other : std::as_const(m_order)) {
            Broadcast* ob = other != box && other->broadcast() ? Broadcasts::getBroadcast(other->broadcast()->id()) : nullptr;
            if (ob) {
                ZTDisplayStream::currentBroadcast = ob;
                break;
            }
        }
    }
    takeOut(box);
    emit boxesChanged();
    queueLayout();
    queueQuality();
    // A broadcast waiting for a place may take this one.
    if (onPlaceFreed)
        FunctionUtils::callLater(
            &onPlaceFreed,
            [this] {
            // Tested again because the callback may have been cleared between the queueing and
            // this later call.
            if (onPlaceFreed)
                onPlaceFreed();
            },
            this);
}

void ZTDisplayBoxes::update()
{
    ZTUser* owner = ZTDisplayStream::ownerUser;
    if (!owner)
        return;
    const QString room = owner->id();
    // Adding comes before removing. With four boxes of which one is stale, a new broadcast is
    // turned away by addBox here; the removal below then frees the place and queues onPlaceFreed.
    for (Broadcast* b : Broadcasts::getAllRoomBroadcasts(room)) {
        // A box of a record the registry replaced (the chat server's init refills it) shows
        // the registered one, keeping its stream.
        if (DisplayBox* box = getBoxByBroadcastId(b->id()); box && box->broadcast() != b)
            box->setBroadcast(b);
        addBox(b);
    }
    // Ids are gathered first because removal alters m_order, which must not happen while it is
    // being iterated. A box without a broadcast is noted as an empty id.
    QStringList gone;
    for (DisplayBox* box : std::as_const(m_order)) {
        Broadcast* b = box->broadcast();
        if (!b || !Broadcasts::getBroadcast(b->id()) || b->roomId() != room)
            gone.append(b ? b->id() : QString());
    }
    for (const QString& id : gone) {
        if (id.isEmpty()) {
            // A box whose record went away entirely.
            for (DisplayBox* box : m_order)
                if (!box->broadcast()) {
                    // takeOut changes the list this loop walks, so the loop has to end right after
                    // it. Each empty entry in gone takes out one such box.
                    takeOut(box);
                    emit boxesChanged();
                    queueLayout();
                    break;
                }
        } else {
            removeBoxByBroadcastId(id);
        }
    }
}

void ZTDisplayBoxes::clearBoxes()
{
    // Works on a copy, as takeOut shrinks m_order. Unlike removeBoxByBroadcastId, this leaves the
    // current broadcast alone and does not call onPlaceFreed.
    const QList<DisplayBox*> all = m_order;
    for (DisplayBox* box : all)
        takeOut(box);
    if (!all.isEmpty())
        emit boxesChanged();
    queueLayout();
}

void ZTDisplayBoxes::setSize(double width, double height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    emit sizeChanged();
    updateVideoBoxes();
}

void ZTDisplayBoxes::updateVideoBoxes()
{
    if (m_order.isEmpty())
        return;
    Broadcast* current = ZTDisplayStream::currentBroadcast;
    DisplayBox* main = current ? getBoxByBroadcastId(current->id()) : nullptr;
    if (!main)
        main = m_order.first();
    // Position decides the place: index 0 is the main box and the others follow in order of age.
    // With boxes A, B, C and C current, the order is C, A, B.
    QList<DisplayBox*> placed{main};
    for (DisplayBox* b : std::as_const(m_order))
        if (b != main)
            placed.append(b);

    const BoxLayout::Result r = BoxLayout::compute(m_width, m_height, int(placed.size()), isHtmlShown());
    for (int i = 0; i < placed.size(); ++i) {
        DisplayBox* box = placed.at(i);
        // A box beyond the computed places keeps its former rectangle and placed flag, and a
        // negative depth leaves the box's depth as it was.
        if (i < r.boxes.size()) {
            box->setRect(r.boxes.at(i).rect);
            if (r.boxes.at(i).depth >= 0)
                box->setDepth(r.boxes.at(i).depth);
            box->setPlaced(true);
        }
    }

    QVariantList borders;
    // At a width of 640 this line covers x from 639 to 640. It is left out while either side is
    // zero.
    if (m_width > 0 && m_height > 0)
        borders.append(QRectF(m_width - 1, 0, 1, m_height));
    for (DisplayBox* box : std::as_const(m_order))
        if (box->placed())
            borders.append(QRectF(box->rect()));
    m_borders = borders;
    emit bordersChanged();

    for (DisplayBox* box : placed)
        box->onEnterFrame();
    if (!r.boxes.isEmpty())
        emit laidOut();
}

void ZTDisplayBoxes::addEffect(DisplayEffect* effect)
{
    effect->setParent(this);
    QJSEngine::setObjectOwnership(effect, QJSEngine::CppOwnership);
    m_effects.append(effect);
    // One connection serves all effects; a second one would step each effect twice a frame.
    if (!m_effectTicks)
        m_effectTicks = connect(FrameClock::instance(), &FrameClock::enterFrame, this, &ZTDisplayBoxes::stepEffects);
}

void ZTDisplayBoxes::stepEffects()
{
    const qint64 now = Clock::elapsed();
    // Iterates over a copy because finished effects leave the model inside the loop.
    const QList<DisplayEffect*> all = m_effects.list();
    for (DisplayEffect* e : all) {
        // The box is looked up before step() runs, so an effect is dropped, not stepped, once its
        // box has left the container.
        const bool inContainer = e->box() && m_order.contains(e->box());
        if (!inContainer || !e->step(now))
            m_effects.removeOne(e);
    }
    if (m_effects.isEmpty()) {
        QObject::disconnect(m_effectTicks);
        // Clearing the handle lets the next addEffect connect again.
        m_effectTicks = {};
    }
}

ZT_STATIC_RESET(ZTDisplayBoxes::resetKinds)

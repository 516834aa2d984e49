#include "pet/petslayer.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "layout/display/broadcast.h"
#include "layout/display/ztdisplaystream.h"
#include "pet/petmodel.h"
#include "platform/clock/clock.h"
#include "ui/overlaysticker.h"
#include "ui/packedpictures.h"
#include "ui/pointerservice.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/strqml.h"

#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSet>
#include <QUrl>
#include <cmath>

PetHooks& PetHooks::get()
{
    static PetHooks hooks;
    return hooks;
}

void PetHooks::reset() { get() = PetHooks{}; }
ZT_STATIC_RESET(PetHooks::reset)
ZT_REGISTER_HOOK_TABLE(PetHooks, PetHooks::get(), PetHooks{})

namespace {

// The cat's random loops: at `at` (frames from 1) a drawn number above `above` sends the
// clip back to `to`.
struct Jump
{
    const char* clip;
    int at;
    int to;
    double above;
};
const Jump kJumps[] = {
    {"cat_wonders", 88, 51, 0.4},
    {"cat_hi", 125, 64, 0.3},
};

QSet<PetAvatar*>& playingAvatars()
{
    static QSet<PetAvatar*> s;
    return s;
}
TimerId g_avatarClock = 0;

// A frame of a strip without a copy: the image keeps the strip alive.
QImage frameOf(const std::shared_ptr<const QImage>& strip, QSize size, int frame)
{
    if (!strip || frame < 1 || size.isEmpty())
        return {};
    const int x = (frame - 1) * size.width();
    if (x + size.width() > strip->width() || size.height() > strip->height())
        return {};
    auto* hold = new std::shared_ptr<const QImage>(strip);
    const uchar* bits = strip->constBits() + qsizetype(x) * 4;
    return QImage(
        bits, size.width(), size.height(), strip->bytesPerLine(), strip->format(),
        [](void* held) { delete static_cast<std::shared_ptr<const QImage>*>(held); }, hold);
}

QString myId()
{
    AppContext* app = AppContext::get();
    return app && app->me ? app->me->id() : QString();
}

} // namespace

// --- the clip ---------------------------------------------------------------------------------

std::function<double()> PetAvatar::random = [] { return QRandomGenerator::global()->generateDouble(); };

PetAvatar::PetAvatar(QObject* parent)
    : QObject(parent)
{}

PetAvatar::~PetAvatar()
{
    playingAvatars().remove(this);
    if (playingAvatars().isEmpty())
        Timers::cancel(g_avatarClock);
}

void PetAvatar::setSource(const QString& clipClass)
{
    if (clipClass == m_source)
        return;
    m_source = clipClass;
    const PackedPictures::Info info = PackedPictures::info(clipClass);
    m_strip = info.isValid() ? PackedPictures::strip(clipClass) : nullptr;
    m_size = m_strip ? info.size : QSize();
    m_frames = m_strip ? info.frames : 0;
    m_frameMs = info.frameMs > 0 ? info.frameMs : 80;
    if (!clipClass.isEmpty())
        ++m_instances;
    m_nextAt = Clock::elapsed() + m_frameMs;
    showFrame(m_strip ? 1 : 0);
    updateClock();
    emit sourceChanged();
}

void PetAvatar::setPlaying(bool on)
{
    if (on == m_playing)
        return;
    m_playing = on;
    m_nextAt = Clock::elapsed() + m_frameMs;
    updateClock();
    emit playingChanged();
}

void PetAvatar::updateClock()
{
    if (m_playing && m_frames > 1) {
        playingAvatars().insert(this);
        if (!Timers::isActive(g_avatarClock))
            g_avatarClock = Timers::every(TICK_MS, &PetAvatar::tickAll);
    } else {
        playingAvatars().remove(this);
        if (playingAvatars().isEmpty())
            Timers::cancel(g_avatarClock);
    }
}

void PetAvatar::tickAll()
{
    const qint64 now = Clock::elapsed();
    const QList<PetAvatar*> avatars = playingAvatars().values();
    for (PetAvatar* a : avatars) {
        if (!playingAvatars().contains(a))
            continue;
        // A late clock skips frames, never more than one run of the clip.
        int steps = 0;
        while (now >= a->m_nextAt && steps < a->m_frames) {
            a->m_nextAt += a->m_frameMs;
            ++steps;
        }
        if (now >= a->m_nextAt)
            a->m_nextAt = now + a->m_frameMs;
        for (int i = 0; i < steps; ++i)
            a->step();
    }
}

void PetAvatar::step()
{
    if (m_frames <= 1)
        return;
    int next = m_frame + 1;
    for (const Jump& j : kJumps)
        if (m_source == QLatin1String(j.clip) && m_frame == j.at && random && random() > j.above)
            next = j.to;
    if (next > m_frames)
        next = 1;
    showFrame(next);
}

QRect PetAvatar::frameRect() const
{
    if (m_image.isNull())
        return {};
    return QRect(QPoint((m_frame - 1) * m_size.width(), 0), m_size);
}

void PetAvatar::showFrame(int frame)
{
    m_frame = frame;
    m_image = frameOf(m_strip, m_size, frame);
    emit frameChanged();
}

// --- one pet ----------------------------------------------------------------------------------

Pet::Pet(PetModel* pet, ZTUser* user, QObject* parent)
    : QObject(parent)
    , m_pet(pet)
    , m_user(user)
    , m_avatar(new PetAvatar(this))
{
    for (auto signal :
         {&PetModel::typeChanged, &PetModel::moodChanged, &PetModel::alcoholChanged, &PetModel::hangoverChanged,
          &PetModel::stateChanged, &PetModel::beatenChanged, &PetModel::illChanged, &PetModel::workTimeChanged})
        connect(pet, signal, this, &Pet::choose);
    for (auto signal : {&PetModel::titleChanged, &PetModel::moodChanged, &PetModel::sympathyChanged})
        connect(pet, signal, this, &Pet::follow);
    connect(StrQml::instance(), &StrQml::revisionChanged, this, &Pet::follow);
    connect(pet, &PetModel::xChanged, this, [this] { setLeft(m_pet->x()); });
    connect(pet, &PetModel::yChanged, this, [this] { setTop(m_pet->y()); });
    connect(pet, &PetModel::zChanged, this, [this] {
        if (!hovered())
            setDepth(m_pet->z());
    });
    setLeft(pet->x());
    setTop(pet->y());
    setDepth(pet->z());
    choose();
    follow();
}

void Pet::choose()
{
    if (!m_pet)
        return;
    // Over the video every meter and the work count: the flag is set.
    m_avatar->setSource(PetModel::getClip(m_pet->type(), m_pet->mood(), m_pet->alcohol(), m_pet->hangover(), true,
                                          m_pet->state(), m_pet->beaten(), m_pet->ill(), m_pet->workTime()));
}

void Pet::follow()
{
    if (!m_pet)
        return;
    setLabel(m_pet->title());
    setRelationLabel(getRelationText(m_pet));
}

bool Pet::opaqueAt(QPointF pos) const
{
    if (!m_pet || !m_pet->isAppend())
        return false;
    const QPointF at = pictureAt();
    return OverlaySticker::opaqueAt(m_avatar->image(), pos.x() - at.x(), pos.y() - at.y());
}

QString Pet::getRelationText(const PetModel* pet)
{
    if (!pet)
        return {};
    const QVariantMap sympathy = pet->sympathy();
    auto named = [](const QString& key, const QString& userId) -> QString {
        if (!PoolUsers::contains(userId))
            return {};
        return Str::getBase(key, {PoolUsers::getUserById(userId)->nick()});
    };
    if (pet->mood() > 0.65) {
        QString best;
        double most = 0;
        for (auto it = sympathy.constBegin(); it != sympathy.constEnd(); ++it) {
            const double v = it.value().toDouble();
            if (v > most) {
                most = v;
                best = it.key();
            }
        }
        return most > 4 ? named(QStringLiteral("pet_loves"), best) : QString();
    }
    if (pet->mood() < 0.35) {
        QString worst;
        double least = 0;
        for (auto it = sympathy.constBegin(); it != sympathy.constEnd(); ++it) {
            const double v = it.value().toDouble();
            if (v < least) {
                least = v;
                worst = it.key();
            }
        }
        return least < -4 ? named(QStringLiteral("pet_hates"), worst) : QString();
    }
    return {};
}

// --- the layer --------------------------------------------------------------------------------

PetsOverVideo::PetsOverVideo(QObject* parent)
    : PetsLayer(parent)
{
    connect(this, &PetsLayer::userChanged, this, &PetsOverVideo::rebuild);
    connect(this, &PetsLayer::petsChanged, this, &PetsOverVideo::rebuild);
}

PetsOverVideo::~PetsOverVideo()
{
    detach();
    m_items.clear();
}

QUrl PetsOverVideo::view() const { return QUrl(QStringLiteral("qrc:/ZT/Pet/PetsLayerView.qml")); }

void PetsOverVideo::rebuild()
{
    m_dragged = nullptr;
    m_hovered = nullptr;
    m_items.clear();
    auto* owner = qobject_cast<ZTUser*>(user());
    if (!owner || pets().isEmpty())
        return;
    for (const QVariant& v : pets()) {
        // A pet not placed in the room (isAppend false) has its view, hidden (Pet::shown).
        if (auto* record = qobject_cast<PetModel*>(v.value<QObject*>()))
            m_items.append(new Pet(record, owner, this));
    }
}

void PetsOverVideo::attach(QQuickItem* item)
{
    m_pointer.attach(item, this,
                     {.moved = [this](QPointF pos) { pointerMoved(pos); },
                      .released = [this] { pointerReleased(); },
                      .left = [this] { pointerLeft(); }});
}

void PetsOverVideo::detach() { m_pointer.detach(); }

void PetsOverVideo::lift(Pet* pet)
{
    m_lifts += 1;
    pet->setDepth(LIFT + m_lifts);
}

void PetsOverVideo::hover(Pet* pet)
{
    if (pet == m_hovered)
        return;
    if (Pet* old = m_hovered) {
        old->setHovered(false);
        if (old != m_dragged && old->pet())
            old->setDepth(old->pet()->z());
    }
    m_hovered = pet;
    if (pet) {
        pet->setHovered(true);
        lift(pet);
    }
}

void PetsOverVideo::press(QObject* object, double x, double y)
{
    auto* pet = qobject_cast<Pet*>(object);
    if (!pet || !m_items.list().contains(pet))
        return;
    m_dragged = pet;
    pet->setMoved(false);
    pet->grabX = x;
    pet->grabY = y;
    lift(pet);
}

void PetsOverVideo::pointerMoved(QPointF pos)
{
    if (Pet* pet = m_dragged) {
        pet->setMoved(true);
        pet->setLeft(pos.x() - pet->grabX);
        pet->setTop(pos.y() - pet->grabY);
        // The drag shows at once, not at the next frame.
        if (QQuickItem* item = m_pointer.item(); item && item->window())
            item->window()->update();
        return;
    }
    Pet* found = nullptr;
    for (Pet* p : m_items.list())
        if (p->opaqueAt(pos) && (!found || p->depth() > found->depth()))
            found = p;
    hover(found);
}

void PetsOverVideo::pointerReleased()
{
    Pet* pet = m_dragged;
    if (!pet)
        return;
    m_dragged = nullptr;
    if (!pet->moved()) {
        if (PetHooks::get().showPet && pet->pet())
            PetHooks::get().showPet(pet->pet());
        return;
    }
    pet->setMoved(false);
    if (pet != m_hovered && pet->pet())
        pet->setDepth(pet->pet()->z());
    Broadcast* broadcast = ZTDisplayStream::currentBroadcast;
    const QString me = myId();
    AppContext* app = AppContext::get();
    if (!app || !broadcast || !broadcast->user() || me.isEmpty() || broadcast->user()->id() != me || !pet->pet())
        return;
    app->call(
        QStringLiteral("petSetPosition"),
        [](const QVariant& reply) {
        if (reply.toInt() == 1)
            SharedPopups::system(QStringLiteral("this_pet_is_not_for_you"));
        },
        {pet->pet()->id(), pet->left(), pet->top()});
}

void PetsOverVideo::pointerLeft() { hover(nullptr); }

/*
 * Plays packed picture clips and draws the pets standing on their pillows over the room's video. A
 * change in a pet's record makes its view choose a clip name again; the avatar looks up shared
 * frames for that name, and one clock steps every playing avatar. Each new frame is announced by a
 * signal, which under the software renderer makes one painter item rebuild its sorted list of
 * draws and hand it to one scene graph node. Pointer events run beside this: hovering and pressing
 * only change depths and positions, and a release either opens the menu or, for the broadcasting
 * owner, sends the new place. Frame numbers count from 1 and 0 means no clip, so tables by frame
 * are read at frame minus 1.
 */
#include "pet/petslayer.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "layout/display/broadcast.h"
#include "layout/display/ztdisplaystream.h"
#include "pet/petblit.h"
#include "pet/petmodel.h"
#include "platform/clock/clock.h"
#include "ui/overlaysticker.h"
#include "ui/packedpictures.h"
#include "ui/directdraw.h"
#include "ui/windowpainternode.h"
#include "ui/pointerservice.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/strqml.h"

#include <QHash>
#include <QPainter>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <mutex>

PetHooks& PetHooks::get()
{
    static PetHooks hooks;
    return hooks;
}

// Puts a default table in place of the whole current one, so showPet is empty afterwards;
// pointerReleased tests it before calling.
void PetHooks::reset() { get() = PetHooks{}; }
ZT_STATIC_RESET(PetHooks::reset)
ZT_REGISTER_HOOK_TABLE(PetHooks, PetHooks::get(), PetHooks{})

// A clip's frames stacked top to bottom, each frame one block of memory: a frame change reads
// its rows in order rather than a short piece of every row of the packed strip, which is what
// a pet's blit spends most of its time waiting for. With each frame's bounds of its pixels that
// are not fully transparent (a frame with none keeps its whole rectangle). Made once per clip
// while some avatar holds it; the packed strip is let go.
struct PetClipFrames
{
    // Row y of frame f (from 0) lies at row f * height + y, so with frames 50 rows high, row 7 of
    // the third frame is row 107.
    QImage column;
    QList<QRect> bounds; // frame pixels
    std::vector<PetRowSpan> spans; // a span per row of the column

    // Each frame composed over the pillow, made the first time it is drawn (see
    // PetAvatar::composedOver); the pillow's frames and place are those of the first asked.
    struct Composed
    {
        QImage picture; // cut to the two pictures' bounds of pixels not fully transparent
        QPoint at; // from the frame's top left
        std::vector<PetRowSpan> spans;
    };
    // The clip is shared as const between avatars, yet composedOver fills this cache on demand;
    // the fields are therefore mutable and are read and written only under this lock.
    mutable std::mutex composing;
    // Null until the first composition. Afterwards it keeps the pillow's clip alive, so comparing
    // pointers with it cannot match a later clip made at the same address.
    mutable std::shared_ptr<const PetClipFrames> composedUnder;
    mutable int composedUnderFrame = 0;
    mutable QPoint composedUnderAt;
    mutable std::vector<std::shared_ptr<const Composed>> composed; // by frame, from 0
};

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
// Draws are uniform in [0, 1), so cat_wonders goes from frame 88 back to 51 in about 60% of its
// passes and on to 89 in the rest; cat_hi goes from 125 back to 64 in about 70%.
const Jump kJumps[] = {
    {"cat_wonders", 88, 51, 0.4},
    {"cat_hi", 125, 64, 0.3},
};

// Holds raw pointers to the avatars that play a clip of more than one frame. The shared clock is
// to run only while this set has members, which is why each removal is followed by a check for
// emptiness.
QSet<PetAvatar*>& playingAvatars()
{
    static QSet<PetAvatar*> s;
    return s;
}
TimerId g_avatarClock = 0;

std::shared_ptr<const PetClipFrames> framesOf(const QString& name, const PackedPictures::Info& info)
{
    // Weak references let a clip go once no avatar or frame image holds it. An expired entry fails
    // to lock, and the clip is built again and put in its place; a failed build is not remembered,
    // so the next request tries again.
    static QHash<QString, std::weak_ptr<const PetClipFrames>> made;
    if (auto held = made.value(name).lock())
        return held;
    const std::shared_ptr<const QImage> strip = info.isValid() ? PackedPictures::strip(name) : nullptr;
    const QSize size = info.size;
    if (!strip || size.isEmpty())
        return nullptr;
    // One known 32-bit format allows the rows to be read as QRgb below, and it is the format that
    // drawDirectly requires of every picture.
    const QImage packed = strip->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only whole frames that the strip really holds are cut: 10 announced frames of 64 pixels in a
    // strip 600 wide give 9. This keeps the row copies inside the strip.
    const int frames = qMin(info.frames, packed.width() / size.width());
    if (frames < 1 || packed.height() < size.height())
        return nullptr;
    auto clip = std::make_shared<PetClipFrames>();
    clip->column = QImage(size.width(), size.height() * frames, QImage::Format_ARGB32_Premultiplied);
    for (int f = 0; f < frames; ++f) {
        // The bounds start inside out, so the first visible pixel sets all four sides. If right is
        // still -1 after the scan, the frame had no visible pixel and the whole rectangle is
        // stored, so the list keeps one entry per frame.
        int left = size.width(), right = -1, top = size.height(), bottom = -1;
        for (int y = 0; y < size.height(); ++y) {
            const auto* from = reinterpret_cast<const QRgb*>(packed.constScanLine(y)) + f * size.width();
            auto* to = reinterpret_cast<QRgb*>(clip->column.scanLine(f * size.height() + y));
            std::copy(from, from + size.width(), to);
            for (int x = 0; x < size.width(); ++x) {
                if (qAlpha(from[x]) == 0)
                    continue;
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
        clip->bounds.append(right < 0 ? QRect(QPoint(0, 0), size) : QRect(QPoint(left, top), QPoint(right, bottom)));
    }
    clip->spans = petRowSpans(clip->column);
    made.insert(name, clip);
    return clip;
}

// A frame (from 1) without a copy: the image keeps the clip's frames alive.
QImage frameOf(const std::shared_ptr<const PetClipFrames>& clip, QSize size, int frame)
{
    // Frame 0 or a frame past the built ones gives a null image. The accessors of PetAvatar test
    // for that null image before they index the tables by frame.
    if (!clip || frame < 1 || frame > clip->bounds.size())
        return {};
    const QImage& column = clip->column;
    // A counted reference on the heap travels with the image and is deleted by its cleanup
    // function when the last copy of the image goes. A frame handed out earlier thus stays
    // readable after its avatar has changed clips.
    auto* hold = new std::shared_ptr<const PetClipFrames>(clip);
    // The product is widened before it is multiplied, so a tall column does not overflow an int.
    // Frame 3 with 50 rows of 256 bytes starts at byte 2 * 50 * 256 = 25600.
    const uchar* bits = column.constBits() + qsizetype(frame - 1) * size.height() * column.bytesPerLine();
    return QImage(
        bits, size.width(), size.height(), column.bytesPerLine(), column.format(),
        [](void* held) { delete static_cast<std::shared_ptr<const PetClipFrames>*>(held); }, hold);
}

// The picture of a composed frame without a copy: the image keeps it (and its spans) alive.
QImage pictureOf(const std::shared_ptr<const PetClipFrames::Composed>& made)
{
    const QImage& picture = made->picture;
    auto* hold = new std::shared_ptr<const PetClipFrames::Composed>(made);
    return QImage(
        picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(), picture.format(),
        [](void* held) { delete static_cast<std::shared_ptr<const PetClipFrames::Composed>*>(held); }, hold);
}

QString myId()
{
    // An empty id means nobody is signed in here; pointerReleased takes it as not being the
    // broadcaster.
    AppContext* app = AppContext::get();
    return app && app->me ? app->me->id() : QString();
}

} // namespace

// --- the clip ---------------------------------------------------------------------------------

std::function<double()> PetAvatar::random = [] { return QRandomGenerator::global()->generateDouble(); };

PetAvatar::PetAvatar(QObject* parent)
    : QObject(parent)
{}

// The set and the clock know nothing of object lifetimes, so an avatar must leave the set before
// it dies; the last one out stops the clock.
PetAvatar::~PetAvatar()
{
    playingAvatars().remove(this);
    if (playingAvatars().isEmpty())
        Timers::cancel(g_avatarClock);
}

void PetAvatar::setSource(const QString& clipClass)
{
    // A pet asks for its clip at every change of its record; returning here lets the clip run on
    // rather than start again from frame 1.
    if (clipClass == m_source)
        return;
    m_source = clipClass;
    const PackedPictures::Info info = PackedPictures::info(clipClass);
    // The clip, its size and its frame count are set before frameOf and showFrame, which read
    // them, and sourceChanged comes last, so its listeners see the new clip complete. A name that
    // yields no clip leaves frame 0 and null images.
    m_clip = framesOf(clipClass, info);
    m_size = m_clip ? info.size : QSize();
    m_frames = m_clip ? info.frames : 0;
    // The fallback keeps the frame time above zero, which tickAll needs in order to move m_nextAt
    // forward at each step.
    m_frameMs = info.frameMs > 0 ? info.frameMs : 80;
    if (!clipClass.isEmpty())
        ++m_instances;
    m_nextAt = Clock::elapsed() + m_frameMs;
    m_still = frameOf(m_clip, m_size, 1);
    showFrame(m_clip ? 1 : 0);
    updateClock();
    emit sourceChanged();
}

void PetAvatar::setPlaying(bool on)
{
    if (on == m_playing)
        return;
    m_playing = on;
    // The next frame is due one full frame time from now, so time spent paused is not caught up as
    // skipped frames.
    m_nextAt = Clock::elapsed() + m_frameMs;
    updateClock();
    emit playingChanged();
}

void PetAvatar::updateClock()
{
    // A clip of a single frame never joins the clock, even with playing set, as it has nothing to
    // step to.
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
    // A step emits frameChanged, and its listeners may start, stop or destroy avatars. The loop
    // therefore walks a copy and checks before touching each pointer that it is still in the live
    // set.
    const QList<PetAvatar*> avatars = playingAvatars().values();
    for (PetAvatar* a : avatars) {
        if (!playingAvatars().contains(a))
            continue;
        // A late clock skips frames, never more than one run of the clip.
        int steps = 0;
        // With 80 ms frames, m_nextAt at 1000 and now at 1170, the passes at 1000, 1080 and 1160
        // give 3 steps and leave m_nextAt at 1240, so the rhythm is kept rather than restarted
        // from now.
        while (now >= a->m_nextAt && steps < a->m_frames) {
            a->m_nextAt += a->m_frameMs;
            ++steps;
        }
        // Still behind after a full run of the clip: the rest of the delay is dropped and the
        // timing starts afresh from now.
        if (now >= a->m_nextAt)
            a->m_nextAt = now + a->m_frameMs;
        // Steps are taken one by one, so a jump frame passed on the way still draws its number.
        for (int i = 0; i < steps; ++i)
            a->step();
    }
}

void PetAvatar::step()
{
    if (m_frames <= 1)
        return;
    // The jump is judged on the frame being left, before the wrap. An empty random function
    // switches the jumps off, and the clip then plays straight through to its end and back to 1.
    int next = m_frame + 1;
    for (const Jump& j : kJumps)
        if (m_source == QLatin1String(j.clip) && m_frame == j.at && random && random() > j.above)
            next = j.to;
    if (next > m_frames)
        next = 1;
    showFrame(next);
}

QImage PetAvatar::strip() const { return m_clip ? m_clip->column : QImage(); }

QRect PetAvatar::frameRect() const
{
    if (m_image.isNull())
        return {};
    return QRect(QPoint(0, (m_frame - 1) * m_size.height()), m_size);
}

QRect PetAvatar::opaqueRect() const
{
    if (m_image.isNull())
        return {};
    // The stored bounds are relative to the frame, so they are moved down to the frame's place in
    // the column: top 5 in the third frame of 50 rows becomes 105. opaqueOffset gives the same
    // corner without this shift.
    return m_clip->bounds.at(m_frame - 1).translated(0, (m_frame - 1) * m_size.height());
}

QPoint PetAvatar::opaqueOffset() const
{
    if (m_image.isNull())
        return {};
    return m_clip->bounds.at(m_frame - 1).topLeft();
}

const PetRowSpan* PetAvatar::rowSpans() const
{
    if (m_image.isNull() || m_clip->spans.empty())
        return nullptr;
    // Points at the span of the current frame's first row, with the rows below it following in
    // order. The array belongs to the clip, so the pointer is good only while the clip is held.
    return m_clip->spans.data() + qsizetype(m_frame - 1) * m_size.height();
}

PetAvatar::Composed PetAvatar::composedOver(const PetAvatar& under, QPoint offset) const
{
    // The avatar itself is refused as its own underlay; the work below needs a current frame on
    // both sides.
    if (m_image.isNull() || under.m_image.isNull() || &under == this)
        return {};
    const PetClipFrames& clip = *m_clip;
    const std::lock_guard<std::mutex> lock(clip.composing);
    // The first caller fixes the pillow's clip, frame and offset for this clip, and one empty slot
    // is made per frame. Any other combination gets a null picture, on which
    // PetsLayerPainter::draws falls back to two separate draws.
    if (!clip.composedUnder) {
        clip.composedUnder = under.m_clip;
        clip.composedUnderFrame = under.m_frame;
        clip.composedUnderAt = offset;
        clip.composed.resize(size_t(clip.bounds.size()));
    } else if (clip.composedUnder != under.m_clip || clip.composedUnderFrame != under.m_frame
               || clip.composedUnderAt != offset) {
        return {};
    }
    std::shared_ptr<const PetClipFrames::Composed>& slot = clip.composed[size_t(m_frame - 1)];
    if (!slot) {
        // The two draws blended once here, the pillow first, as the raster engine blends them.
        const QRect mine = clip.bounds.at(m_frame - 1);
        const QRect below = under.m_clip->bounds.at(under.m_frame - 1);
        // The box is in this frame's pixels and may start at negative ones. A pet part of 40x60 at
        // (10, 5) and a pillow part of 80x20 at (0, 0) with offset (-5, 50) give a box of 80x65 at
        // (-5, 5); the pillow is then drawn at (0, 45) in the new picture and the pet at (15, 0).
        const QRect box = mine | below.translated(offset);
        QImage both(box.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and both blits blend onto what is there, so it must
        // be cleared first.
        both.fill(0);
        petBlit(both, under.m_image, below, below.topLeft() + offset - box.topLeft(), both.rect(), under.rowSpans());
        petBlit(both, m_image, mine, mine.topLeft() - box.topLeft(), both.rect(), rowSpans());
        auto made = std::make_shared<PetClipFrames::Composed>();
        made->picture = both;
        made->at = box.topLeft();
        made->spans = petRowSpans(both);
        // A slot is filled once, after the picture is complete, and its content is not changed
        // again, so images that share it can be read without the lock.
        slot = std::move(made);
    }
    return {pictureOf(slot), slot->at, slot->spans.empty() ? nullptr : slot->spans.data()};
}

void PetAvatar::showFrame(int frame)
{
    // The number and the image change together before the signal, because listeners read both, and
    // the row and bounds lookups pair them.
    m_frame = frame;
    m_image = frameOf(m_clip, m_size, frame);
    emit frameChanged();
}

// --- one pet ----------------------------------------------------------------------------------

Pet::Pet(PetModel* pet, ZTUser* user, QObject* parent)
    : QObject(parent)
    , m_pet(pet)
    , m_user(user)
    , m_avatar(new PetAvatar(this))
{
    // These are the record's fields that getClip takes in choose. Several may change in one push;
    // choose then runs for each, and setSource ignores a repeated name.
    for (auto signal :
         {&PetModel::typeChanged, &PetModel::moodChanged, &PetModel::alcoholChanged, &PetModel::hangoverChanged,
          &PetModel::stateChanged, &PetModel::beatenChanged, &PetModel::illChanged, &PetModel::workTimeChanged})
        connect(pet, signal, this, &Pet::choose);
    for (auto signal : {&PetModel::titleChanged, &PetModel::moodChanged, &PetModel::sympathyChanged})
        connect(pet, signal, this, &Pet::follow);
    // The relation text is looked up in the string table, so it is made again when the strings
    // change.
    connect(StrQml::instance(), &StrQml::revisionChanged, this, &Pet::follow);
    connect(pet, &PetModel::xChanged, this, [this] { setLeft(m_pet->x()); });
    connect(pet, &PetModel::yChanged, this, [this] { setTop(m_pet->y()); });
    // A hovered pet keeps its lifted depth; hover puts the record's z back when the pointer leaves
    // it.
    connect(pet, &PetModel::zChanged, this, [this] {
        if (!hovered())
            setDepth(m_pet->z());
    });
    // The signals report later changes only, so the present values are taken over once here.
    setLeft(pet->x());
    setTop(pet->y());
    setDepth(pet->z());
    choose();
    follow();
}

PetAvatar* Pet::pillow() const
{
    auto* layer = qobject_cast<PetsOverVideo*>(parent());
    return layer ? layer->pillow() : nullptr;
}

QPointF Pet::pillowAt() const
{
    // The first frame gives the size, so the pillow does not shift while the clip plays. For a pet
    // at (100, 50) with a 60x80 picture and a 100x40 pillow, x is 100 + (60 - 100) / 2 = 80 and y
    // is 50 + 40 + 80 - 32 = 138, which leaves 32 of the pillow's 40 rows above the picture's
    // bottom edge.
    const QSize picture = m_avatar->still().size();
    const PetAvatar* cushion = pillow();
    const QSize under = cushion ? cushion->still().size() : QSize(0, 0);
    const double viewWidth = qMax(picture.width(), 1);
    return {left() + (viewWidth - under.width()) / 2, top() + LABELS_HEIGHT + picture.height() - under.height() * 0.8};
}

bool Pet::shown() const { return m_pet && m_pet->isAppend(); }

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
    if (!shown())
        return false;
    // The position is made relative to the picture, which leaves out the label band above it; a
    // hidden pet is never hit.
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
    // Moods from 0.65 down to 0.35, both included, give no text. Above, the largest sympathy wins
    // and must exceed 4: {a: 5, b: 7, c: 7} names b, since an equal value does not replace the one
    // found first in key order. A user unknown to the pool gives an empty text too.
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
    // The mirror of the case above: the search starts at 0, so only negative sympathies count, and
    // exactly -4 is not yet hate.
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
    , m_pillow(new PetAvatar(this))
{
    m_pillow->setSource(QStringLiteral("pillow"));
    connect(this, &PetsLayer::userChanged, this, &PetsOverVideo::rebuild);
    connect(this, &PetsLayer::petsChanged, this, &PetsOverVideo::rebuild);
}

PetsOverVideo::~PetsOverVideo()
{
    // The pointer callbacks capture this layer, so they go first. The pets follow while the object
    // is still a PetsOverVideo, which Pet::pillow casts its parent to.
    detach();
    m_items.clear();
}

QUrl PetsOverVideo::view() const { return QUrl(QStringLiteral("qrc:/ZT/Pet/PetsLayerView.qml")); }

void PetsOverVideo::rebuild()
{
    // The old views are about to go, so a drag or hover in progress ends here; a drag cut off this
    // way sends no position.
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
    // The counter only grows, so the pet lifted last lies above those lifted before: the first
    // gets 1001, the next 1002. A pet that is hovered and then pressed is lifted twice.
    m_lifts += 1;
    pet->setDepth(LIFT + m_lifts);
}

void PetsOverVideo::hover(Pet* pet)
{
    if (pet == m_hovered)
        return;
    if (Pet* old = m_hovered) {
        old->setHovered(false);
        // A dragged pet stays lifted when the pointer leaves it; pointerReleased then gives it its
        // z back.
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
    // The object comes from the view, so it is accepted only if it is one of the current pets.
    if (!pet || !m_items.list().contains(pet))
        return;
    m_dragged = pet;
    // The flag tells a click from a drag at the release: it is cleared here and set by the first
    // pointer move.
    pet->setMoved(false);
    pet->grabX = x;
    pet->grabY = y;
    lift(pet);
}

void PetsOverVideo::pointerMoved(QPointF pos)
{
    if (Pet* pet = m_dragged) {
        pet->setMoved(true);
        // The grabbed point stays under the pointer: a press at (20, 70) in the pet and a pointer
        // at (320, 270) in the layer put the pet at (300, 200). Hover is not worked out anew
        // during a drag.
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
    // The drag is over before the menu hook runs, so anything it sets off finds no pet being
    // dragged.
    m_dragged = nullptr;
    if (!pet->moved()) {
        if (PetHooks::get().showPet && pet->pet())
            PetHooks::get().showPet(pet->pet());
        return;
    }
    pet->setMoved(false);
    // A pet still under the pointer stays lifted; its z comes back when the hover moves off.
    if (pet != m_hovered && pet->pet())
        pet->setDepth(pet->pet()->z());
    Broadcast* broadcast = ZTDisplayStream::currentBroadcast;
    const QString me = myId();
    AppContext* app = AppContext::get();
    // Only the broadcaster, in the own broadcast, stores the place. For others the pet stays where
    // it was dropped in this view until the record's position changes or the views are rebuilt.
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

// --- the layer drawn at once ------------------------------------------------------------------

namespace {

// Draws straight into the window the software renderer paints.
class PetsNode : public WindowPainterNode<PetsLayerPainter::Draw>
{
public:
    using WindowPainterNode::WindowPainterNode;

    void render(const RenderState* state) override
    {
        QPainter* painter = windowPainter();
        if (!painter)
            return;
        const QTransform t = matrix()->toTransform();
        const QRegion* clip = state->clipRegion();
        // The direct path either draws everything or nothing, so after a refusal the painter below
        // can draw the full list without blending anything twice.
        if (drawDirectly(painter, t, clip))
            return;
        painter->save();
        painter->setOpacity(inheritedOpacity());
        // One to one at whole pixels: the plain blend, never the filtered or brush paths.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (t.type() <= QTransform::TxTranslate && clip && !clip->isEmpty()) {
            // Each picture is cut to the rectangles of the area to paint: a clip of several
            // rectangles (the boxes apart) would send every blit down the raster engine's slow,
            // clipped path.
            painter->setClipping(false);
            painter->setTransform(QTransform());
            const QPoint shift(qRound(t.dx()), qRound(t.dy()));
            for (const PetsLayerPainter::Draw& d : draws) {
                const QRect target(d.at + shift, d.source.size());
                // The source is moved by as much as the rectangle cuts off: a target at x 100 met
                // by a rectangle starting at x 120 reads the picture from 20 pixels further right.
                for (const QRect& r : clip->intersected(target))
                    painter->drawImage(r.topLeft(), d.picture,
                                       QRect(d.source.topLeft() + (r.topLeft() - target.topLeft()), r.size()));
            }
        } else {
            // The clip is in the window's coordinates: it goes before the item's transform.
            if (clip && !clip->isEmpty())
                painter->setClipRegion(*clip, Qt::ReplaceClip);
            painter->setTransform(t);
            for (const PetsLayerPainter::Draw& d : draws)
                painter->drawImage(d.at, d.picture, d.source);
        }
        painter->restore();
    }

private:
    // Whole-pixel blits straight into the window's picture, cut to the area to paint; false
    // where the painter's state asks for more than that (a scale, an opacity, its own clip).
    bool drawDirectly(QPainter* painter, const QTransform& t, const QRegion* clip)
    {
        QImage* image = directTarget(painter);
        if (!image || !painter->transform().isIdentity() || inheritedOpacity() < 1)
            return false;
        const QTransform device = painter->deviceTransform();
        if (device.type() > QTransform::TxTranslate || t.type() > QTransform::TxTranslate)
            return false;
        const bool windowClip = clip && !clip->isEmpty();
        // Without a region from the scene graph, a clip set on the painter itself could not be
        // honoured by plain blits, so the painter has to draw.
        if (!windowClip && painter->hasClipping())
            return false;
        // All pictures are checked before the first blit, so a refusal leaves the window's image
        // untouched.
        for (const PetsLayerPainter::Draw& d : draws)
            if (d.picture.format() != QImage::Format_ARGB32_Premultiplied)
                return false;
        // The clip region is in window coordinates and needs only the device shift, while the
        // draws are in item coordinates and need the item's shift as well.
        const QPoint toDevice(qRound(device.dx()), qRound(device.dy()));
        const QPoint shift = QPoint(qRound(t.dx()), qRound(t.dy())) + toDevice;
        const QRect whole = image->rect();
        for (const PetsLayerPainter::Draw& d : draws) {
            const QPoint at = d.at + shift;
            if (!windowClip) {
                petBlit(*image, d.picture, d.source, at, whole, d.spans);
                continue;
            }
            const QRect target(at, d.source.size());
            // The rectangles of a QRegion do not overlap, so half-transparent pixels are blended
            // once each.
            for (const QRect& r : *clip) {
                const QRect part = r.translated(toDevice) & target;
                if (!part.isEmpty())
                    petBlit(*image, d.picture, d.source, at, part, d.spans);
            }
        }
        return true;
    }
};

// A frame's non-transparent part at its place, `at` being the frame's top left.
void addDraw(std::vector<PetsLayerPainter::Draw>& draws, const PetAvatar* clip, QPointF at)
{
    if (!clip || clip->image().isNull())
        return;
    // The frame's place is rounded first and the whole-pixel offset added after, so the cut part
    // does not wobble against its frame as the bounds change from frame to frame.
    const QPoint offset = clip->opaqueOffset();
    draws.push_back({clip->image(), QRect(offset, clip->opaqueRect().size()), at.toPoint() + offset, clip->rowSpans()});
}

} // namespace

PetsLayerPainter::PetsLayerPainter(QQuickItem* parent)
    : QQuickItem(parent)
{}

void PetsLayerPainter::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemSceneChange) {
        // The former window must no longer decide the mode of an item that has moved to another
        // one or left its window.
        disconnect(m_sceneGraph);
        // The renderer may be known only once the window's scene graph is up.
        if (QQuickWindow* w = value.window)
            m_sceneGraph = connect(w, &QQuickWindow::sceneGraphInitialized, this, [this, w] { findRenderer(w); });
        // The new window may already be running, in which case its initialisation signal will not
        // come; a null window makes the item inactive.
        findRenderer(value.window);
    }
    QQuickItem::itemChange(change, value);
}

void PetsLayerPainter::findRenderer(QQuickWindow* w)
{
    const QSGRendererInterface* renderer = w ? w->rendererInterface() : nullptr;
    const bool software = renderer && renderer->graphicsApi() == QSGRendererInterface::Software;
    if (software == m_active)
        return;
    m_active = software;
    // Qt Quick calls updatePaintNode only for items with this flag. watch follows because the pets
    // are listened to only while the item is active.
    setFlag(ItemHasContents, software);
    watch();
    emit activeChanged();
}

void PetsLayerPainter::setLayer(PetsOverVideo* layer)
{
    if (m_layer == layer)
        return;
    if (m_layer)
        disconnect(m_layer->itemsModel(), nullptr, this, nullptr);
    m_layer = layer;
    if (layer) {
        ObjectListModelBase* items = layer->itemsModel();
        // Every change of the list leads to watch, since new pets need connections and the order
        // of the list decides between equal depths.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(items, signal, this, &PetsLayerPainter::watch);
        connect(items, &QAbstractItemModel::rowsMoved, this, &PetsLayerPainter::watch);
        connect(items, &QAbstractItemModel::modelReset, this, &PetsLayerPainter::watch);
        connect(items, &QAbstractItemModel::layoutChanged, this, &PetsLayerPainter::watch);
    }
    watch();
    emit layerChanged();
}

void PetsLayerPainter::watch()
{
    // All connections are dropped before any is made, so a pet that stayed in the list is not
    // connected twice.
    for (const QMetaObject::Connection& c : std::as_const(m_watched))
        disconnect(c);
    m_watched.clear();
    if (m_layer && active()) {
        // Whatever moves, restacks, shows or steps a pet draws the layer anew at the next frame.
        auto redraw = [this] { update(); };
        for (Pet* pet : m_layer->items().list()) {
            for (auto signal : {&Pet::leftChanged, &Pet::topChanged, &Pet::depthChanged})
                m_watched.append(connect(pet, signal, this, redraw));
            for (auto signal : {&PetAvatar::frameChanged, &PetAvatar::sourceChanged})
                m_watched.append(connect(pet->avatar(), signal, this, redraw));
            if (pet->pet())
                m_watched.append(connect(pet->pet(), &PetModel::isAppendChanged, this, redraw));
        }
        update();
    }
}

std::vector<PetsLayerPainter::Draw> PetsLayerPainter::draws() const
{
    std::vector<Draw> draws;
    if (!m_layer)
        return draws;
    // As the pet views stack: by depth, then in the list's order.
    QList<Pet*> pets = m_layer->items().list();
    // This sorts a copy, leaving the layer's list alone. Ascending depth puts the topmost pet
    // last, and the stable sort keeps list order between equals.
    std::stable_sort(pets.begin(), pets.end(), [](const Pet* a, const Pet* b) { return a->depth() < b->depth(); });
    for (const Pet* pet : std::as_const(pets)) {
        if (!pet->shown())
            continue;
        // One draw of the frame over its pillow where it can be: their overlap is blended once.
        const PetAvatar* pillow = pet->pillow();
        const QPoint at = pet->pictureAt().toPoint();
        if (pillow) {
            // The offset is taken between two rounded places. When a fractional position rounds to
            // another offset than the one the clip was first composed at, the picture is null and
            // the two draws below take over, pillow first.
            const PetAvatar::Composed both = pet->avatar()->composedOver(*pillow, pet->pillowAt().toPoint() - at);
            if (!both.picture.isNull()) {
                draws.push_back({both.picture, both.picture.rect(), at + both.at, both.spans});
                continue;
            }
        }
        addDraw(draws, pillow, pet->pillowAt());
        addDraw(draws, pet->avatar(), pet->pictureAt());
    }
    return draws;
}

QSGNode* PetsLayerPainter::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<PetsNode*>(old);
    std::vector<Draw> now = active() ? draws() : std::vector<Draw>{};
    // With nothing to draw the old node is deleted here, as the item owns it, and null tells the
    // scene graph that it is gone.
    if (now.empty()) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new PetsNode(window());
    QRect bounds;
    // The bounds cover all draws in item pixels and are computed from the same list that the node
    // receives.
    for (const Draw& d : now)
        bounds |= QRect(d.at, d.source.size());
    node->bounds = bounds;
    node->draws = std::move(now);
    // Reusing the node means the scene graph sees no new object, so it must be told that the
    // content changed or it may not repaint.
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

/*
 * Runs a slide show from both ends. The publisher keeps its state in one static record: it asks
 * for a named stream slot and, once connected, a step timer reads, scales, encodes and sends the
 * next file while a second timer resends the current slide. A viewer's box plays the stream of the
 * same name, decodes what arrives and hands it to SlideImage, which alternates two layers; the
 * owner's box takes the publisher's bitmap directly. The start popup collects the title and files,
 * then requests the broadcast and starts the publisher together.
 */
#include "broadcast-kinds/slideshow.h"

#include "broadcast-kinds/broadcastkinds.h"
#include "broadcast-kinds/kindhooks.h"
#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "layout/display/broadcast.h"
#include "layout/display/broadcasts.h"
#include "layout/display/displaycalls.h"
#include "layout/display/previewer.h"
#include "layout/display/videolink.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/ztdisplaystream.h"
#include "layout/display/ztpublisher.h"
#include "layout/display/ztvideoconnector.h"
#include "platform/picture/picturedecoder.h"
#include "utils/functionutils.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace {
// There is one show at a time, and start() stops the former one before filling this. An empty
// broadcastId means no show; stop() leaves files, currentFileIndex and isRandom as they were, and
// only reset() clears those.
struct PublisherState
{
    QList<QUrl> files;
    int currentFileIndex = 0;
    bool isRandom = false;
    QPointer<NetStreamSlot> stream;
    QString slotName;
    QString broadcastId;
    QImage currentBitmap;
    QByteArray currentJPEG;
    TimerId stepTimer = 0;
    TimerId resendTimer = 0;
};

PublisherState& st()
{
    static PublisherState s;
    return s;
}

// Null while there is no AppContext, so each caller tests the result.
ZTVideoConnector* connector()
{
    AppContext* app = AppContext::get();
    return app ? app->vconnector : nullptr;
}

// The owner's own files; pictures from others go through picture::decode.
QImage decodeOwn(const QByteArray& bytes, const QList<QByteArray>& formats)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The reader detects the format from the bytes, so a file's extension plays no part. A format
    // outside the list gives a null image before any decoding.
    if (!formats.contains(reader.format().toLower()))
        return {};
    QImage out;
    if (!reader.read(&out))
        return {};
    return out;
}
} // namespace

// --- pictures ----------------------------------------------------------------------------

QSize Slides::scaledSize(const QSize& size)
{
    if (size.width() <= MAX_SIDE && size.height() <= MAX_SIDE)
        return size;
    // The longer side decides the factor, so the proportions hold: a picture twice MAX_SIDE wide
    // and MAX_SIDE high gets 0.5, and both sides are halved. Fractions of a pixel are cut off.
    const double factor = double(MAX_SIDE) / double(size.width() > size.height() ? size.width() : size.height());
    return QSize(int(size.width() * factor), int(size.height() * factor));
}

QImage Slides::scaled(const QImage& picture)
{
    const QSize to = scaledSize(picture.size());
    if (to == picture.size())
        return picture;
    return picture.scaled(to, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QByteArray Slides::encode(const QImage& picture, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // JPEG has no alpha channel, so the picture is first brought to a format without one.
    writer.write(picture.convertToFormat(QImage::Format_RGB32));
    return out;
}

QImage Slides::decodeSlide(const QByteArray& bytes) { return picture::decode(bytes, picture::Limits::slide()); }

QImage Slides::decodeFile(const QByteArray& bytes)
{
    return decodeOwn(bytes, {QByteArrayLiteral("jpeg"), QByteArrayLiteral("jpg"), QByteArrayLiteral("gif"),
                             QByteArrayLiteral("png")});
}

// --- the publisher -----------------------------------------------------------------------

SlideShowPublisher* SlideShowPublisher::instance()
{
    // Made on first use and kept for the life of the process, so the watch on ended broadcasts is
    // connected once and the timers and the stream slot have a lasting owner.
    static SlideShowPublisher* p = [] {
        auto* made = new SlideShowPublisher;
        // The show ends with its broadcast, whoever ended it.
        connect(Broadcasts::instance(), &Broadcasts::ended, made, [](Broadcast* b) {
            // Other broadcasts end too; only the one being published stops the show.
            if (b && !st().broadcastId.isEmpty() && b->id() == st().broadcastId)
                stop();
        });
        return made;
    }();
    return p;
}

// Returned by reference so that the source of draws can be replaced; reset() puts the default
// back.
std::function<double()>& SlideShowPublisher::random()
{
    static std::function<double()> draw = [] { return QRandomGenerator::global()->generateDouble(); };
    return draw;
}

QString SlideShowPublisher::streamName(const QString& instId, const QString& broadcastId)
{
    return DisplayBoxLive::streamNameFor(instId, broadcastId);
}

QImage SlideShowPublisher::currentBitmap() { return st().currentBitmap; }
QByteArray SlideShowPublisher::currentJPEG() { return st().currentJPEG; }
QList<QUrl> SlideShowPublisher::files() { return st().files; }
int SlideShowPublisher::currentFileIndex() { return st().currentFileIndex; }
QString SlideShowPublisher::broadcastId() { return st().broadcastId; }
// A show counts as running from its connection and not from start(), because connected() sets the
// step timer.
bool SlideShowPublisher::isRunning() { return Timers::isActive(st().stepTimer); }
NetStreamSlot* SlideShowPublisher::stream() { return st().stream; }

void SlideShowPublisher::start(const QList<QUrl>& files, bool random, Broadcast* broadcast)
{
    AppContext* app = AppContext::get();
    ZTVideoConnector* c = connector();
    // Checked before stop(), so a start that cannot go ahead leaves a running show alone.
    if (!broadcast || !app || !app->config || !c)
        return;
    stop();
    PublisherState& s = st();
    s.isRandom = random;
    s.files = files;
    s.broadcastId = broadcast->id();
    s.slotName = streamName(app->config->instId(), broadcast->id());
    // connected() works from the files and the broadcast id in the state, so these are filled in
    // before the slot is requested.
    c->addNetStream(s.slotName, instance(), &SlideShowPublisher::connected);
}

void SlideShowPublisher::connected(NetStreamSlot* slot)
{
    PublisherState& s = st();
    AppContext* app = AppContext::get();
    if (s.files.isEmpty() || !slot || !slot->ns() || !app || !app->config)
        return;
    // The name carries the session: never over a plain link beyond this machine.
    if (!ZTPublisher::carriesSecrets(ZTVideoConnector::addressFor(ZTVideoConnector::url(), false))) {
        AppContext::setLastError(QStringLiteral("SlideShowPublisher: the video link is not encrypted"));
        SharedPopups::system(QStringLiteral("slides_link_not_secure"));
        return;
    }
    // Stored only past the checks above; until then nextSlide() and send() find no stream and
    // nothing goes out.
    s.stream = slot;
    slot->ns()->publish(ZTPublisher::publishName(app->config->instId(), s.broadcastId, app->config->sessionId()),
                        QStringLiteral("live"));
    // Testing for active timers keeps one of each kind if this runs again during the same show.
    if (!Timers::isActive(s.stepTimer))
        s.stepTimer = Timers::every(
            STEP_MS, [] { nextSlide(false); }, instance());
    if (!Timers::isActive(s.resendTimer))
        s.resendTimer = Timers::every(RESEND_MS, &SlideShowPublisher::firstSlide, instance());
    // Shows a slide at once instead of after the first full step.
    nextSlide(false);
}

// Runs on the step timer, on connection and, with force, on the owner's click. A file that cannot
// be opened or is too large is skipped until the next step, while one that does not decode is
// taken off the list.
void SlideShowPublisher::nextSlide(bool force)
{
    PublisherState& s = st();
    if (s.files.isEmpty())
        return;
    // A lone picture already on show need not be read again; firstSlide() goes on resending it.
    if (!s.currentBitmap.isNull() && s.files.size() == 1)
        return;
    // The timer is restarted so that a slide called up by a click stays for a full step.
    if (force && Timers::isActive(s.stepTimer)) {
        Timers::cancel(s.stepTimer);
        s.stepTimer = Timers::every(
            STEP_MS, [] { nextSlide(false); }, instance());
    }
    const int count = int(s.files.size());
    if (s.isRandom) {
        // The clamp keeps the draw below 1, so the index stays below count. With 4 files a draw of
        // 0.6 gives floor(2.4), which is 2; if 2 is the current slide already, 3 is taken so that
        // the picture changes.
        const int r = int(std::floor(count * std::clamp(random()(), 0.0, 0.999999999)));
        s.currentFileIndex = r == s.currentFileIndex ? s.currentFileIndex + 1 : r;
    } else {
        ++s.currentFileIndex;
    }
    // Past the end the show goes round: with three files, index 2 becomes 3 and then 0.
    if (s.currentFileIndex >= count || s.currentFileIndex < 0)
        s.currentFileIndex = 0;

    // An address that is not a local file gives an empty path here, which fails to open and is
    // skipped.
    QFile file(s.files.at(s.currentFileIndex).toLocalFile());
    if (!file.open(QIODevice::ReadOnly) || file.size() > Slides::MAX_FILE_BYTES)
        return; // no slide this time; the next tick moves on
    const QImage picture = Slides::decodeFile(file.readAll());
    if (picture.isNull()) {
        // Not a picture: it leaves the show, and the one that takes its place is tried now.
        s.files.removeAt(s.currentFileIndex);
        // In list order, the step back makes the retry's increment land on the file that moved
        // into the gap: removing index 1 of three leaves the third file at 1, and the index goes
        // to 0 and back to 1. Every retry follows a removal, so the retries end at the latest when
        // the list is empty.
        --s.currentFileIndex;
        if (!s.files.isEmpty())
            nextSlide(false);
        return;
    }
    if (!s.stream || !s.stream->ns())
        return;
    // Set before the signal, because the owner's box reads the bitmap back from the publisher when
    // it hears the signal.
    s.currentBitmap = Slides::scaled(picture);
    emit instance()->currentBitmapChanged();
    Previewer::updateSlideShowPreview(s.currentBitmap);
    s.currentJPEG = Slides::encode(s.currentBitmap);
    send(QStringLiteral("nextSlide"));
}

// Repeats the current slide for viewers who joined after it was sent; a box that already has a
// picture ignores it.
void SlideShowPublisher::firstSlide()
{
    if (!st().currentJPEG.isEmpty())
        send(QStringLiteral("firstSlide"));
}

void SlideShowPublisher::send(const QString& handler)
{
    PublisherState& s = st();
    // The bytes travel as a single argument, the only shape SlideHandlers::pass() lets through.
    if (s.stream && s.stream->ns())
        s.stream->ns()->send(handler, {s.currentJPEG});
}

// Also runs when no show is on, for instance at the head of every accepted start(), so each step
// copes with an empty state.
void SlideShowPublisher::stop()
{
    PublisherState& s = st();
    Timers::cancel(s.stepTimer);
    Timers::cancel(s.resendTimer);
    // Remembered here so that the signal goes out last, when the state is already cleared, and
    // only if a picture was really there.
    const bool hadBitmap = !s.currentBitmap.isNull();
    s.currentBitmap = QImage();
    s.currentJPEG.clear();
    // Fetched before the slot is removed, as the slot may not be reachable afterwards. The weak
    // pointer then tells whether the removal already destroyed the stream, and isClosed() whether
    // it closed it.
    QPointer<VideoStream> ns = s.stream ? s.stream->ns() : nullptr;
    if (ZTVideoConnector* c = connector(); c && !s.slotName.isEmpty())
        c->removeNetStream(s.slotName);
    if (ns && !ns->isClosed())
        ns->close();
    s.stream = nullptr;
    s.slotName.clear();
    s.broadcastId.clear();
    if (hadBitmap)
        emit instance()->currentBitmapChanged();
}

void SlideShowPublisher::reset()
{
    // Must come before the state is overwritten, since the timer ids and the slot name needed for
    // the clean-up are kept there.
    stop();
    st() = PublisherState();
    random() = [] { return QRandomGenerator::global()->generateDouble(); };
    PopUpStartSlideShow::shared()->setValue({});
}

ZT_STATIC_RESET(SlideShowPublisher::reset)

// --- the start popup ---------------------------------------------------------------------

PopUpStartSlideShow::PopUpStartSlideShow(QObject* parent)
    : ZTPopup(parent)
{
    // The title sits in a shared object that outlives the popup; its changes are passed on as this
    // popup's own signal.
    connect(shared(), &SharedTitle::changed, this, &PopUpStartSlideShow::broadcastTitleChanged);
    QString title = broadcastTitle();
    BroadcastTitles::restore(title, QStringLiteral("PopUpStartSlideShow.initialize: "));
    setBroadcastTitle(title);
}

SharedTitle* PopUpStartSlideShow::shared()
{
    static SharedTitle* t = new SharedTitle;
    return t;
}

void PopUpStartSlideShow::setParentBroadcast(Broadcast* b)
{
    if (m_parent == b)
        return;
    m_parent = b;
    emit parentBroadcastChanged();
}

void PopUpStartSlideShow::setRandom(bool on)
{
    if (m_random == on)
        return;
    m_random = on;
    emit randomChanged();
}

// True lets the caller go on. A title of spaces alone trims to nothing, brings up the message and
// is not remembered for next time.
bool PopUpStartSlideShow::startClick(const QString& fieldText)
{
    const QString text = fieldText.trimmed();
    setBroadcastTitle(text);
    if (text.isEmpty()) {
        SharedPopups::system(QStringLiteral("you_forgot_to_write_name_show"));
        return false;
    }
    BroadcastTitles::remember(text, QStringLiteral("PopUpStartSlideShow.start.click: "));
    return true;
}

void PopUpStartSlideShow::filesChosen(const QList<QUrl>& files)
{
    // The popup closes whatever was chosen; with no files, or for a guest, nothing else happens.
    hide();
    if (files.isEmpty() || BroadcastKinds::isGuest())
        return;
    Broadcast* b = BroadcastKinds::newBroadcast(Broadcast::SLIDESHOW, BroadcastKinds::myId(), broadcastTitle());
    if (!b)
        return;
    // Copied out of the popup because the step below may run later, from the wait popup, when this
    // one is gone; the lambda therefore captures no `this`.
    const bool randomOrder = m_random;
    QPointer<Broadcast> guard(b);
    auto startStep = [guard, files, randomOrder](std::function<void(bool)> then) {
        // The broadcast vanished while waiting: the continuation still gets its answer, which is
        // false.
        if (!guard) {
            if (then)
                then(false);
            return;
        }
        const QString id = guard->id();
        // Only result 2 is taken as published. Any other answer stops the show, but only if the
        // publisher still carries this broadcast's id, since another show may have begun before
        // the answer came.
        DisplayCalls::publishBroadcast(guard, false, [id, then, guard](int result) {
            if (result != 2 && SlideShowPublisher::broadcastId() == id)
                SlideShowPublisher::stop();
            if (then)
                then(result == 2 && guard);
        });
        // Started without waiting for the server's answer; the callback above takes it back if the
        // publish fails.
        SlideShowPublisher::start(files, randomOrder, guard);
    };
    // With no parent broadcast, or one without a user, the step runs at once and nobody waits for
    // its outcome.
    if (!m_parent || !m_parent->user()) {
        startStep({});
        return;
    }
    // The room is set before the wait popup receives the broadcast, so the later publish is for
    // the parent's room.
    b->setRoomId(m_parent->user()->id());
    KindHooks::get().waitForRoomOwner(b, [startStep](std::function<void(bool)> continuation) {
        startStep(std::move(continuation));
    });
}

// --- the cross-fade ----------------------------------------------------------------------

SlideImage::SlideImage(QObject* parent)
    : QObject(parent)
    , m_img1(new StillPicture(this))
    , m_img2(new StillPicture(this))
{}

namespace {
void put(StillPicture* layer, const QImage& picture)
{
    if (picture.isNull())
        layer->clear();
    else
        layer->setPicture(picture);
}
} // namespace

void SlideImage::setSource(const QImage& picture)
{
    if (picture.isNull() && m_source.isNull())
        return;
    // Copies of one QImage share a cache key, so setting the same picture again does not start
    // another change.
    if (!picture.isNull() && !m_source.isNull() && picture.cacheKey() == m_source.cacheKey())
        return;
    // The new picture goes into the layer underneath and the flag then swaps them, leaving the old
    // one in place for the fade. If m_img1 is on top, the next picture goes to m_img2 and the one
    // after that to m_img1.
    if (!picture.isNull() && !m_source.isNull()) {
        put(m_firstOnTop ? m_img2 : m_img1, picture);
        m_firstOnTop = !m_firstOnTop;
    } else {
        // To or from an empty box the layers have fixed roles: m_img1 takes the new content and
        // m_img2 the old, either of which may be blank. m_source is still the old picture at this
        // point and is replaced only afterwards.
        put(m_img1, picture);
        put(m_img2, m_source);
        m_firstOnTop = true;
    }
    m_source = picture;
    emit changed();
}

// --- the box -----------------------------------------------------------------------------

void SlideHandlers::pass(const Slide& to, const QVariantList& args)
{
    // The arguments come from the stream, so anything but exactly one byte array is dropped.
    if (args.size() == 1 && args.first().typeId() == QMetaType::QByteArray && to)
        to(args.first().toByteArray());
}

DisplayBoxSlideShow::DisplayBoxSlideShow(QObject* parent)
    : KindBox(parent)
    , m_slide(new SlideImage(this))
{
    // The stream gets the handlers as its client and may call them late, so they hold the box
    // weakly.
    QPointer<DisplayBoxSlideShow> self(this);
    m_handlers = new SlideHandlers(
        [self](const QByteArray& b) {
        if (self)
            self->nextSlide(b);
        },
        [self](const QByteArray& b) {
        if (self)
            self->firstSlide(b);
    },
    this);
}

// Called here because the override can no longer be reached from the base class's destructor. It
// may follow a remove() that already released the box; the emptied slot name makes the second run
// do nothing.
DisplayBoxSlideShow::~DisplayBoxSlideShow() { release(); }

QUrl DisplayBoxSlideShow::view() const
{
    return QUrl(QStringLiteral("qrc:/ZT/BroadcastKinds/DisplayBoxSlideShow.qml"));
}

QString DisplayBoxSlideShow::stateFor() const
{
    if (!broadcast() || !broadcast()->user())
        return LOADING;
    if (isOwn())
        return MY;
    const QString me = BroadcastKinds::myId();
    // The test for an empty id keeps a user without one from matching an empty room id and being
    // taken for the room's owner.
    return !me.isEmpty() && RoomNavigator::currentRoomId() == me ? OWNER : OTHER;
}

QStringList DisplayBoxSlideShow::controls() const
{
    if (currentState() == MY || currentState() == OWNER)
        return {QStringLiteral("cameraOff")};
    return {};
}

QString DisplayBoxSlideShow::playedName() const
{
    AppContext* app = AppContext::get();
    if (!broadcast() || !app || !app->config)
        return {};
    // Built by the same function as the publisher's slot name; if the two differed, viewers would
    // wait on a stream nobody sends.
    return SlideShowPublisher::streamName(app->config->instId(), broadcast()->id());
}

void DisplayBoxSlideShow::stateEntered(const QString& state)
{
    if (state == LOADING || isRemoved())
        return;
    if (state == MY) {
        // The owner's box needs no stream, so a slot taken in an earlier state is given back.
        if (ZTVideoConnector* c = connector(); c && !m_slotName.isEmpty())
            c->removeNetStream(m_slotName, this);
        m_slot = nullptr;
        m_slotName.clear();
        // Tested so that entering the state again does not connect twice. A disconnected handle
        // tests false, so coming back from another state connects anew.
        if (!m_ownSlide)
            m_ownSlide = connect(SlideShowPublisher::instance(), &SlideShowPublisher::currentBitmapChanged, this,
                                 &DisplayBoxSlideShow::showOwnSlide);
        showOwnSlide();
        return;
    }
    QObject::disconnect(m_ownSlide);
    ZTVideoConnector* c = connector();
    // "owner" and "other" play the same stream, so a change between them keeps the slot in hand.
    if (m_slot || !c)
        return;
    // Kept so that the slot is later removed under exactly the name it was requested with.
    m_slotName = playedName();
    QPointer<DisplayBoxSlideShow> self(this);
    m_slot = c->addNetStream(m_slotName, this, [self](NetStreamSlot* slot) {
        if (self)
            self->streamReady(slot);
    });
}

void DisplayBoxSlideShow::streamReady(NetStreamSlot* slot)
{
    VideoStream* s = slot ? slot->ns() : nullptr;
    if (!s)
        return;
    // The client is set before play() so that the first message finds its handler.
    s->setClient(m_handlers);
    s->setBufferTime(BUFFER_TIME);
    s->play(slot->name(), -2);
    if (container())
        FunctionUtils::callLater(container(), &ZTDisplayBoxes::updateVideoBoxes);
}

void DisplayBoxSlideShow::showOwnSlide()
{
    const QImage current = SlideShowPublisher::currentBitmap();
    // The publisher also signals when stop() clears its bitmap; the null is ignored here, so the
    // last slide stays in the box.
    if (!current.isNull())
        m_slide->setSource(current);
}

void DisplayBoxSlideShow::nextSlide(const QByteArray& bytes)
{
    // Decoded off the event thread; a slide that finishes after a newer one is dropped.
    const quint64 serial = ++m_slideSerial;
    picture::decodeAsync(bytes, picture::Limits::slide(), this, [this, serial](const QImage& picture) {
        if (serial != m_slideSerial)
            return;
        // Recorded even when the bytes did not decode, so that firstSlide() may fill the box from
        // the next resend. If slide 6 arrives while 5 is being decoded, the result of 5 returns
        // above and the mark waits for 6.
        m_decodedSerial = serial;
        if (!picture.isNull() && !isRemoved())
            m_slide->setSource(picture);
    });
}

// Lets a viewer who joins in mid-show see the current slide from a resend, without waiting for the
// next step.
void DisplayBoxSlideShow::firstSlide(const QByteArray& bytes)
{
    // Only into an empty box, and not while a slide is still being decoded for it.
    if (!m_slide->hasSource() && m_decodedSerial == m_slideSerial)
        nextSlide(bytes);
}

void DisplayBoxSlideShow::clicked()
{
    if (!broadcast())
        return;
    // The first click only brings the box forward; once it is current, a click by the owner moves
    // the show on.
    if (ZTDisplayStream::currentBroadcast != broadcast()) {
        makeCurrent(false);
        return;
    }
    if (isOwn())
        SlideShowPublisher::nextSlide(true);
}

void DisplayBoxSlideShow::onCameraOffClick()
{
    if (!broadcast())
        return;
    // A room owner can end another user's show from here; the local publisher is then left alone,
    // as it may be running a show of its own.
    if (isOwn())
        SlideShowPublisher::stop();
    KindBox::onCameraOffClick();
}

QImage DisplayBoxSlideShow::getPreview()
{
    const QImage out = boxPreview(m_slide->source());
    return out.isNull() ? DisplayBox::getPreview() : out;
}

// Gives up both sources of pictures, the publisher's signal and the stream slot. Clearing the name
// lets this run repeatedly without removing the slot twice.
void DisplayBoxSlideShow::release()
{
    QObject::disconnect(m_ownSlide);
    if (ZTVideoConnector* c = connector(); c && !m_slotName.isEmpty())
        c->removeNetStream(m_slotName, this);
    m_slot = nullptr;
    m_slotName.clear();
}

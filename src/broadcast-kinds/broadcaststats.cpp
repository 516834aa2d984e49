/*
 * Counts what the own broadcast brings in and presents it in a popup when the broadcast is over.
 * The counters are static: ownBroadcastStarted() zeroes them and opens the gate, the server
 * callbacks add to them while it is open, and ownBroadcastEnded() closes it but leaves the values
 * for the popup to read. The popup's constructor clamps the totals, chooses a picture and sends
 * the last preview. Its click handlers pass the results on through KindHooks, which opens the
 * sharing, replay and user list popups.
 */
#include "broadcast-kinds/broadcaststats.h"

#include "broadcast-kinds/broadcastkinds.h"
#include "broadcast-kinds/kindhooks.h"
#include "broadcast-kinds/slideshow.h"
#include "core/appcontext.h"
#include "core/roomnavigator.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "layout/display/broadcast.h"
#include "layout/display/ztdisplayboxes.h"
#include "layout/display/displayboxlive.h"
#include "layout/display/previewer.h"
#include "layout/display/videolink.h"
#include "layout/display/ztvideoconnector.h"
#include "ui/bitmaploadermanager.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"
#include "utils/smallutils.h"

#include <QDateTime>
#include <utility>

int PopUpBroadcatStats::newFame = 0;
int PopUpBroadcatStats::newMoney = 0;
int PopUpBroadcatStats::newLikes = 0;
QMap<QString, QPointer<ZTUser>> PopUpBroadcatStats::newFans;

namespace {
// The gate for all counting; the callbacks that add something return early while it is false.
bool g_counting = false;

void resetStats()
{
    PopUpBroadcatStats::newFame = 0;
    PopUpBroadcatStats::newMoney = 0;
    PopUpBroadcatStats::newLikes = 0;
    // The map holds guarded pointers only, so clearing it deletes no user.
    PopUpBroadcatStats::newFans.clear();
    g_counting = false;
}

// Replaces one occurrence at most and gives the text back unchanged when the placeholder is not in
// it, so a translation may leave placeholders out.
QString replaceFirst(QString text, const QString& placeholder, const QString& value)
{
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0)
        text.replace(at, placeholder.size(), value);
    return text;
}
} // namespace

// The shared static reset puts the counters and the gate back together, so no total outlives it
// with counting still on.
ZT_STATIC_RESET(resetStats)

void PopUpBroadcatStats::ownBroadcastStarted()
{
    // The reset also closes the gate, so it has to come before the line that opens it; in the
    // other order nothing would be counted.
    resetStats();
    g_counting = true;
}

// The totals stay as they are, because the popup is made after the end and still reads them.
void PopUpBroadcatStats::ownBroadcastEnded() { g_counting = false; }
bool PopUpBroadcatStats::isCounting() { return g_counting; }

void PopUpBroadcatStats::moneyAndFameChanging(int moneyDelta, int fameDelta)
{
    if (!g_counting)
        return;
    // The deltas may be negative and the sum may pass below zero on the way: +5 and then -8 gives
    // -3, which a later +10 brings to 7. Clamping here would give 10 instead.
    newMoney += moneyDelta;
    newFame += fameDelta;
}

void PopUpBroadcatStats::roundMoney(const QVariantMap& round)
{
    AppContext* app = AppContext::get();
    const QString me = BroadcastKinds::myId();
    // Only the votes paid in the own room's round are the broadcast's likes.
    if (!g_counting || !app || !app->currentRound || me.isEmpty())
        return;
    const QString owner = round.value(QStringLiteral("RoundOwner")).toString();
    // Both tests are needed: the round has to belong to the own user, and the own room has to be
    // the one that is open now.
    if (owner == me && RoomNavigator::currentRoomId() == me)
        ++newLikes;
}

void PopUpBroadcatStats::fanAdded(const QString& fanId)
{
    if (!g_counting || fanId.isEmpty())
        return;
    // The user is loaded by id and may arrive after the broadcast has ended, so the gate is tested
    // again in the callback. The id is the key, so a fan who is reported twice counts once.
    UserLoaderGAE::load(fanId, [fanId](ZTUser* user) {
        if (user && g_counting)
            newFans.insert(fanId, user);
    });
}

// Needs no gate: removing an id that was not counted changes nothing, and a fan who leaves after
// the end still drops out of the total.
void PopUpBroadcatStats::fanRemoved(const QString& fanId) { newFans.remove(fanId); }

QString PopUpBroadcatStats::shareText(const QString& pattern, const QString& nick, int fans, int money, int fame,
                                      int likes, qint64 seconds)
{
    QString text = replaceFirst(pattern, QStringLiteral("{0}"), nick);
    text = replaceFirst(text, QStringLiteral("{fans}"), QString::number(fans));
    text = replaceFirst(text, QStringLiteral("{money}"), QString::number(money));
    text = replaceFirst(text, QStringLiteral("{fame}"), QString::number(fame));
    text = replaceFirst(text, QStringLiteral("{likes}"), QString::number(likes));
    // Started minutes are rounded up: 0 seconds give 0, 1 to 60 give 1, and 61 give (61 + 59) / 60
    // = 2. A negative duration is taken as 0.
    return replaceFirst(text, QStringLiteral("{duration}"), QString::number((qMax<qint64>(0, seconds) + 59) / 60));
}

PopUpBroadcatStats::PopUpBroadcatStats(Broadcast* b, QObject* parent)
    : ZTPopup(parent)
    , broadcast(b)
    , m_picture(new StillPicture(this))
{
    // The clamped values go back into the shared counters, so the properties, the sharing text and
    // the link all show the same numbers. This happens even without a broadcast.
    newMoney = qMax(0, newMoney);
    newFame = qMax(0, newFame);
    if (!b)
        return;
    const QString type = b->type();
    if (type == Broadcast::RADIO) {
        // The picture arrives later and the popup may be closed by then, hence the guarded
        // pointer; a failed load leaves the popup without a picture.
        QPointer<PopUpBroadcatStats> self(this);
        BitmapLoaderManager::load(b->previewURL(), this, [self](const QImage& picture) {
            if (self && !picture.isNull()) {
                self->m_picture->setPicture(picture);
                emit self->pictureChanged();
            }
        });
    } else {
        // These kinds have a preview of their own on the broadcast; the others use the picture
        // that the previewer holds.
        const QImage picture = (type == Broadcast::YOUTUBE || type == Broadcast::TV || type == Broadcast::VK)
                                   ? b->preview()
                                   : Previewer::bdPreview();
        if (!picture.isNull())
            m_picture->setPicture(picture);
    }
    if (sendsPreview())
        sendPreview();
    // The hook is called now, while the broadcast is at hand, and the function it returns is kept
    // until cleanUp() runs it.
    if (type == Broadcast::NESGAME)
        m_gameUpload = KindHooks::get().gameUpload(b);
}

PopUpBroadcatStats::~PopUpBroadcatStats() = default;

void PopUpBroadcatStats::cleanUp()
{
    // The member is emptied before the function runs, so the upload starts once at most, even if
    // cleanUp() is called again.
    if (auto upload = std::exchange(m_gameUpload, {}))
        upload();
}

media::VideoFrameSource* PopUpBroadcatStats::picture() const { return m_picture; }
bool PopUpBroadcatStats::hasPicture() const { return m_picture->videoHeight() > 0; }

bool PopUpBroadcatStats::sendsPreview() const
{
    if (!broadcast)
        return false;
    // A game's preview is sent in any case, a camera's only while recording is allowed.
    if (broadcast->type() == Broadcast::NESGAME)
        return true;
    return broadcast->type() == Broadcast::LIVE && KindHooks::get().isRecordAllow();
}

void PopUpBroadcatStats::sendPreview()
{
    AppContext* app = AppContext::get();
    const QImage preview = Previewer::bdPreview();
    // Without a connection, a configuration or a picture nothing is sent, and previewSent() stays
    // false.
    if (!app || !app->config || !app->vconnector || !app->vconnector->connection() || preview.isNull())
        return;
    app->vconnector->connection()->call(QStringLiteral("saveBroadcastPreview"), {},
                                        {app->config->instId(), broadcast->id(), Slides::encode(preview, PREVIEW_QUALITY)});
    // Records that the call was made, not that the server has stored the picture.
    m_previewSent = true;
}

qint64 PopUpBroadcatStats::elapsedSeconds() const
{
    if (!broadcast)
        return 0;
    // Server times are in milliseconds and the division drops the rest, so 90500 ms give 90. A
    // start that lies ahead of the server's clock gives 0.
    return qMax<qint64>(
        0, (TimeUtils::serverTime() - NumberUtils::exactInt64(broadcast->startTS(), TimeUtils::serverTime())) / 1000);
}

QString PopUpBroadcatStats::fansText() const
{
    const int n = fansCount();
    // No fans give an empty text instead of a zero, so there is no label for the link to the list.
    if (n == 0)
        return {};
    return n == 1 ? Str::getBase(QStringLiteral("new_fan"), {1}) : Str::getBase(QStringLiteral("new_fans"), {n});
}

QString PopUpBroadcatStats::durationText() const
{
    return Str::getBase(QStringLiteral("stats_duration"), {TimeUtils::getTimeStrRod(int(elapsedSeconds()))});
}

bool PopUpBroadcatStats::canShare() const { return KindHooks::get().hasPopup(QStringLiteral("PopUpSharing")); }
// Only the camera is recorded, and only while recording is allowed: other kinds leave no replay.
bool PopUpBroadcatStats::canReplay() const
{
    return broadcast && broadcast->type() == Broadcast::LIVE && KindHooks::get().isRecordAllow()
           && KindHooks::get().hasPopup(QStringLiteral("PopUpReplayEdit"));
}

void PopUpBroadcatStats::fansClick()
{
    QList<ZTUser*> users;
    // A user deleted in the meantime has left a null pointer and is skipped, while fansCount()
    // still includes the entry.
    for (const QPointer<ZTUser>& u : std::as_const(newFans))
        if (u)
            users.append(u);
    KindHooks::get().showUsers(fansText(), users);
}

void PopUpBroadcatStats::shareClick()
{
    if (!broadcast)
        return;
    ZTUser* owner = broadcast->user();
    // Taken once, so the text and the link carry the same duration even if a second passes between
    // them.
    const qint64 s = elapsedSeconds();
    const QString text = shareText(Str::getBase(QStringLiteral("stats_sharing_descr")),
                                   owner ? owner->nick() : QString(), fansCount(), newMoney, newFame, newLikes, s);
    const QString link = KindHooks::get().linkForStats(owner ? owner->id() : QString(), newMoney, newFame, newLikes,
                                                       fansCount(), s, broadcast->streamName());
    KindHooks::get().openPopupWith(QStringLiteral("PopUpSharing"),
                                   {{QStringLiteral("user"), QVariant::fromValue<QObject*>(owner)},
                                    {QStringLiteral("link"), link},
                                    {QStringLiteral("vk_title"), text},
                                    {QStringLiteral("previewURL"), broadcast->previewURL()}});
}

void PopUpBroadcatStats::replayClick()
{
    if (!broadcast)
        return;
    AppContext* app = AppContext::get();
    // The replay is dated by the moment of the click, in local time, and not by the start of the
    // broadcast.
    KindHooks::get().openPopupWith(QStringLiteral("PopUpReplayEdit"),
                                   {{QStringLiteral("replayDate"), QDateTime::currentDateTime()},
                                    {QStringLiteral("user"), QVariant::fromValue<QObject*>(app ? app->me : nullptr)},
                                    {QStringLiteral("broadcastId"), broadcast->id()}});
}

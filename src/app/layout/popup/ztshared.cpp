/*
 * Runs the application object's shared actions: log-in and coin prompts, the shop, starting a
 * camera, moderator checks, chat text filtering and the round refresh. The actions that show
 * something check the user or the configuration first, then make a popup with the popup manager as
 * parent and pass it to that manager. Links to other subsystems go through the replaceable
 * ZTShared hooks, which may be empty, so the callers test each one before use.
 */
#include "app/layout/popup/ztshared.h"

#include "app/layout/popup/popupsystem.h"
#include "app/layout/popup/ztpopuper.h"
#include "app/layout/roomnavigator.h"
#include "app/moder.h"
#include "app/zt.h"
#include "app/ztconfig.h"
#include "broadcast-kinds/broadcastkinds.h"
#include "game/roundinfo.h"
#include "payment/payment.h"
#include "translator/zttranslator.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QCameraDevice>
#include <QMediaDevices>
#include <QMetaMethod>
#include <QPointer>

namespace ZTShared {
namespace {
int runtimeCameras() { return int(QMediaDevices::videoInputs().size()); }
} // namespace

std::function<void(const QString&)> setFragment;
std::function<bool(const QString&)> bridgeShowLogIn;
std::function<int()> cameraCount = runtimeCameras;
std::function<bool(const QString&, QObject*, QObject*, QObject*, const QVariant&)> addSystemMessage;

// Looks the method up at run time through the bridge's meta-object, so the bridge's type need not
// be known here. The return value tells whether the call was made, not what the method answered;
// `result` stays untouched when the call fails or the method returns no bool.
bool callBridge(const char* method, const QString& arg, bool* result)
{
    ZT* app = ZT::app();
    QObject* api = app ? app->api.data() : nullptr;
    if (!api)
        return false;
    // indexOfMethod needs the normalized signature: "showLogIn" becomes "showLogIn(QString)",
    // which also finds a method declared with const QString&.
    const QByteArray sig = QByteArray(method) + "(QString)";
    const int index = api->metaObject()->indexOfMethod(sig.constData());
    if (index < 0)
        return false;
    const QMetaMethod m = api->metaObject()->method(index);
    if (m.returnType() == QMetaType::Bool) {
        bool answer = false;
        // A direct connection runs the method before invoke returns, so `answer` is already filled
        // when it is copied below.
        if (!m.invoke(api, Qt::DirectConnection, Q_RETURN_ARG(bool, answer), Q_ARG(QString, arg)))
            return false;
        if (result)
            *result = answer;
        return true;
    }
    return m.invoke(api, Qt::DirectConnection, Q_ARG(QString, arg));
}

void reset()
{
    // Empty hooks count as not installed; only the camera count goes back to a working default.
    setFragment = nullptr;
    bridgeShowLogIn = nullptr;
    cameraCount = runtimeCameras;
    addSystemMessage = nullptr;
}
} // namespace ZTShared

// An installed bridgeShowLogIn hook decides alone: if it answers false, the popup opens without
// trying the bridge method by name.
void ZT::showGuest()
{
    const QString text = Str::getBase(QStringLiteral("feature_is_only_available_to_registered_users"));
    if (api && ZTShared::bridgeShowLogIn && ZTShared::bridgeShowLogIn(text))
        return;
    // Starts false, so a bridge method that returns no bool counts as not shown and the popup
    // still opens.
    bool shown = false;
    if (!ZTShared::bridgeShowLogIn && ZTShared::callBridge("showLogIn", text, &shown) && shown)
        return;
    popuper->show(new PopUpNeedAuth(popuper));
}

void ZT::showNoMoney(const QString& descr)
{
    auto* p = new PopUpNoMoney(popuper);
    p->descr = descr.isEmpty() ? Str::getBase(QStringLiteral("not_enough_coins")) : descr;
    popuper->show(p);
}

void ZT::showNoAdmin() { showSystemPopUp(Str::getBase(QStringLiteral("you_are_not_admin"))); }

void ZT::showClone()
{
    auto* p = new PopUpSystem(popuper);
    p->text = Str::getBase(QStringLiteral("clones_cant_vote"));
    popuper->show(p);
}

void ZT::OpenShop(QObject* user)
{
    if (!me || me->isGuest()) {
        if (ZTShared::setFragment)
            ZTShared::setFragment(QStringLiteral("shop"));
        showGuest();
        return;
    }
    // Where billing is not supported the shop stays closed; the web modes buy through
    // their portal bridge.
    if (!config->isBillingSupported())
        return;
    auto* p = new ZTPopupMainShop(popuper);
    // The cast gives null for a null `user` or an object of another class, so the popup can be
    // shown without a user.
    p->user = qobject_cast<ZTUser*>(user);
    popuper->show(p);
}

void ZT::addCamera()
{
    if (!me || me->isGuest()) {
        showGuest();
        return;
    }
    if (ZTShared::cameraCount && ZTShared::cameraCount() > 0)
        popuper->show(new PopUpStartLiveBroadcast(popuper));
    else
        showSystemPopUp(Str::getBase(QStringLiteral("you_dont_have_webcam_connected")));
}

// An id that is not listed reads as kind 0. The kinds are compared one by one, so a value outside
// these three does not count as a moderator.
bool ZT::isModerator(const QString& id) const
{
    const int kind = moderators.value(id, 0);
    return kind == Moder::TEMP || kind == Moder::PERM || kind == Moder::SHERIF;
}

bool ZT::isPermModerator(const QString& id) const { return moderators.value(id, 0) == Moder::PERM; }
bool ZT::isSherif(const QString& id) const { return moderators.value(id, 0) == Moder::SHERIF; }

bool ZT::isQueen(const QString& id) const
{
    // The empty check keeps an empty id from matching a queen or king id that is itself empty.
    return !id.isEmpty() && (id == config->queenId() || id == config->kingId());
}

// Works on single UTF-16 units and drops box-drawing characters, the Arabic block, the U+202B
// direction mark, line breaks, tabs and the special-width spaces. The ordinary space U+0020 stays:
// "a b" is unchanged, while "a", U+00A0, "b" becomes "ab". Surrogates lie outside the ranges, so
// emoji pass whole.
QString ZT::Restrict(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool drop = (c >= 0x2500 && c <= 0x257F) || (c >= 0x0600 && c <= 0x06FF) || c == 0x202B
                          || (c >= 0x0008 && c <= 0x000D) || c == 0x0085 || c == 0x00A0 || c == 0x1680
                          || c == 0x180E || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029
                          || c == 0x202F || c == 0x205F || c == 0x3000;
        if (!drop)
            out.append(ch);
    }
    return out;
}

void ZT::addSystemMessage(const QString& text, QObject* user, QObject* toUser, QObject* pet, const QVariant& options)
{
    // Only the text is filtered; the other arguments pass on as given. Without a hook the line is
    // dropped.
    if (ZTShared::addSystemMessage)
        ZTShared::addSystemMessage(Restrict(text), user, toUser, pet, options);
}

void ZT::GetRoundInfo(const QString& camId, std::function<void()> callback)
{
    // The reply can arrive after this object is gone; the guarded pointer lets the lambda leave
    // before it touches a member.
    QPointer<ZT> self(this);
    connector->call(QStringLiteral("getRoundInfo"), [self, callback](const QVariant& reply) {
        if (!self)
            return;
        RoundInfo* old = self->currentRound;
        self->currentRound = new RoundInfo(reply.toMap(), self);
        // The new round is already in place, so the callback reads fresh data, and the late delete
        // spares code further up the stack that still holds the old one.
        if (old)
            old->deleteLater();
        if (callback)
            callback();
    }, {camId});
}

void ZT::play(const QString& roomId) { RoomNavigator::play(roomId); }

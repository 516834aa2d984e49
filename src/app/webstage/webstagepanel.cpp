/*
 * Opens platform pages in the web stage and handles the account work around them. LoadAuthData
 * asks the platform API for a one-time sign-in address; the first page opened after it arrives is
 * wrapped in it, later ones open directly. Page openers all end in openPage, which stores the
 * address and title, signals the view and switches the application state; Close switches back and
 * reloads the own profile. State is static and shared, and the single instance exists to carry
 * signals and QML calls. Replies arrive later, so their handlers look up the application object
 * again.
 */
#include "app/webstage/webstagepanel.h"

#include "core/staticreset.h"
#include "core/appsettings.h"
#include "app/layout/ztlayout.h"
#include "app/zt.h"
#include "core/ztconfig.h"
#include "layout/chat/panel/ztchatpanel.h"
#include "layout/chat/ztchat.h"
#include "layout/display/ztpublisher.h"
#include "layout/user/profiles.h"
#include "mobile/shellevents.h"
#include "platform/bridge/pagebridge.h"
#include "platform/web/webplatform.h"
#include "core/jsonapi.h"
#include "translator/zttranslator.h"
#include "user/poolusers.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QGuiApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScreen>
#include <functional>

QString WebStagePanel::oldState;
QString WebStagePanel::tokenUrl;
bool WebStagePanel::tokenKnown = false;
QPointer<QNetworkReply> WebStagePanel::tokenLoader;
int WebStagePanel::tries = 0;
bool WebStagePanel::isBirthDayAlertShowed = false;

namespace {
// Title and address of the page last opened. Close leaves them as they are; only openPage and
// reset change them.
QString g_title;
QUrl g_url;
// Cannot be mistaken for a sign-in address, because those are stored only after isAllowedAddress
// accepts them, and this has no host.
const QString kUsed = QStringLiteral("!");

WebStagePanel::Hooks defaultHooks()
{
    WebStagePanel::Hooks h;
    // Empty functions rather than null ones, since updateFriendLists calls both line hooks without
    // testing them.
    h.banLine = [](const QString&, const QString&) {};
    h.birthDayLine = [](ZTUser*, bool) {};
    h.cameraPermission = [] { return -1; };
    h.cameraCount = [] {
        // Read at each call, so a counter installed in AppHooks later is still picked up.
        const auto& count = AppHooks::get().cameraCount;
        return count ? count() : 0;
    };
    h.today = [] { return QDate::currentDate(); };
    return h;
}

// Returns the text as a quoted JSON string. The writer takes arrays, so the text is wrapped in one
// and the brackets are cut off: a"b becomes ["a\"b"] and then "a\"b".
QString jsonString(const QString& s)
{
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}
// Posts a friendship change with that user to the cloud API; `onOk` applies it when the
// server says "ok" and the user is still known, anything else shows the error popup.
void postFriendship(const QString& method, ZTUser* user, const std::function<void(ZT*, ZTUser*)>& onOk)
{
    ZT* a = ZT::app();
    if (!a || !user)
        return;
    // The user may be deleted before the reply comes; the guarded pointer then turns null and the
    // reply ends in the error popup, even if it was "ok".
    const QPointer<ZTUser> u(user);
    JSONAPI::POST(
        method,
        [u, onOk](const QVariant& reply) {
        ZT* a = ZT::app();
        if (!a)
            return;
        if (reply.toString() == QLatin1String("ok") && u)
            onOk(a, u);
        else
            a->showSystemPopUp(Str::getBase(QStringLiteral("error")));
        },
        {{QStringLiteral("friend_id"), user->zelvara_id()},
         {QStringLiteral("friend_md5id"), user->id()},
         {QStringLiteral("sid"), a->config->sessionId()},
         {QStringLiteral("inst"), a->config->instId()}});
}
} // namespace

// Returns the live table by reference, so callers install a hook by assigning to a field; reset()
// puts the defaults back.
WebStagePanel::Hooks& WebStagePanel::hooks()
{
    static Hooks h = defaultHooks();
    return h;
}

WebStagePanel* WebStagePanel::instance()
{
    static WebStagePanel* p = [] {
        auto* w = new WebStagePanel;
        // The static pointer keeps this object for the whole run, so the QML engine must not
        // collect it.
        QJSEngine::setObjectOwnership(w, QJSEngine::CppOwnership);
        return w;
    }();
    return p;
}

WebStagePanel* WebStagePanel::create(QQmlEngine*, QJSEngine*) { return instance(); }

QString WebStagePanel::title() { return g_title; }
QUrl WebStagePanel::url() { return g_url; }
bool WebStagePanel::hasWebEngine() { return WebPlatform::hasWebEngine(); }
QString WebStagePanel::lang() { return ZT::isEN() ? QStringLiteral("en") : QStringLiteral("ru"); }

bool WebStagePanel::isAllowedAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    const QHostAddress addr(url.host());
    const bool loopback = addr.isLoopback() || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && loopback))
        return false;
    for (const QString& host : AppSettings::get().openUrlHosts)
        if (url.host().compare(host, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString WebStagePanel::escape(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral("@*_+-./")));
}

QString WebStagePanel::cameraPermissionText(int code)
{
    switch (code) {
    // Also the value of the default hook, so "unknown" is reported until a camera feature installs
    // its own.
    case -1:
        return QStringLiteral("unknown");
    case 0:
        return QStringLiteral("allow");
    case 1:
        return QStringLiteral("denied");
    case 2:
        return QStringLiteral("undecided");
    default:
        return QStringLiteral("??");
    }
}

// Shows the address in the web stage, through the sign-in address if one is waiting. An empty
// titleKey clears the title. With wholeStage the page starts at the top, otherwise below a strip
// of 46 units times the scale: a scale of 1.5 gives y = 69.
void WebStagePanel::openPage(const QString& address, const QString& titleKey, bool wholeStage)
{
    ZT* a = ZT::app();
    if (!a)
        return;
    QString target = address;
    if (tokenKnown && tokenUrl != kUsed) {
        const qsizetype at = tokenUrl.indexOf(QLatin1String("redirect_uri="));
        // Whatever follows "redirect_uri=" in the sign-in address is replaced by the escaped
        // target, so signing in leads on to the wanted page.
        target = (at < 0 ? tokenUrl : tokenUrl.left(at)) + QStringLiteral("redirect_uri=") + escape(address);
        // tokenKnown stays true, so LoadAuthData does not ask for another address after this one
        // is spent.
        tokenUrl = kUsed; // the one-time address works once
    }
    const int y = wholeStage ? 0 : int(46 * a->ScaleFactor());
    if (a->config->isGP())
        ShellEvents::sendOpenProfile(target, 0, y);
    g_url = QUrl(target);
    emit instance()->urlChanged();
    // Sent even when the address is the same as before, while titleChanged is sent only for a real
    // change.
    emit instance()->pageOpened(g_url, y);
    const QString t = titleKey.isEmpty() ? QString() : Str::getBase(titleKey);
    if (t != g_title) {
        g_title = t;
        emit instance()->titleChanged();
    }
    // A page opened from another page must not overwrite the saved state with the web stage
    // itself.
    if (a->currentState() != ZT::WEB_STAGE)
        oldState = a->currentState();
    a->enterWebStage();
}

void WebStagePanel::goToUrlPage(const QString& address)
{
    // The server hands this address over: only allowed hosts open.
    if (!isAllowedAddress(QUrl(address))) {
        // The text shows up as "lastError" in supportInfo.
        ZT::setLastError(QStringLiteral("WebStagePanel.goToUrlPage: address refused"));
        return;
    }
    openPage(address, {}, true);
}

void WebStagePanel::goPenaltyPage()
{
    // The site setting must end in "/", because the path is appended as it stands here and in the
    // openers below.
    openPage(AppSettings::get().platformSite + QStringLiteral("mainpage/auth"), {}, true);
}

void WebStagePanel::OpenSettings()
{
    openPage(AppSettings::get().platformSite + lang() + QStringLiteral("/settings/"), QStringLiteral("profile"), false);
}

void WebStagePanel::OpenProfile(const QString& platformId)
{
    openPage(AppSettings::get().platformSite + lang() + QStringLiteral("/profile/") + escape(platformId),
             QStringLiteral("profile"), false);
}

void WebStagePanel::goTipsPage(const QString& platformId)
{
    // The id is escaped because it becomes part of the path.
    openPage(AppSettings::get().platformSite + lang() + QStringLiteral("/profile/") + escape(platformId)
                 + QStringLiteral("/tips"),
             QStringLiteral("send_tips"), false);
}

void WebStagePanel::goToMailPage(const QString& platformId)
{
    openPage(AppSettings::get().platformSite + lang() + QStringLiteral("/talk/add/?talk_users=") + escape(platformId),
             QStringLiteral("my_messages"), false);
}

void WebStagePanel::Close()
{
    ZT* a = ZT::app();
    if (!a)
        return;
    a->leaveWebStage(); // back to the state from before the first page
    ShellEvents::sendCloseProfile();
    UpdateUserProfile();
}

void WebStagePanel::openInBrowser()
{
    // The address is empty, and so not valid, until a first page was opened.
    if (g_url.isValid())
        WebPlatform::openInBrowser(g_url);
}

// May be called repeatedly. The page callbacks are registered on each call if a bridge is
// available; the request is sent only when no address was received and none is on its way.
void WebStagePanel::LoadAuthData()
{
    if (PageBridge* b = PageBridge::available() ? PageBridge::instance() : nullptr) {
        b->addCallback(QStringLiteral("userProfileHide"), [](const QVariant& v) {
            UpdateUserProfile(v);
            return QVariant();
        });
        b->addCallback(QStringLiteral("supportInfo"), [](const QVariant&) { return QVariant(supportInfo()); });
    }
    if (tokenKnown || tokenLoader)
        return;
    sendTokenRequest();
}

void WebStagePanel::sendTokenRequest()
{
    ZT* a = ZT::app();
    if (!a)
        return;
    // The session id goes through jsonString, so quotes or backslashes in it cannot break the
    // hand-built body.
    const QString body = QStringLiteral("{\"jsonrpc\":\"2.0\",\"method\":\"getInviteUri\",\"params\":{\"app\":\"wq\","
                                        "\"redirect_uri\":\"\",\"access_token\":")
                         + jsonString(a->config->sessionId()) + QStringLiteral("},\"id\":\"1\"}");
    QNetworkRequest req{QUrl(AppSettings::get().platformApi)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = JSONAPI::network()->post(req, body.toUtf8());
    tokenLoader = reply;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
        reply->deleteLater();
        // Clears the pointer only if it still means this reply. It has to be cleared before a
        // retry, which stores its own reply there.
        if (tokenLoader == reply)
            tokenLoader = nullptr;
        // Codes below ContentAccessDenied are network and proxy errors. From there on the server
        // did answer, so the body is parsed instead; one without a "result" string leaves the
        // address unknown and is not retried.
        if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied) {
            // A transport failure: tried again at once, at most three more times in a row.
            tokenKnown = false;
            tokenUrl.clear();
            ++tries;
            if (tries <= 3)
                sendTokenRequest();
            return;
        }
        const QJsonObject o = QJsonDocument::fromJson(reply->readAll()).object();
        const QString result = o.value(QStringLiteral("result")).toString();
        // The one-time address must lead to an allowed host, over https (http on loopback).
        tokenKnown = !result.isEmpty() && isAllowedAddress(QUrl(result));
        tokenUrl = tokenKnown ? result : QString();
        if (!result.isEmpty() && !tokenKnown)
            ZT::setLastError(QStringLiteral("WebStagePanel.LoadAuthData: sign-in address refused"));
    });
}

// Lets updateFriendLists run the ban and birthday checks once more.
void WebStagePanel::Initialize() { isBirthDayAlertShowed = false; }

void WebStagePanel::UpdateUserProfile(const QVariant&)
{
    ZT* a = ZT::app();
    if (!a || a->me->id().isEmpty())
        return;
    // Kept from before the request, so the reply can tell whether the nick really changed.
    const QString oldNick = a->me->nick();
    const QString id = a->me->id();
    // The pool answers the own record from memory; the directory is asked for a fresh one.
    UserLoaderGAE::connection()->loadUsers({id}, [oldNick, id](const QVariantMap& users) {
        ZT* a = ZT::app();
        // The user may have logged out or changed while the request ran; a record for the earlier
        // id must not be written into the current user.
        if (!a || !users.contains(id) || a->me->id() != id)
            return;
        // A temporary user parses the record, and only nick, sex and photo are copied over; the
        // other fields of the own user stay untouched.
        ZTUser fresh(id);
        fresh.importFromGAE(users.value(id).toMap());
        a->me->setNick(fresh.nick());
        a->me->setSex(fresh.sex());
        a->me->setPhoto(fresh.photo());
        // The room server is told only about a changed nick, so closing a page without an edit
        // sends nothing.
        if (a->me->nick() != oldNick)
            a->connector->call(QStringLiteral("updateNick"), {}, {a->me->nick()});
    });
}

// Works without an application object too; the nick is then empty. The stage size is the primary
// screen's, written like "1920x1080".
QVariantMap WebStagePanel::supportInfo()
{
    ZT* a = ZT::app();
    QVariantMap r;
    r.insert(QStringLiteral("userNick"), a ? a->me->nick() : QString());
    QSize size;
    if (QScreen* s = QGuiApplication::primaryScreen())
        size = s->size();
    r.insert(QStringLiteral("stageSize"), QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()));
    r.insert(QStringLiteral("lastError"), ZT::lastError());
    r.insert(QStringLiteral("cameraPermission"),
             cameraPermissionText(hooks().cameraPermission ? hooks().cameraPermission() : -1));
    r.insert(QStringLiteral("cameraNum"), hooks().cameraCount ? hooks().cameraCount() : 0);
    QObject* cam = ZTPublisher::currentCamera;
    r.insert(QStringLiteral("currentCamMuted"),
             cam ? QVariant(cam->property("muted").toBool()) : QVariant::fromValue(nullptr));
    return r;
}

// Refreshes the visible friend lists on every call. The ban and birthday checks after that are for
// logged-in users and stop once the friends have been loaded, until Initialize clears the flag.
void WebStagePanel::updateFriendLists()
{
    ZT* a = ZT::app();
    if (!a)
        return;
    if (BoxFriends::currentBox)
        BoxFriends::currentBox->GetFriendsIds();
    if (ZTChat::isGeneralRoom(ZTChat::currentRoomId()) && a->ztlayout->OnlineUsersList)
        a->ztlayout->OnlineUsersList->showOnlineFriends();
    if (isBirthDayAlertShowed || a->me->isGuest())
        return;
    a->connector->call(QStringLiteral("getOnlineBanedUsers"), [](const QVariant& reply) {
        QStringList ids;
        for (const QVariant& v : reply.toList())
            ids.append(v.toString());
        UserLoaderGAE::loadUsers(ids, [](const QMap<QString, ZTUser*>& users) {
            ZT* a = ZT::app();
            if (!a)
                return;
            // Read again here, after two replies, so the own entry is skipped for whoever is
            // logged in now.
            const QString own = a->me->id();
            for (auto it = users.constBegin(); it != users.constEnd(); ++it) {
                ZTUser* u = it.value();
                if (!u || it.key() == own)
                    continue;
                // Every loaded user in the reply except the own one is marked, while a chat line
                // appears only for friends and idols.
                u->setBanTime(3600);
                if (a->me->friends_uids().contains(it.key()) || a->me->idols().contains(it.key()))
                    hooks().banLine(it.key(), ZTChat::currentRoomId());
            }
        });
    });
    UserLoaderGAE::loadUsers(a->me->friends_uids(), [](const QMap<QString, ZTUser*>& friends) {
        // Set when the friends arrive, not when they are asked for.
        isBirthDayAlertShowed = true;
        const QDate today = hooks().today ? hooks().today() : QDate::currentDate();
        for (ZTUser* f : friends) {
            if (!f || !f->dob().isValid())
                continue;
            // The birth date is a point in time; it is turned into a local day so that it compares
            // with the local date of today.
            const QDate dob = f->dob().toLocalTime().date();
            const bool isToday = dob.day() == today.day();
            // With today 14 May 2024, a friend born 14 May 1990 is reported with true and one born
            // 15 May 1990 with false. A birth date in the current year is skipped.
            if ((isToday || dob.day() == today.day() + 1) && dob.month() == today.month() && dob.year() != today.year())
                hooks().birthDayLine(f, isToday);
        }
    });
}

void WebStagePanel::addFriendship(ZTUser* user)
{
    postFriendship(QStringLiteral("add_friendship"), user, [](ZT* a, ZTUser* u) {
        SharedPopups::systemLine(Str::getBase(QStringLiteral("friend_added")));
        // This is a copy, so the new entry counts only after setFriends_uids; the ids are the
        // keys.
        QVariantMap f = a->me->friends_uids();
        f.insert(u->id(), true);
        a->me->setFriends_uids(f);
    });
}

// The friend stays in the own list until the server answers "ok"; on any other reply the list is
// unchanged.
void WebStagePanel::removeFriend(ZTUser* user)
{
    postFriendship(QStringLiteral("remove_friendship"), user, [](ZT* a, ZTUser* u) {
        QVariantMap f = a->me->friends_uids();
        f.remove(u->id());
        a->me->setFriends_uids(f);
        SharedPopups::systemLine(Str::getBase(QStringLiteral("friendship_removed"), {u->nick()}));
    });
}

void WebStagePanel::askFriendship(ZTUser* user)
{
    ZT* a = ZT::app();
    if (!a || !user)
        return;
    // The line says the request went out only once the server took it.
    a->connector->call(
        QStringLiteral("askFriendship"),
        [](const QVariant& reply) {
        ZT* a = ZT::app();
        // Only a plain false counts as a refusal; a reply of another type, even an empty one,
        // shows the line.
        if (!a || (reply.typeId() == QMetaType::Bool && !reply.toBool()))
            return;
        SharedPopups::systemLine(Str::getBase(QStringLiteral("friend_request_added")));
        },
        {user->id(), a->me->nick()});
}

void WebStagePanel::reset()
{
    oldState.clear();
    tokenUrl.clear();
    tokenKnown = false;
    if (QNetworkReply* r = tokenLoader.data()) {
        // Disconnected before the abort, because abort() emits finished at once and the handler
        // would take the cancelled request for a network error and send a new one.
        r->disconnect();
        r->abort();
        r->deleteLater();
    }
    tokenLoader = nullptr;
    tries = 0;
    isBirthDayAlertShowed = false;
    g_title.clear();
    g_url.clear();
    hooks() = defaultHooks();
}

ZT_STATIC_RESET(WebStagePanel::reset)
ZT_REGISTER_HOOK_TABLE(WebStagePanel::Hooks, WebStagePanel::hooks(), defaultHooks())

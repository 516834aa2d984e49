/*
 * Translates between the address fragment and what the client shows. A change reported by
 * BrowserManager runs parseURL(), which opens a room, popup or layout state; updateURL() goes the
 * other way and derives a fragment from what is open. InitBrowserManager() must come first, since
 * setFragment() does nothing before it. getLog() stands apart: it fetches a page of message
 * history in two requests, first a signature and then the log itself.
 */
#include "app/deeplinks/deeplinks.h"

#include "core/staticreset.h"
#include "core/appsettings.h"
#include "app/layout/popup/ztpopuper.h"
#include "core/roomnavigator.h"
#include "app/layout/ztlayout.h"
#include "app/navigator/popupnavigator.h"
#include "app/settingsmenu/popupsettings.h"
#include "app/zt.h"
#include "layout/user/profiles.h"
#include "letters/letters.h"
#include "payment/payment.h"
#include "platform/bridge/browsermanager.h"
#include "core/jsonapi.h"
#include "translator/zttranslator.h"
#include "user/poolusers.h"
#include "user/ztuserme.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {
bool g_started = false;
// Kept apart from g_started so that a repeated InitBrowserManager() does not connect twice and
// parse each change twice.
bool g_listening = false;

QString myId() { return ZT::app() && ZT::app()->me ? ZT::app()->me->id() : QString(); }

void openPopup(const QString& cls, const QVariantMap& fields = {})
{
    ZT* a = ZT::app();
    if (!a)
        return;
    // create() may give null for a class name, and then nothing is shown.
    if (ZTPopup* p = PopUpNavigator::create(cls, fields))
        a->popuper->show(p);
}

void setLayoutState(const QString& state)
{
    if (ZT* a = ZT::app())
        a->ztlayout->setCurrentState(state);
}
} // namespace

bool DeepLinks::isUserId(const QString& id)
{
    // Uses \z and not $, because $ would also match before a final newline and let an id with a
    // line break through.
    static const QRegularExpression re(QStringLiteral("^[a-z0-9]{32}\\z"));
    return re.match(id).hasMatch();
}

// Accepts a user id, "GEN" with up to 61 more characters (64 in total), "r_" or "l_" with 1 to 64
// more, or "-2". So "GEN" alone passes and "r_" alone does not.
bool DeepLinks::isRoomId(const QString& id)
{
    static const QRegularExpression re(QStringLiteral("^(?:[a-z0-9]{32}|GEN[A-Za-z0-9_]{0,61}|[rl]_[A-Za-z0-9_]{1,64}|-2)\\z"));
    return re.match(id).hasMatch();
}

void DeepLinks::InitBrowserManager()
{
    BrowserManager* m = BrowserManager::instance();
    m->init(QString());
    g_started = true;
    if (!g_listening) {
        g_listening = true;
        // Connected after init(), so a change signalled during the first init() is not parsed.
        // Only later changes open something.
        QObject::connect(m, &BrowserManager::changed, m, [] { parseURL(); });
    }
}

bool DeepLinks::isStarted() { return g_started; }
QString DeepLinks::fragment() { return BrowserManager::instance()->fragment(); }

// Acts on the first key it recognises, in the order of the tests below and not in the order of the
// text: "mail&cam=<id>" goes to the room.
void DeepLinks::parseURL()
{
    ZT* a = ZT::app();
    if (!a)
        return;
    // Open popups are closed even when the new fragment turns out to lead nowhere.
    if (a->popuper->currentPopup())
        a->popuper->hideAll();
    const QString f = fragment();
    QHash<QString, QString> pairs;
    // The text is split before it is decoded, so an encoded "&" or "=" inside a value stays part
    // of it. A part without "=" becomes a name with an empty value, which is how plain words such
    // as "shop" are found.
    for (const QString& part : f.split(QLatin1Char('&'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString name = QUrl::fromPercentEncoding((eq < 0 ? part : part.left(eq)).toUtf8());
        const QString value = eq < 0 ? QString() : QUrl::fromPercentEncoding(part.mid(eq + 1).toUtf8());
        // The first occurrence wins: "cam=a&cam=b" keeps "a".
        if (!pairs.contains(name))
            pairs.insert(name, value);
    }
    if (pairs.contains(QStringLiteral("cam"))) {
        playID(pairs.value(QStringLiteral("cam")));
    } else if (pairs.contains(QStringLiteral("main"))) {
        setLayoutState(ZTLayout::AFISHA);
    } else if (pairs.contains(QStringLiteral("shop"))) {
        if (!a->me->isGuest())
            Payment::openShop();
    } else if (f.startsWith(QLatin1String("users/"))) {
        // Skips the 6 characters of "users/" and takes the next 32, so the "/info" that
        // updateURL() appends is ignored.
        const QString id = f.mid(6, 32);
        if (!isUserId(id))
            return; // not a user id: nothing to open
        if (id == myId()) {
            openPopup(QStringLiteral("PopUpMeUserInfo"));
        } else {
            // An anonymous user's card would give away who it is: that is the paid reveal's.
            ZTUser* u = PoolUsers::getUserById(id);
            if (u && !u->isAnonim())
                openPopup(QStringLiteral("PopUpUserActions"), {{QStringLiteral("user"), QVariant::fromValue<QObject*>(u)}});
        }
    } else if (pairs.contains(QStringLiteral("search"))) {
        openPopup(QStringLiteral("PopUpSearch"));
    } else if (pairs.contains(QStringLiteral("mail"))) {
        // A guest has no mailbox: the log-in prompt, as the letters tab gives.
        ZT* a = ZT::app();
        if (a && a->me && a->me->isGuest())
            a->showGuest();
        else
            openPopup(QStringLiteral("PopUpLetters"));
    } else if (pairs.contains(QStringLiteral("recs"))) {
        openPopup(QStringLiteral("PopUpMyRecAbout"));
    } else if (pairs.contains(QStringLiteral("settings"))) {
        openPopup(QStringLiteral("PopupSettings"));
    } else if (pairs.contains(QStringLiteral("archived"))) {
        setLayoutState(ZTLayout::NEWS);
    } else if (pairs.contains(QStringLiteral("upcoming"))) {
        setLayoutState(ZTLayout::TIMETABLE);
    } else if (pairs.contains(QStringLiteral("studio"))) {
        setLayoutState(ZTLayout::STUDIO);
    }
}

void DeepLinks::playID(const QString& id)
{
    static const QRegularExpression run(QStringLiteral("[a-z0-9]{32}"));
    // Two conditions must hold: a valid room id, and a run of 32 lower-case letters or digits
    // somewhere in it. "-2" is a valid room id but is not played from a link.
    if (!run.match(id).hasMatch() || !isRoomId(id))
        return;
    if (id == myId())
        RoomNavigator::showMyRoom();
    else if (ZT* a = ZT::app())
        a->play(id);
}

// The popup on top decides the fragment, and the layout is asked only when no listed popup is
// open. A user card with no user also falls through to the layout.
void DeepLinks::updateURL()
{
    ZT* a = ZT::app();
    if (!a)
        return;
    QString f;
    bool known = true;
    ZTPopup* p = a->popuper->currentPopup();
    if (qobject_cast<ZTPopupMainShop*>(p)) {
        f = QStringLiteral("shop");
    } else if (qobject_cast<PopUpLetters*>(p)) {
        f = QStringLiteral("mail");
    } else if (qobject_cast<PopUpMyRecAbout*>(p)) {
        f = QStringLiteral("recs");
    } else if (auto* card = qobject_cast<PopUpUserActions*>(p); card && card->user()) {
        f = QStringLiteral("users/") + card->user()->id() + QStringLiteral("/info");
    } else if (qobject_cast<PopUpSearch*>(p)) {
        f = QStringLiteral("search");
    } else if (qobject_cast<PopUpMeUserInfo*>(p)) {
        f = QStringLiteral("users/") + myId() + QStringLiteral("/info");
    } else if (qobject_cast<PopupSettings*>(p)) {
        f = QStringLiteral("settings");
    } else {
        bool unchanged = false;
        f = a->ztlayout->fragment(&unchanged);
        // When the layout reports no change or has no fragment of its own, the address is left as
        // it is instead of being cleared.
        known = !unchanged && !f.isEmpty();
    }
    if (known)
        setFragment(f);
}

void DeepLinks::setFragment(const QString& text)
{
    if (!g_started)
        return;
    BrowserManager::instance()->setFragment(text); // reported to the host; opens nothing here
}

// Reads one page of a log. The handler receives the lines, the cursor for the next page and an
// error text; an empty cursor means no further page. Pass that cursor back to continue. Without an
// application object the handler is not called.
void DeepLinks::getLog(const QString& id, const QString& type, LogHandler handler, const QString& cursor)
{
    ZT* a = ZT::app();
    if (!a)
        return;
    a->connector->call(
        QStringLiteral("getLogSig"),
        [handler, cursor](const QVariant& sig) {
        // Shared by all failure paths: it records the error and also calls the handler, so the
        // caller is not left waiting.
        const auto fail = [handler](const QString& error) {
            ZT::setLastError(QStringLiteral("ZT.getLog: ") + error);
            if (handler)
                handler({}, {}, error);
        };
        if (sig.typeId() != QMetaType::QVariantMap) {
            // Refused: the caller stops waiting all the same.
            fail(QStringLiteral("the log signature was refused"));
            return;
        }
        const QVariantMap s = sig.toMap();
        QStringList history;
        // The history the server holds belongs in front of the first page only.
        if (cursor.isEmpty()) {
            const QVariantList h = s.value(QStringLiteral("history")).toList();
            // Walks the history backwards, so a stored [c, b, a] is delivered as a, b, c ahead of
            // the page's own messages.
            for (auto it = h.crbegin(); it != h.crend(); ++it)
                history.append(it->toString());
        }
        QVariantMap form;
        // Exactly these five members of the signature reply are forwarded; one that is missing is
        // sent as an empty string.
        for (const char* k : {"app", "id", "type", "uid", "secret"})
            form.insert(QString::fromLatin1(k), s.value(QString::fromLatin1(k)).toString());
        if (!cursor.isEmpty())
            form.insert(QStringLiteral("cursor"), cursor);
        JSONAPI::load(
            AppSettings::get().messageLogRead,
            [handler, history, fail](const QVariant& body) {
            const QByteArray raw = body.toString().toUtf8();
            // An empty body is a valid answer, not an error: the caller gets the history alone and
            // no cursor.
            if (raw.trimmed().isEmpty()) {
                if (handler)
                    handler(history, {}, {});
                return;
            }
            QJsonParseError pe;
            const QJsonDocument doc = QJsonDocument::fromJson(raw, &pe);
            if (!doc.isObject()) {
                // Well-formed JSON that is not an object, such as an array, has no parse error, so
                // it needs a message of its own.
                fail(pe.error != QJsonParseError::NoError ? pe.errorString() : QStringLiteral("the page is not an object"));
                return;
            }
            const QJsonObject o = doc.object();
            QStringList lines = history;
            // A page without "messages" adds no lines, and one without "next_cursor" yields an
            // empty cursor, which ends the paging.
            for (const QJsonValue& v : o.value(QStringLiteral("messages")).toArray())
                lines.append(v.toString());
            if (handler)
                handler(lines, o.value(QStringLiteral("next_cursor")).toString(), {});
            },
            QStringLiteral("POST"), form, false, [fail] { fail(QStringLiteral("the log page could not be loaded")); });
        },
        {id, type});
}

// Both flags are cleared together with the manager, so the next InitBrowserManager() connects
// again.
void DeepLinks::reset()
{
    g_started = false;
    g_listening = false;
    BrowserManager::reset();
}

ZT_STATIC_RESET(DeepLinks::reset)

/*
 * Keeps link records by user id and serves them to the buttons that open links and the page that
 * edits them. A record is filled from a server request on first demand or straight from a supplied
 * map, and both ways run every field through normalize. Edits go the other way: typed text stays
 * on the page until save posts it and stores it in the record as typed. Records are children of
 * one cache object and the classes here hold them by QPointer, so deleting a record nulls their
 * pointers.
 */
#include "layout/user/sociallinks.h"

#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "core/ztconfig.h"
#include "platform/web/webplatform.h"
#include "user/ztuser.h"
#include "utils/str.h"

#include <QHash>

namespace {

struct Network
{
    const char* field;
    const char* scheme;
    QStringList hosts;
};

const QList<Network>& networks()
{
    static const QList<Network> n = {
        {"vk_link", "https://", {QStringLiteral("vk.com"), QStringLiteral("vkontakte.ru")}},
        {"ok_link", "http://", {QStringLiteral("ok.ru"), QStringLiteral("odnoklassniki.ru")}},
        {"fb_link", "https://", {QStringLiteral("fb.com"), QStringLiteral("facebook.com")}},
        {"tw_link", "https://", {QStringLiteral("twitter.com")}},
        {"yt_link", "https://", {QStringLiteral("youtube.com")}},
        {"mm_link", "http://", {QStringLiteral("my.mail.ru")}},
    };
    return n;
}

const QString kAny = QStringLiteral("any_link");

// The characters a stored path may hold: a query mark, an equals sign or white space ends it,
// while further slashes stay.
bool pathChar(QChar c) { return c != QLatin1Char('?') && c != QLatin1Char('=') && !c.isSpace(); }

// Records by user id; a record handed out stays alive with the cache (its parent).
struct Cache
{
    QObject owner;
    QHash<QString, QPointer<SocialLinks>> byId;
};
Cache& cache()
{
    static Cache c;
    return c;
}

// Clearing the flag before the request makes GetLinks return the record as it is while the reply
// is pending, instead of asking again.
void load(const QString& userId, SocialLinks* record)
{
    AppContext* app = AppContext::get();
    record->loadFailed = false;
    const QPointer<SocialLinks> r(record);
    const auto failed = [r] {
        if (r)
            r->loadFailed = true;
    };
    JSONAPI::GET(
        QStringLiteral("get_social_links"),
        [r, failed](const QVariant& reply) {
        if (!r)
            return;
        // A reply that is not an object counts as a failed load, so the record keeps its values
        // and the next GetLinks asks again.
        if (reply.typeId() != QMetaType::QVariantMap) {
            failed();
            return;
        }
        r->fill(reply.toMap());
        },
        {{QStringLiteral("uid"), userId}, {QStringLiteral("inst"), app && app->config ? app->config->instId() : QString()}},
        true, failed);
}

} // namespace

const QStringList& SocialLinks::fields()
{
    static const QStringList f = {QStringLiteral("vk_link"),
                                  QStringLiteral("ok_link"),
                                  QStringLiteral("fb_link"),
                                  QStringLiteral("tw_link"),
                                  QStringLiteral("yt_link"),
                                  QStringLiteral("mm_link"),
                                  kAny};
    return f;
}

SocialLinks::SocialLinks(QObject* parent)
    : QObject(parent)
{}

SocialLinks* SocialLinks::GetLinks(const QString& userId)
{
    if (userId.isEmpty())
        return nullptr;
    Cache& c = cache();
    SocialLinks* r = c.byId.value(userId);
    if (r && !r->loadFailed)
        return r;
    if (!r) {
        r = new SocialLinks(&c.owner);
        c.byId.insert(userId, r);
    }
    // A retry after a failure reuses the cached object, so holders of the pointer see the values
    // arrive through linksChanged.
    load(userId, r);
    return r;
}

// No request is made: loadFailed starts false, so later GetLinks calls return this record. The one
// it replaces stays alive under the cache owner for those still holding it.
void SocialLinks::AddLinks(const QString& userId, const QVariantMap& links)
{
    if (userId.isEmpty())
        return;
    auto* r = new SocialLinks(&cache().owner);
    r->fill(links);
    cache().byId.insert(userId, r);
}

void SocialLinks::reset()
{
    Cache& c = cache();
    c.byId.clear();
    qDeleteAll(c.owner.children());
}

QString SocialLinks::normalize(const QString& field, const QString& text)
{
    if (text.isEmpty())
        return {};
    if (field == kAny)
        return text;
    for (const Network& n : networks()) {
        if (field != QLatin1String(n.field))
            continue;
        for (qsizetype at = 0; at < text.size(); ++at) {
            for (const QString& host : n.hosts) {
                const qsizetype slash = at + host.size();
                // The length test must come first, as it keeps both at() calls inside the text.
                if (slash + 1 >= text.size() || text.at(slash) != QLatin1Char('/') || !pathChar(text.at(slash + 1))
                    || QStringView(text).mid(at, host.size()) != host)
                    continue;
                qsizetype end = slash + 1;
                // Counts only what follows the slash, so a longer path is cut at MAX_PATH
                // characters, not refused.
                while (end < text.size() && end - slash - 1 < MAX_PATH && pathChar(text.at(end)))
                    ++end;
                return QLatin1String(n.scheme) + text.mid(at, end - at);
            }
        }
    }
    return {};
}

// A percent sign is escaped too, so "a%20b" becomes "a%2520b".
QString SocialLinks::encodeAnyLink(const QString& text)
{
    // RFC 2396's reserved and the unreserved marks; letters, digits and "-_.~" Qt keeps.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral(";/?:@&=+$,!*'()#")));
}

// Replaces the whole record: a field that is absent or normalises to nothing is not stored, and
// value() then returns an empty string for it.
void SocialLinks::fill(const QVariantMap& links)
{
    m_values.clear();
    for (const QString& f : fields()) {
        const QString v = normalize(f, links.value(f).toString());
        if (!v.isEmpty())
            m_values.insert(f, v);
    }
    emit linksChanged();
}

void SocialLinks::setTyped(const QVariantMap& texts)
{
    m_values.clear();
    for (const QString& f : fields()) {
        const QString v = texts.value(f).toString();
        if (!v.isEmpty())
            m_values.insert(f, v);
    }
    emit linksChanged();
}

QVariantMap SocialLinks::toMap() const
{
    QVariantMap m;
    for (const QString& f : fields())
        m.insert(f, value(f));
    return m;
}

ZT_STATIC_RESET(SocialLinks::reset)

// --- Buttons --------------------------------------------------------------------------------

QObject* SocialButtons::user() const { return m_user.data(); }

void SocialButtons::setUser(QObject* user)
{
    auto* u = qobject_cast<ZTUser*>(user);
    // A destroyed user already reads as null here, so setting null must still go on while m_links
    // is set; otherwise the old user's links would stay.
    if (m_user == u && (u || !m_links))
        return;
    m_user = u;
    m_links = u ? SocialLinks::GetLinks(u->id()) : nullptr;
    emit userChanged();
}

bool SocialButtons::open(const QString& field)
{
    if (!m_links || !SocialLinks::fields().contains(field))
        return false;
    const QString link = m_links->value(field);
    if (link.isEmpty())
        return false;
    if (field != kAny)
        return WebPages::open(QUrl(link, QUrl::StrictMode));
    const QUrl url(SocialLinks::encodeAnyLink(link), QUrl::StrictMode);
    // Checked before the warning is shown, so the user is not asked about an address that
    // WebPages::open would refuse.
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    // The url is captured by value because the callback can outlive this call. The true returned
    // below means the warning was requested, not that a page opened.
    SharedPopups::systemText(
        Str::getBase(QStringLiteral("link_out"), {link}), [url] { WebPages::open(url); },
        Str::getBase(QStringLiteral("attention")), QStringLiteral("OK"));
    return true;
}

// --- Edit page ------------------------------------------------------------------------------

void PageEditSocialLinks::setLinks(SocialLinks* links)
{
    if (m_links == links)
        return;
    // Typed text belongs to the former record, so it is dropped with it.
    m_links = links;
    m_typed.clear();
    emit linksChanged();
    emit textsChanged();
}

QString PageEditSocialLinks::text(const QString& field) const
{
    // Tests for the key, not for empty text, so a field the user cleared stays empty instead of
    // showing the record's value again.
    if (m_typed.contains(field))
        return m_typed.value(field).toString();
    return m_links ? m_links->value(field) : QString();
}

void PageEditSocialLinks::setText(const QString& field, const QString& text)
{
    // The parameter hides the method text(), hence the qualified call. Unchanged text returns
    // early and emits nothing.
    if (!SocialLinks::fields().contains(field) || PageEditSocialLinks::text(field) == text)
        return;
    m_typed.insert(field, text);
    emit textsChanged();
}

// Posts all seven fields when at least one differs from the record; text typed and then restored
// sends nothing.
bool PageEditSocialLinks::save()
{
    if (!m_links)
        return false;
    QVariantMap texts;
    bool changed = false;
    for (const QString& f : SocialLinks::fields()) {
        texts.insert(f, text(f));
        changed = changed || text(f) != m_links->value(f);
    }
    // Must follow the loop above, since text() reads m_typed.
    m_typed.clear();
    if (!changed)
        return false;
    AppContext* app = AppContext::get();
    QVariantMap vars = texts;
    vars.insert(QStringLiteral("sid"), app && app->config ? app->config->sessionId() : QString());
    vars.insert(QStringLiteral("inst"), app && app->config ? app->config->instId() : QString());
    JSONAPI::POST(QStringLiteral("update_social_links"), {}, vars);
    // The record takes the texts without waiting for the reply, so a second save with no new
    // typing finds no difference and sends nothing.
    m_links->setTyped(texts);
    emit textsChanged();
    return true;
}

// --- Web pages ------------------------------------------------------------------------------

bool WebPages::open(const QUrl& url)
{
    // Network links reach this point straight from the buttons, so the scheme and host are tested
    // here as well.
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    return WebPlatform::openInBrowser(url);
}

/*
 * Builds a room's addresses by joining strings. The link builders read who, where and which hosts
 * from a ShareContext, so the same context and arguments give the same link; the overloads without
 * one take a new snapshot from current() on each call, so a changed login or language shows in the
 * next link. Ids and texts are percent-encoded before they are joined, which keeps a "/", "&" or
 * "#" inside them from splitting the address. networkUrl works apart from the context: it takes
 * ready-made fields and reads the network hosts from AppSettings.
 */
#include "social/sharelinks.h"

#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/preloaderconfig.h"
#include "core/ztconfig.h"
#include "user/ztuserme.h"

#include <QList>
#include <QPair>

ShareContext ShareContext::current()
{
    ShareContext c;
    const AppSettings& s = AppSettings::get();
    c.lang = PreloaderConfig::LANG();
    c.sharingSite = s.sharingSite;
    c.productSite = s.productSite;
    c.platformSite = PreloaderConfig::ZELVARA_SITE_URL();
    c.gaeUrl = PreloaderConfig::GAE_URL;
    AppContext* app = AppContext::get();
    // No application, no config and an empty instance id all end in DEFAULT_INSTANCE, so the
    // builders can tell the default instance by one comparison and need no test for an empty id.
    c.instId = app && app->config ? app->config->instId() : QString();
    if (c.instId.isEmpty())
        c.instId = ShareLinks::DEFAULT_INSTANCE;
    // Without an own user the ids stay empty and guest stays true, so the builders add no referral
    // parts.
    if (app && app->me) {
        c.myId = app->me->id();
        c.myPlatformId = app->me->zelvara_id();
        c.guest = app->me->isGuest();
    }
    return c;
}

namespace ShareLinks {

// Qt already leaves letters, digits and "-._~" alone; the second argument adds the other marks
// that encodeURIComponent keeps. Other characters are encoded from their UTF-8 bytes, so "a b/é"
// becomes "a%20b%2F%C3%A9". The result is plain ASCII, which makes fromLatin1 lossless.
QString encodeComponent(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s, "!~*'()")); }

// Qt escapes "<", ">", "&" and the double quote but not the single quote, so the result must stand
// between double quotes.
QString escapeAttribute(const QString& s) { return s.toHtmlEscaped(); }

namespace {
// A fragment, so callers append it last: platform id "42" gives "#from=rid42". An empty platform
// id gives an empty string, and getRefLink then equals getLink.
QString referral(const ShareContext& c)
{
    return c.myPlatformId.isEmpty() ? QString() : QStringLiteral("#from=rid") + encodeComponent(c.myPlatformId);
}

QString withSlash(const QString& base) { return base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'); }

// "//host[:port][/path]" of an address, without a trailing "/".
QString protocolRelative(const QString& site)
{
    // The text up to and including "://" is cut; a site without a scheme is kept whole. All
    // trailing slashes go, because getBlogCode appends a path that starts with one.
    QString s = site;
    const int scheme = s.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        s = s.mid(scheme + 3);
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return QStringLiteral("//") + s;
}

// The parameters are a list of pairs rather than a map so that they appear in the order given.
// Keys and values are encoded here, so callers pass them raw: "a&b" goes out as "a%26b".
// StrictMode makes a malformed address an invalid QUrl instead of a silently corrected one.
QUrl page(const QString& base, const QString& path, const QList<QPair<QString, QString>>& params)
{
    QStringList query;
    for (const auto& [key, value] : params)
        query << encodeComponent(key) + QLatin1Char('=') + encodeComponent(value);
    return QUrl(withSlash(base) + path + QLatin1Char('?') + query.join(QLatin1Char('&')), QUrl::StrictMode);
}
} // namespace

QString getLink(const ShareContext& c, const QString& userId)
{
    QString link = withSlash(c.sharingSite) + encodeComponent(c.lang) + QStringLiteral("/broadcast/")
                   + encodeComponent(userId);
    // The default instance is left out of the path: language "en" and user "7" end in
    // "en/broadcast/7", while instance "x" ends in "en/broadcast/7/x".
    if (c.instId != DEFAULT_INSTANCE)
        link += QLatin1Char('/') + encodeComponent(c.instId);
    return link;
}

QString getRefLink(const ShareContext& c, const QString& userId) { return getLink(c, userId) + referral(c); }

QString getLinkKostip(const ShareContext& c, const QString& userId)
{
    QString link = withSlash(c.productSite) + QStringLiteral("videochat/");
    // The target sits in the fragment, and "cam=" comes before "&rid=" in both forms. With user
    // "7" and own id "9" the link ends in "#cam=7&rid=9" on the default instance and in
    // "#servers/x/cam=7&rid=9" on instance "x".
    if (c.instId == DEFAULT_INSTANCE)
        link += QStringLiteral("#cam=") + encodeComponent(userId);
    else
        link += QStringLiteral("#servers/") + encodeComponent(c.instId) + QStringLiteral("/cam=") + encodeComponent(userId);
    if (!c.guest)
        link += QStringLiteral("&rid=") + encodeComponent(c.myId);
    return link;
}

QString getLinkForStats(const ShareContext& c, const QString& userId, qint64 coins, qint64 fame, qint64 likes,
                        qint64 fans, qint64 seconds, const QString& streamName)
{
    // The path is positional, so the default instance is written out here, unlike in getLink. The
    // numbers do not follow the argument order: coins 5, fame 6, likes 7, fans 8 and seconds 9
    // become "8/7/5/6/9".
    const QStringList parts = {encodeComponent(userId),  encodeComponent(c.instId),  QString::number(fans),
                               QString::number(likes),   QString::number(coins),     QString::number(fame),
                               QString::number(seconds), encodeComponent(streamName)};
    return withSlash(c.gaeUrl) + encodeComponent(c.lang) + QStringLiteral("/broadcast/")
           + parts.join(QLatin1Char('/')) + referral(c);
}

QString getBlogCode(const ShareContext& c, const QString& userId)
{
    // Without a scheme the frame loads over the scheme of the page that embeds it.
    QString src = protocolRelative(c.platformSite) + QStringLiteral("/pelbrookshell/iframe/ap/kite7?");
    if (!c.guest)
        src += QStringLiteral("rid=") + encodeComponent(c.myId) + QLatin1Char('&');
    // The inner address is encoded as one value, so its own "/" and "=" cannot be read as part of
    // the outer query: "servers/x/cam=7" becomes "servers%2Fx%2Fcam%3D7".
    src += QStringLiteral("huri=") + encodeComponent(QStringLiteral("servers/") + c.instId + QStringLiteral("/cam=") + userId);
    // Escaping writes the "&" between rid and huri as "&amp;", which the browser turns back when
    // it reads the attribute.
    return QStringLiteral("<iframe width=\"100%\" height=\"560\" frameborder=\"0\" allowfullscreen src=\"")
           + escapeAttribute(src) + QStringLiteral("\"></iframe>");
}

QString getRefLink(const QString& userId) { return getRefLink(ShareContext::current(), userId); }

QString getLinkForStats(const QString& userId, qint64 coins, qint64 fame, qint64 likes, qint64 fans, qint64 seconds,
                        const QString& streamName)
{
    return getLinkForStats(ShareContext::current(), userId, coins, fame, likes, fans, seconds, streamName);
}

// The networks do not share the same address: VK gets siteLink, Twitter gets pageLink and the
// others get link.
QUrl networkUrl(Network network, const ShareFields& f)
{
    const AppSettings& s = AppSettings::get();
    QList<QPair<QString, QString>> withPicture;
    switch (network) {
    case Facebook:
        return page(s.shareFacebook, QStringLiteral("sharer/sharer.php"),
                    {{QStringLiteral("u"), f.link}, {QStringLiteral("display"), QStringLiteral("popup")}});
    case VK:
        withPicture = {{QStringLiteral("url"), f.siteLink}};
        // An empty picture drops the parameter altogether, so the network is not sent a blank
        // image address.
        if (!f.picture.isEmpty())
            withPicture.append({QStringLiteral("image"), f.picture});
        withPicture.append({{QStringLiteral("title"), f.title}, {QStringLiteral("description"), f.description}});
        return page(s.shareVk, QStringLiteral("share.php"), withPicture);
    case Odnoklassniki:
        return page(s.shareOk, QStringLiteral("dk"),
                    {{QStringLiteral("st.cmd"), QStringLiteral("addShare")}, {QStringLiteral("st._surl"), f.link}});
    case MoiMir:
        withPicture = {{QStringLiteral("share_url"), f.link}};
        if (!f.picture.isEmpty())
            withPicture.append({QStringLiteral("image_url"), f.picture});
        withPicture.append({{QStringLiteral("title"), f.title}, {QStringLiteral("description"), f.description}});
        return page(s.shareMoiMir, QStringLiteral("share"), withPicture);
    case Twitter:
        return page(s.shareTwitter, QStringLiteral("intent/tweet"),
                    {{QStringLiteral("url"), f.pageLink},
                     {QStringLiteral("text"), f.title},
                     {QStringLiteral("hashtags"), f.hashtags}});
    }
    // A number cast to Network that matches no case ends here with an empty QUrl.
    return {};
}

} // namespace ShareLinks

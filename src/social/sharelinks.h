#pragma once

#include <QString>
#include <QUrl>

// The links that spread a room: the share page, the referral link, the product site's watch
// link, a finished broadcast's statistics page and the blog embed code, and the networks'
// share pages. Pure functions of a ShareContext, which current() fills from the running
// client (the instance, the language, who the user is and the configured hosts).
//
//   ShareLinks::getRefLink(ShareContext::current(), owner->id());
struct ShareContext
{
    QString lang;
    QString instId;
    QString myId;
    QString myPlatformId;
    bool guest = true;
    QString sharingSite; // ends in "/"
    QString productSite; // ends in "/"
    QString platformSite; // the platform's address, any scheme
    QString gaeUrl; // the cloud API base, ends in "/"

    static ShareContext current();
};

namespace ShareLinks {

inline const QString DEFAULT_INSTANCE = QStringLiteral("_definst_");

QString getLink(const ShareContext& c, const QString& userId);
QString getRefLink(const ShareContext& c, const QString& userId);
QString getLinkKostip(const ShareContext& c, const QString& userId);
// The path carries fans, likes, coins, fame and seconds in that order.
QString getLinkForStats(const ShareContext& c, const QString& userId, qint64 coins, qint64 fame, qint64 likes,
                        qint64 fans, qint64 seconds, const QString& streamName);
QString getBlogCode(const ShareContext& c, const QString& userId);

// The running client's forms of the two public builders.
QString getRefLink(const QString& userId);
QString getLinkForStats(const QString& userId, qint64 coins, qint64 fame, qint64 likes, qint64 fans, qint64 seconds,
                        const QString& streamName);

// The networks' share pages.
enum Network { Facebook, VK, Odnoklassniki, MoiMir, Twitter };
struct ShareFields
{
    QString link; // what most networks share
    QString siteLink; // getLinkKostip of the user
    QString pageLink; // getLink of the user, without the referral fragment
    QString picture; // empty: no picture
    QString title;
    QString description;
    QString hashtags;
};
QUrl networkUrl(Network network, const ShareFields& f);

// encodeURIComponent: everything but letters, digits and -_.!~*'() is percent-encoded.
QString encodeComponent(const QString& s);
// Text for a double-quoted HTML attribute.
QString escapeAttribute(const QString& s);

} // namespace ShareLinks

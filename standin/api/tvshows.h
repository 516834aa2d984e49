#pragma once

// The weekly shows users announce and the news feed, beside the world: the cloud API keeps
// the shows ("save_tvshow" and the rest) and the news items ("get_news", fed by
// "on_finish_broadcast"). Back to the demo shows and news when the world is reset.

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace standin {

class Standin;

struct TVShow
{
    QString id;
    QString ownerId;
    QString title;
    int start = 0; // UTC minutes of the day
    int duration = 60;
    QString week; // 7 digits, UTC days, Sunday first
    int rating = 0;
    QString clientToken; // the token of the save that made it
};

struct NewsEntry
{
    QString type; // "broadcast", "description", "tvshow"
    QString from;
    qint64 time = 0;
    QJsonObject data;
};

class TVShowStore : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxShows = 20; // per owner
    static constexpr int kMaxTitle = 100;
    static constexpr int kMaxNews = 5000; // the oldest go first

    static TVShowStore& of(Standin& s);

    QList<TVShow> showsOf(const QString& ownerId) const;
    const QList<TVShow>& shows() const { return m_shows; }
    // Creates or updates one of the owner's shows; empty with *error when refused. A new show's
    // save that carries the token of one the owner made before updates that one: a save sent
    // again after its answer was lost makes no second show.
    QString save(const QString& ownerId, const QString& showId, const TVShow& fields, QString* error,
                 const QString& clientToken = {});
    bool remove(const QString& ownerId, const QString& showId);

    const QList<NewsEntry>& news() const { return m_news; }
    void addNews(const NewsEntry& entry);
    // Drops the news item of an owner's broadcast; false when there is none.
    bool removeBroadcastNews(const QString& ownerId, const QString& broadcastId);

    // The demo shows (one starting a few minutes from now) and news of every kind.
    void seed();

private:
    explicit TVShowStore(Standin& s);
    Standin& m_s;
    QList<TVShow> m_shows;
    QList<NewsEntry> m_news;
    quint64 m_next = 1;
};

} // namespace standin

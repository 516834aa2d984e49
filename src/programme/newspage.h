#pragma once

// The news feed: finished broadcasts, users' descriptions and weekly shows as cards in a
// masonry of 280-wide columns, newest first.
//
//   auto* page = new PageUserNews(layout);   // the own feed ("get_news"); setUser: one user's
//   page->showed();                          // on the display: asks the server
//   NewsMasonry::layout(600, {100, 50, 70}); // the cards' places: two columns
//
// The own feed asks again at every visit and empties itself when it leaves the display; one
// user's feed loads once. A failed request ends in the "error" state.

#include "programme/tvshowmodel.h"
#include "user/ztuser.h"
#include "utils/objectlistmodel.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace NewsMasonry {
constexpr int COLUMN_WIDTH = 280;
constexpr int GAP = 12;
struct Result
{
    int columns = 1;
    QList<QPoint> positions;
    QList<int> columnHeights;
    int contentHeight = GAP;
};
// Places cards of these heights in list order, each in the lowest column (the leftmost of
// equals); below one column's width there is still one column.
Result layout(int width, const QList<int>& heights);
} // namespace NewsMasonry

// One item of the feed.
class NewsItem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("news items come from the cloud API")
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString from READ from CONSTANT)
    Q_PROPERTY(QDateTime date READ date CONSTANT)
    Q_PROPERTY(QVariantMap data READ data CONSTANT)
    Q_PROPERTY(QString card READ card CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString broadcastId READ broadcastId CONSTANT)
    Q_PROPERTY(QString previewUrl READ previewUrl CONSTANT)
    Q_PROPERTY(QString dateString READ dateString CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY fromUserChanged)
    Q_PROPERTY(QString durationString READ durationString CONSTANT)
    Q_PROPERTY(ZTUser* fromUser READ fromUser NOTIFY fromUserChanged)
    Q_PROPERTY(TVShowModel* tvshow READ tvshow CONSTANT)
public:
    // The card classes.
    static inline const QString YT = QStringLiteral("BroadcastNewsReplayYTRenderer");
    static inline const QString LIVE = QStringLiteral("BroadcastNewsReplayLiveRenderer");
    static inline const QString VK = QStringLiteral("BroadcastNewsReplayVKRenderer");
    static inline const QString BROADCAST = QStringLiteral("BroadcastNewsRenderer");
    static inline const QString DESCRIPTION = QStringLiteral("DescriptionRenderer");
    static inline const QString TVSHOW = QStringLiteral("TVShowRenderer");

    explicit NewsItem(const QVariantMap& item, QObject* parent = nullptr);

    // The card class of an item; empty: an empty card.
    static QString itemRendererFunction(const QVariantMap& item);
    // A preview on the video host: https unless the host is loopback; empty for ids that are
    // not plain names.
    static QString videoHostPreview(const QString& broadcastId);
    // A file of that broadcast on the video host: folder + instance + id + extension.
    static QString videoHostFile(const QString& folder, const QString& broadcastId, const QString& extension);

    QString type() const { return m_item.value(QStringLiteral("type")).toString(); }
    QString from() const { return m_item.value(QStringLiteral("from")).toString(); }
    void setFrom(const QString& id) { m_item.insert(QStringLiteral("from"), id); }
    QDateTime date() const;
    QVariantMap data() const { return m_item.value(QStringLiteral("data")).toMap(); }
    QString card() const { return itemRendererFunction(m_item); }
    QString title() const;
    QString broadcastId() const { return data().value(QStringLiteral("broadcast_id")).toString(); }
    QString previewUrl() const;
    QString dateString() const;
    // What kind of news it is, or the show's length.
    QString subtitle() const;
    // The broadcast's length in seconds as "m:ss" (or "h:mm:ss").
    QString durationString() const;
    ZTUser* fromUser() const { return m_fromUser; }
    void setFromUser(ZTUser* user);
    TVShowModel* tvshow() const { return m_show; }

signals:
    void fromUserChanged();

private:
    QVariantMap m_item;
    QPointer<ZTUser> m_fromUser;
    TVShowModel* m_show = nullptr;
};

class PageUserNews : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout or a user's news popup makes it")
    Q_PROPERTY(QString viewState READ viewState NOTIFY viewStateChanged)
    Q_PROPERTY(QAbstractItemModel* newsCollection READ newsModel CONSTANT)
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY userChanged)
public:
    static constexpr int MAX_ITEMS = 500;

    explicit PageUserNews(QObject* parent = nullptr);
    QString viewState() const { return m_state; }
    ObjectListModel<NewsItem>* newsCollection() const { return m_news; }
    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user);

    Q_INVOKABLE void showed();
    Q_INVOKABLE void hidden();
    // Drops the first item of that broadcast.
    Q_INVOKABLE void removeBroadcast(const QString& broadcastId);
    Q_INVOKABLE void cardClick(int index);
    // The masonry for the view: {"x": [...], "y": [...], "height": n}.
    Q_INVOKABLE QVariantMap masonry(int width, const QVariantList& heights) const;

signals:
    void viewStateChanged();
    void userChanged();

private:
    void setViewState(const QString& s);
    void fill(const QVariant& reply);
    QAbstractItemModel* newsModel() const { return m_news; }
    QString m_state = QStringLiteral("loading");
    ObjectListModel<NewsItem>* m_news;
    QPointer<ZTUser> m_user;
    quint64 m_generation = 0;
};

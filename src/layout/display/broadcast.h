#pragma once

#include "user/ztuser.h"
#include "utils/property.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// One broadcast: a camera, a video, a channel, a slide show, a studio stream or a game that a
// user shows in a room. Every kind, view and server callback shares this record.
//
//   Broadcast* b = Broadcasts::startPublish(owner, Broadcast::LIVE, streamName, startTS, ...);
//   b->id();          // "<owner id>_live_<start>", the registry key and part of stream names
//   b->previewURL();  // the cover when set, else the kind's preview picture
//
// Owner, kind and start are given at construction and never change, so the id never does.
// The other fields are observable. Records shared across the client belong to the registry
// (Broadcasts) and are handed out as pointers that views hold as QPointer; a record made by
// importFromFMS and not registered belongs to whoever made it.
class Broadcast : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("broadcasts come from the registry")
    ZT_PROPERTY(QString, peerIdFirst, setPeerIdFirst)
    ZT_PROPERTY(QString, peerIdSecond, setPeerIdSecond)
    ZT_PROPERTY(QString, playerSecond, setPlayerSecond)
    ZT_PROPERTY(QString, playerFirst, setPlayerFirst)
    ZT_PROPERTY(int, duration, setDuration, 0)
    ZT_PROPERTY(QString, title, setTitle)
    ZT_PROPERTY(QString, lang, setLang)
    ZT_PROPERTY(int, viewers, setViewers, 1)
    ZT_PROPERTY(QImage, preview, setPreview)
    ZT_PROPERTY(QImage, nextPreview, setNextPreview)
    ZT_PROPERTY(QString, streamName, setStreamName)
    ZT_PROPERTY(QString, roomId, setRoomId)
    ZT_PROPERTY(QString, coverURL, setCoverURL)
    Q_PROPERTY(double startTS READ startTS CONSTANT)
    Q_PROPERTY(ZTUser* user READ user CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(double rating READ rating WRITE setRating NOTIFY ratingChanged)

public:
    static inline const QString LIVE = QStringLiteral("live");
    static inline const QString YOUTUBE = QStringLiteral("youtube");
    static inline const QString VK = QStringLiteral("vk");
    static inline const QString BROADCAST = QStringLiteral("broadcast");
    static inline const QString NESGAME = QStringLiteral("nesgame");
    static inline const QString GDECK = QStringLiteral("gdeck");
    static inline const QString RADIO = QStringLiteral("radio");
    static inline const QString SLIDESHOW = QStringLiteral("slideshow");
    static inline const QString TV_HTML = QStringLiteral("tv_html");
    static inline const QString TV = QStringLiteral("tv");

    // The live preview's query number changes every this many ms (half of it after start).
    static constexpr qint64 PREVIEW_PERIOD_MS = 300000;

    // The owner is never absent: a null owner takes the pool's placeholder record "".
    Broadcast(ZTUser* owner, const QString& type, double startTS, QObject* parent = nullptr);

    ZTUser* user() const { return m_user; }
    QString type() const { return m_type; }
    double startTS() const { return m_startTS; }
    QString id() const { return m_id; }

    // Ordering of the broadcast grid; writing is accepted and ignored.
    double rating() const;
    void setRating(double) {}

    // Reads a chat-server broadcast object; the record is not registered.
    static Broadcast* importFromFMS(const QVariantMap& object, QObject* parent = nullptr);
    // The id of an owner, kind and start: the start's shortest decimal text (plain digits for
    // a whole number of ms, never an exponent).
    static QString makeId(const QString& ownerId, const QString& type, double startTS);
    static QString numberText(double value);
    // An https address without user part on a host of `[vk] media_hosts` (or a subdomain).
    static bool isVkMediaAddress(const QUrl& url);

    // The preview picture of a kind; every server-supplied name is one percent-encoded path
    // segment, so no name changes what the address points at.
    static QString getPreviewURL(const QString& type, const QString& streamName, const ZTUser* owner = nullptr);
    static QString getLivePreviewURL(const QString& userId, const QString& suffix = {});
    // n of the live preview's "?n": ms since start / 300000, halves up.
    static qint64 previewPeriod();

    // A cover address another user handed over, as it may be loaded: https from a host of the
    // broadcast's kind (the video hosting's thumbnails for "youtube", the `[vk] media_hosts`
    // and their subdomains for "vk", the platform site for the others); empty otherwise, so
    // the kind's own preview shows. Any other host would learn every viewer's address.
    static QString acceptedCover(const QString& type, const QString& address);

    Q_INVOKABLE QString previewURL() const;
    // Fetches the preview; a cached picture shows at once, a downloaded one waits in
    // nextPreview until the next call of this or refreshPreview.
    Q_INVOKABLE void updatePreview();
    Q_INVOKABLE void refreshPreview();
    // Drops the preview's load in progress (the broadcast has gone).
    void cancelPreview();

    bool isPublic() const; // shown in the owner's own room

signals:
    void ratingChanged();

private:
    QPointer<ZTUser> m_user;
    QString m_type;
    double m_startTS;
    QString m_id;
};

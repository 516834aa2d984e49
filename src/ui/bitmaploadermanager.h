#pragma once

#include "platform/clock/timers.h"
#include "ui/queuehash.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Takes the picture, or a null image when it could not be had.
using BitmapCallback = std::function<void(const QImage&)>;

// Every picture the client shows from the network: one load per address however many
// widgets ask, decoded off the event thread within picture::Limits::picture() (JPEG and PNG
// only), cached for a minute after its last use, retried after 2, 4 and 6 seconds,
// cropped to a 100 x 100 square for avatars. Short texts and nicks get a letter picture.
// A requester is identified by its receiver object: it is called at most once per request,
// never after it is destroyed, and unload() withdraws it; a load nobody waits for any more is
// cancelled.
class BitmapLoaderManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int AVATAR_SIZE = 100;
    static constexpr qint64 CACHE_TIME = 60000;
    static constexpr int MAX_FAILURES = 4;
    // What a picture may cost to fetch; what it may cost to decode is picture::Limits::picture().
    static constexpr qint64 MAX_BYTES = 16 * 1024 * 1024;
    static constexpr qint64 FETCH_TIMEOUT = 20000;

    static BitmapLoaderManager* instance();

    static void load(const QString& address, QObject* receiver, BitmapCallback callback, bool avatar = false);
    static void loadUserPhoto(const QString& address, QObject* receiver, BitmapCallback callback);
    static void loadGAEImage(const QString& name, QObject* receiver, BitmapCallback callback);
    static void loadImage(const QString& name, QObject* receiver, BitmapCallback callback);
    static void unload(const QString& address, QObject* receiver);

    // The cache key of an address: the first "https://" reads "http://", so both schemes
    // share one entry and one load. The load itself keeps the scheme it was asked with.
    static QString keyOf(const QString& address);
    // True when the key names no picture address but a nick or another short text.
    static bool isLetterKey(const QString& key);

    // Settings of the application: the cloud API base (GAE_URL) and the local-test flag.
    static void setGaeUrl(const QString& url);
    static void setLocalTest(bool on);
    // The network access (tests give their own); nullptr restores the default.
    static void setNetworkAccessManager(QNetworkAccessManager* nam);

    static QImage cached(const QString& address);
    static bool isLoading(const QString& address);
    static int loadingCount();
    // Drops the cache and the loads in progress, without calling anybody (tests, stop).
    static void reset();

private:
    struct Waiter
    {
        const QObject* id;
        QPointer<QObject> receiver;
        BitmapCallback callback;
    };
    struct Loader
    {
        QString id; // the key
        QString fetchUrl; // the address as asked, scheme kept
        int loadCount = 0;
        bool isAvatar = false;
        quint64 serial = 0; // tells a load from a later one of the same address
        QList<Waiter> callbacks;
        QPointer<QNetworkReply> reply;
        TimerId retry = 0;
    };

    BitmapLoaderManager();
    QNetworkAccessManager* nam();
    void start(Loader* loader);
    void finished(const QString& key, QNetworkReply* reply);
    void failed(Loader* loader);
    void deliver(QList<Waiter> waiters, const QImage& image);
    static QImage decode(const QByteArray& data);
    static QImage cropAvatar(const QImage& image);

    QueueHash<QImage> m_loadeds{CACHE_TIME};
    QHash<QString, Loader*> m_loadings;
    QPointer<QNetworkAccessManager> m_customNam;
    QNetworkAccessManager* m_ownNam = nullptr;
    QString m_gaeUrl;
    bool m_localTest = false;
};

// Letter pictures for users without a photo: the first letter, upper-cased, in white on a
// colour derived from the whole text.
class AvatarGenerator
{
public:
    static QImage generate(const QString& text, int width, int height);
    // The picture of a user who hides behind the anonymous nick: the same for everybody.
    static QImage anonymous(int width, int height);
    static inline const QColor ANONYMOUS_FILL{0x8A9099};
    static QString letterOf(const QString& text);
    // HSB (hue = sum of UTF-16 code units mod 360, saturation 0.6, brightness 0.8).
    static QColor colorOf(const QString& text);
    static int hueOf(const QString& text);

private:
    static QImage picture(const QColor& fill, const QString& letter, int width, int height);
};

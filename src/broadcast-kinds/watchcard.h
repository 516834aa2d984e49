#pragma once

#include "app/layout/popup/ztpopup.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Broadcast;
class ZTUser;

// The preview tile of a broadcast: its picture with a badge of its kind, or the owner's
// avatar on a smaller tile when the owner broadcasts nothing. Everything is decided once,
// when build() runs; later changes of the broadcast do not change the state or the badge.
//
//   TVChannelPreview tile;
//   tile.setUserId(uid);      // or setTvChannel(b)
//   tile.build();             // state "live", "youtube", ..., "off"
class TVChannelPreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Broadcast* tvChannel READ tvChannel WRITE setTvChannel NOTIFY builtChanged)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY builtChanged)
    Q_PROPERTY(QString state READ state NOTIFY builtChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY builtChanged)
    Q_PROPERTY(QString badgeColor READ badgeColor NOTIFY builtChanged)
    Q_PROPERTY(bool badgeShown READ badgeShown NOTIFY builtChanged)
    Q_PROPERTY(int tileWidth READ tileWidth NOTIFY builtChanged)
    Q_PROPERTY(int tileHeight READ tileHeight NOTIFY builtChanged)
    Q_PROPERTY(bool hasBackground READ hasBackground NOTIFY builtChanged)
    Q_PROPERTY(QString pictureURL READ pictureURL NOTIFY builtChanged)
    Q_PROPERTY(QString avatarURL READ avatarURL NOTIFY avatarURLChanged)
public:
    explicit TVChannelPreview(QObject* parent = nullptr);

    Broadcast* tvChannel() const { return m_channel; }
    void setTvChannel(Broadcast* b);
    QString userId() const { return m_userId; }
    void setUserId(const QString& id);

    Q_INVOKABLE void build();
    QString state() const { return m_state; }
    QString badgeText() const { return m_badgeText; }
    QString badgeColor() const { return m_badgeColor; }
    bool badgeShown() const { return !m_badgeText.isEmpty(); }
    int tileWidth() const { return m_state == QLatin1String("off") ? 110 : 200; }
    int tileHeight() const { return m_state == QLatin1String("off") ? 110 : 150; }
    bool hasBackground() const;
    QString pictureURL() const;
    QString avatarURL() const { return m_avatarURL; }

    // The minute reached in the current pass of a looping video, "/" and its length in
    // minutes (halves up): now and start in ms, duration in s; a duration of 0 gives "0/0".
    static QString getYouTubeTimer(double now, double start, double duration);

signals:
    void builtChanged();
    void avatarURLChanged();

private:
    QPointer<Broadcast> m_channel;
    QString m_userId;
    QString m_state = QStringLiteral("youtube");
    QString m_badgeText;
    QString m_badgeColor;
    QString m_avatarURL;
    bool m_built = false;
};

// The card a chat watch link opens: a running broadcast's tile, its owner and a button into
// the owner's room. The owner's full record is asked for when the broadcast is given.
class PopUpWatchAccept : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the chat's watch link")
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopUpWatchAccept.qml")
    Q_PROPERTY(Broadcast* broadcast READ broadcast WRITE setBroadcast NOTIFY broadcastChanged)
    Q_PROPERTY(ZTUser* owner READ owner NOTIFY ownerChanged)
    Q_PROPERTY(TVChannelPreview* tile READ tile CONSTANT)
public:
    explicit PopUpWatchAccept(QObject* parent = nullptr);
    Broadcast* broadcast() const { return m_broadcast; }
    void setBroadcast(Broadcast* b);
    ZTUser* owner() const { return m_owner; }
    TVChannelPreview* tile() const { return m_tile; }

    // Closes the card, then enters the owner's room.
    Q_INVOKABLE void goClick();

signals:
    void broadcastChanged();
    void ownerChanged();

private:
    QPointer<Broadcast> m_broadcast;
    QPointer<ZTUser> m_owner;
    TVChannelPreview* m_tile;
};

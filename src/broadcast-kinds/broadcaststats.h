#pragma once

#include <functional>

#include "app/layout/popup/ztpopup.h"
#include "platform/media/framesource.h"
#include "layout/display/broadcast.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class StillPicture;
class ZTUser;

// What a finished own broadcast brought in, and the counters of the running one.
//
//   PopUpBroadcatStats::ownBroadcastStarted();           // zero, and count from now
//   PopUpBroadcatStats::moneyAndFameChanging(+5, +1);   // the chat server's new totals
//   PopUpBroadcatStats::ownBroadcastEnded();            // nothing counts any more
//   PopUpNavigator::show(new PopUpBroadcatStats(b, parent));
//
// The counters are the client's, shared by every popup: coins and fame are the net changes
// since the own broadcast began, likes the votes paid in the round of the own room, fans the
// users who became fans. They count from the own broadcast's start until it ends. The popup
// clamps a negative coin or fame count to 0 when it is made, shows the fans (a link to their
// list), the broadcast's picture and how long it ran, and sends a camera or game broadcast's
// last preview to the video server under the broadcast's id.
class PopUpBroadcatStats : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made when the own broadcast ends")
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopUpBroadcatStats.qml")
    Q_PROPERTY(Broadcast* broadcast READ broadcastObject CONSTANT)
    Q_PROPERTY(int money READ money CONSTANT)
    Q_PROPERTY(int fame READ fame CONSTANT)
    Q_PROPERTY(int likes READ likes CONSTANT)
    Q_PROPERTY(int fansCount READ fansCount CONSTANT)
    Q_PROPERTY(QString fansText READ fansText CONSTANT)
    Q_PROPERTY(QString durationText READ durationText NOTIFY durationChanged)
    Q_PROPERTY(media::VideoFrameSource* picture READ picture CONSTANT)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY pictureChanged)
    Q_PROPERTY(bool canShare READ canShare CONSTANT)
    Q_PROPERTY(bool canReplay READ canReplay CONSTANT)
public:
    static constexpr int PREVIEW_QUALITY = 80;

    PopUpBroadcatStats(Broadcast* broadcast, QObject* parent = nullptr);
    ~PopUpBroadcatStats() override;

    QPointer<Broadcast> broadcast;
    static int newFame;
    static int newMoney;
    static int newLikes;
    static QMap<QString, QPointer<ZTUser>> newFans;

    static void ownBroadcastStarted();
    static void ownBroadcastEnded();
    static bool isCounting();
    // The chat server's callbacks: the change of the own coins and fame before the record
    // takes the new totals; a paid vote in a round ("RoundOwner"); a fan who came or went.
    static void moneyAndFameChanging(int moneyDelta, int fameDelta);
    static void roundMoney(const QVariantMap& round);
    static void fanAdded(const QString& fanId);
    static void fanRemoved(const QString& fanId);

    // "stats_sharing_descr" with the first "{0}", "{fans}", "{money}", "{fame}", "{likes}" and
    // "{duration}" (minutes, a started one counting) replaced.
    static QString shareText(const QString& pattern, const QString& nick, int fans, int money, int fame, int likes,
                             qint64 seconds);
    // The whole seconds since the broadcast's start, by server time.
    qint64 elapsedSeconds() const;

    Broadcast* broadcastObject() const { return broadcast; }
    int money() const { return newMoney; }
    int fame() const { return newFame; }
    int likes() const { return newLikes; }
    int fansCount() const { return int(newFans.size()); }
    QString fansText() const;
    QString durationText() const;
    media::VideoFrameSource* picture() const;
    bool hasPicture() const;
    bool canShare() const;
    bool canReplay() const;
    // Whether this broadcast's last preview goes to the video server, and whether it went.
    bool sendsPreview() const;
    bool previewSent() const { return m_previewSent; }

    Q_INVOKABLE void fansClick();
    Q_INVOKABLE void shareClick();
    Q_INVOKABLE void replayClick();

signals:
    void durationChanged();
    void pictureChanged();

protected:
    void cleanUp() override;

private:
    void sendPreview();

    std::function<void()> m_gameUpload;

    StillPicture* m_picture; // a media::VideoFrameSource
    bool m_previewSent = false;
};

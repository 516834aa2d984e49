#pragma once

#include "app/layout/popup/ztpopup.h"
#include "utils/objectlistmodel.h"
#include "utils/property.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class Broadcast;

// One TV channel or radio station of the fixed tables. A channel broadcast names its row only
// by id (the stream name), so every client must hold the same ids; the stream address of a
// row comes from the settings.
class MediaModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("rows come from TVTable and RadioTable")
    ZT_PROPERTY(int, id, setId, 0)
    ZT_PROPERTY(QString, title, setTitle)
    ZT_PROPERTY(QString, genre, setGenre)
    ZT_PROPERTY(QString, lang, setLang, QStringLiteral("ru"))
    ZT_PROPERTY(int, rating, setRating, 0)
    ZT_PROPERTY(bool, isHTML, setIsHTML, false)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString previewURL READ previewURL CONSTANT)
    Q_PROPERTY(QString kind READ kind CONSTANT)
public:
    MediaModel(const QString& kind, QObject* parent = nullptr);

    // The stored address with the provider's rewrite applied (see rewrite()).
    QString url() const;
    void setUrl(const QString& url);
    QString storedUrl() const { return m_url; }
    // "tv" or "radio": the broadcast type of the row (an HTML row's is "tv_html").
    QString kind() const { return m_kind; }
    QString broadcastType() const;
    QString previewURL() const;

    // The address rewrite of one TV provider: the first `from` becomes `to`, and then the
    // first "playlist.m3u8" becomes "index-<t>-now.m3u8", t the device clock's seconds minus
    // 60 as a 32-bit number; an address without `from` (or an empty `from`) is unchanged.
    static QString rewrite(const QString& address, const QString& from, const QString& to, qint64 nowMs);

signals:
    void urlChanged();

private:
    QString m_kind;
    QString m_url;
};

// The TV channels, by id, in table order (rating counts from 1 in the order of addTVChannel).
class TVTable
{
public:
    static MediaModel* getTV(int id);
    static QList<MediaModel*> channels(); // in table order
    static const QMap<int, MediaModel*>& tvchannels();
    static void reset();
};

// The radio stations, by id, in table order.
class RadioTable
{
public:
    static MediaModel* getRadio(int id);
    static QList<MediaModel*> stations();
    static const QMap<int, MediaModel*>& radios();
    static void reset();
};

// The list popups of the two tables: choosing a row starts its broadcast, into the own room or,
// with a parent broadcast, into the parent's room through the guest-camera wait popup.
class PopUpMediaList : public ZTPopup
{
    Q_OBJECT
    Q_PROPERTY(QObject* radioList READ radioList CONSTANT)
    Q_PROPERTY(Broadcast* parentBroadcast READ parentBroadcast WRITE setParentBroadcast NOTIFY parentBroadcastChanged)
public:
    explicit PopUpMediaList(QObject* parent = nullptr);
    QObject* radioList() { return &m_list; }
    ObjectListModel<MediaModel>& list() { return m_list; }
    Broadcast* parentBroadcast() const { return m_parent; }
    void setParentBroadcast(Broadcast* b);
    // The row of the list chosen.
    Q_INVOKABLE void select(int index);

signals:
    void parentBroadcastChanged();

protected:
    virtual void start(MediaModel* record) = 0;
    void fill(QList<MediaModel*> rows);

private:
    ObjectListModel<MediaModel> m_list;
    QPointer<Broadcast> m_parent;
};

class PopUpTVList : public PopUpMediaList
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopUpTVList.qml")
public:
    explicit PopUpTVList(QObject* parent = nullptr);
    // Hides the list and starts the channel ("tv", or "tv_html" for an HTML row).
    Q_INVOKABLE void startMedia(MediaModel* record);

protected:
    void start(MediaModel* record) override { startMedia(record); }
};

class PopUpRadioList : public PopUpMediaList
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopUpRadioList.qml")
public:
    explicit PopUpRadioList(QObject* parent = nullptr);
    Q_INVOKABLE void startRadio(MediaModel* record);

protected:
    void start(MediaModel* record) override { startRadio(record); }
};

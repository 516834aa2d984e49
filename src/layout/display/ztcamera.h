#pragma once

#include "layout/display/broadcast.h"
#include "layout/display/displayboxlive.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The rank badge of a grid tile: the crown of the current king or queen, else zero to five
// stars by a value of the tile (its broadcast's rating).
class ZTPlusIndicator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Broadcast* broadcast READ broadcast WRITE setBroadcast NOTIFY changed)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(QString currentState READ currentState NOTIFY changed)
    // The star strip's width in the state (20 a star), and whether the plate shows.
    Q_PROPERTY(int starsWidth READ starsWidth NOTIFY changed)
    Q_PROPERTY(bool plate READ plate NOTIFY changed)
public:
    explicit ZTPlusIndicator(QObject* parent = nullptr);

    // "king", "queen", "star5" ... "star1" or "none", first match wins.
    Q_INVOKABLE static QString getCurrentState(const Broadcast* broadcast, double value);
    static int starsOf(const QString& state);

    Broadcast* broadcast() const { return m_broadcast; }
    void setBroadcast(Broadcast* b);
    double value() const { return m_value; }
    void setValue(double v);
    QString currentState() const { return getCurrentState(m_broadcast, m_value); }
    int starsWidth() const { return 20 * starsOf(currentState()); }
    bool plate() const { return currentState() != QLatin1String("none"); }

signals:
    void changed();

private:
    QPointer<Broadcast> m_broadcast;
    double m_value = 0;
};

// A tile of the grid (its item renderer): the broadcast's preview, its caption with a shadow,
// the language flag, the kind badge and the rank badge. Badge and shadow are decided when
// the tile receives its broadcast, each time it receives one, and not refreshed while it
// stays. A click enters the room where the broadcast is shown, then makes it the room's
// current broadcast; a broadcast without a room does nothing.
class ZTCamera : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Broadcast* broadcast READ broadcast WRITE setBroadcast NOTIFY broadcastChanged)
    Q_PROPERTY(QString title READ title NOTIFY broadcastChanged)
    Q_PROPERTY(bool hasBadge READ hasBadge NOTIFY broadcastChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY broadcastChanged)
    Q_PROPERTY(QColor badgeColor READ badgeColor NOTIFY broadcastChanged)
    Q_PROPERTY(bool shadowVisible READ shadowVisible NOTIFY broadcastChanged)
    Q_PROPERTY(QString flagUrl READ flagUrl NOTIFY broadcastChanged)
    Q_PROPERTY(double indicatorValue READ indicatorValue NOTIFY broadcastChanged)
    Q_PROPERTY(media::VideoFrameSource* preview READ preview CONSTANT)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY previewChanged)
public:
    explicit ZTCamera(QObject* parent = nullptr);

    Broadcast* broadcast() const { return m_broadcast; }
    void setBroadcast(Broadcast* b);

    // The caption of a broadcast.
    Q_INVOKABLE static QString getTitle(const Broadcast* broadcast);
    // The kind badge's text and background (24-bit RGB), none for kinds without one.
    static bool badgeFor(const Broadcast* broadcast, qint64 serverTimeMs, QString* text, quint32* color);

    QString title() const { return m_title; }
    bool hasBadge() const { return !m_badgeText.isEmpty(); }
    QString badgeText() const { return m_badgeText; }
    QColor badgeColor() const { return QColor::fromRgb(m_badgeColor); }
    bool shadowVisible() const { return m_shadow; }
    QString flagUrl() const;
    double indicatorValue() const;
    media::VideoFrameSource* preview() const { return m_preview; }
    bool hasPreview() const { return m_preview->videoHeight() > 0; }

    Q_INVOKABLE void click();

signals:
    void broadcastChanged();
    void previewChanged();

private:
    void showPreview();

    QPointer<Broadcast> m_broadcast;
    QString m_title;
    QString m_badgeText;
    quint32 m_badgeColor = 0;
    bool m_shadow = false;
    StillPicture* m_preview;
    QMetaObject::Connection m_previewWatch;
};

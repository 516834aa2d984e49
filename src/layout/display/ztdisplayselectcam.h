#pragma once

#include "layout/display/broadcast.h"
#include "utils/objectlistmodel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// One place of the grid: a broadcast's tile, or an empty slot that keeps its place.
class CamSlot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the grid makes its places")
    Q_PROPERTY(Broadcast* broadcast READ broadcast NOTIFY broadcastChanged)
public:
    explicit CamSlot(Broadcast* b = nullptr, QObject* parent = nullptr);
    Broadcast* broadcast() const { return m_broadcast; }
    void setBroadcast(Broadcast* b);

signals:
    void broadcastChanged();

private:
    QPointer<Broadcast> m_broadcast;
    QMetaObject::Connection m_gone;
};

// The grid of live broadcasts (the camera list): the main page's tiles, best-rated first. The
// main layout makes one as its `general`, shown in its states "afisha" and "city".
//
//   grid->reload();        // rebuilt when due: forced, never before, empty, or 20 s passed
//   grid->addCam(b);       // a starting broadcast takes the first empty place, else the end
//   grid->removeCam(b);    // its tile becomes an empty place; no other tile moves
//
// It follows the registry (Broadcasts): every start is handed over by addCam, every end by
// removeCam; the chat server's list puts it into "loading", where addCam does nothing, and,
// once read, reloads it. Only a rebuild re-sorts the tiles and closes the gaps, so tiles stay
// where the user saw them. A tile asks its broadcast's preview picture when the view shows it
// (`tileShown`: the view makes tiles only for the places on screen), so a list of thousands
// loads only what is seen; the view reports the grid's coming and going (`addedToStage`,
// `removedFromStage`), and showing it again within 20 s brings the old tiles back as they
// were. Hidden: the broadcasts of owners complained about in this run and of rooms locked to
// the user (moderators and administrators see all; an owner always sees his own).
class ZTDisplaySelectCam : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes the camera list")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY changed)
    Q_PROPERTY(QObject* camsProvider READ camsProvider CONSTANT)
    Q_PROPERTY(int columnWidth READ columnWidth NOTIFY sizeChanged)
    Q_PROPERTY(int rowHeight READ rowHeight NOTIFY sizeChanged)
    Q_PROPERTY(int horizontalGap READ horizontalGap CONSTANT)
    Q_PROPERTY(int columns READ columns NOTIFY sizeChanged)
public:
    static constexpr qint64 RELOAD_PERIOD_MS = 20000;
    static constexpr int TILE_WIDTH = 200;
    static constexpr int HORIZONTAL_GAP = 6;
    static constexpr int EDGE = 9;

    explicit ZTDisplaySelectCam(QObject* parent = nullptr);
    ~ZTDisplaySelectCam() override;

    QString currentState() const { return m_state; }
    void setCurrentState(const QString& s);
    QObject* camsProvider() { return &m_cams; }
    // The items in tile order: none for an empty place.
    QList<Broadcast*> items() const;

    // Empties the list, empty places included; the state stays.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void reload(bool force = false);
    void addCam(Broadcast* broadcast);
    void removeCam(Broadcast* broadcast);
    // Whether the visibility rule hides a broadcast from the own user.
    static bool hidePrivateAndComplainedCam(const Broadcast* broadcast);
    // The renderer of an item: "camera" for a broadcast, "empty" for an empty place.
    Q_INVOKABLE QString getItemFactory(QObject* item) const;
    // The view made a tile for a place, or the place's broadcast changed: its preview loads.
    Q_INVOKABLE void tileShown(CamSlot* slot);

    // The tile size from the grid's width: 4:3 tiles about 200 wide, at least one column.
    Q_INVOKABLE void setActualSize(double width, double height);
    int columnWidth() const { return m_columnWidth; }
    int rowHeight() const { return m_rowHeight; }
    int horizontalGap() const { return HORIZONTAL_GAP; }
    int columns() const { return m_columns; }

    // The view: the grid came on the display (a reload unless it is loading), or left it.
    Q_INVOKABLE void addedToStage();
    Q_INVOKABLE void removedFromStage();

    int clears() const { return m_clears; }
    int reloads() const { return m_reloads; }
    int rebuilds() const { return m_rebuilds; }
    static qint64 lastRealodTime;

signals:
    void changed();
    void sizeChanged();

private:
    QString m_state = QStringLiteral("loading");
    ObjectListModel<CamSlot> m_cams{ObjectListModelBase::OwnsItems};
    int m_columnWidth = 0;
    int m_rowHeight = 0;
    int m_columns = 1;
    int m_clears = 0;
    int m_reloads = 0;
    int m_rebuilds = 0;
};

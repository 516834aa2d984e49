#pragma once

// The small views that show a legion wherever one is shown: its emblem in a rank frame, the
// emblem alone as a button, the preview of a picture chosen as the new emblem, the rank as
// five stars, and a signed fame change. `LegionNick.qml` and `FameDelta.qml` (module
// ZT.Legions) sit on top of `LegionActions` and `FameDeltaModel`.
//
//   LegionEmblema { legionId: legion.id; user: member; isSmall: true }
//   LegionEmblemaSimple { legionId: owner.legionId; onClicked: ... }
//   EmblemaPrev { id: prev; source: bytesOfTheChosenFile }   // prev.getBitmapData() -> ARGB
//   LegionStatusIndikator { userId: member.id; stars: member.stars; edit: iOwnTheLegion }
//   LegionNick { legion: someLegionModel }
//   FameDelta { fame: -4 }
//
// Emblems come from the application's emblem loader and are decoded off the event thread
// within the loader's limits (JPEG or PNG only); a late picture of an id the widget no longer
// shows is dropped.

#include "layout/legions/legionmodel.h"
#include "user/ztuser.h"
#include "utils/hooktable.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ZTPopup;

// What the legion views ask of other features, installed by the composition root.
struct LegionHooks
{
    // A popup by class name with its fields, shown; null when none is registered.
    std::function<ZTPopup*(const QString& className, const QVariantMap& fields)> openPopup;
    // The own-profile popup on its page "legion".
    std::function<void()> openOwnLegionPage;
    ZT_HOOK_TABLE(LegionHooks, openPopup, openOwnLegionPage)
    static LegionHooks& get();
    static void reset();
};

// The picture part shared by both emblem widgets: the legion id and its loaded picture.
class LegionEmblemBase : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QString legionId READ legionId WRITE setLegionId NOTIFY legionIdChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
public:
    explicit LegionEmblemBase(QQuickItem* parent = nullptr);
    ~LegionEmblemBase() override;

    QString legionId() const { return m_legionId; }
    void setLegionId(const QString& id);
    bool hasImage() const { return !m_image.isNull(); }
    QImage image() const { return m_image; }

    // Asks the emblem loader again (after a new emblem was put into its cache). Not named
    // update: that is QQuickItem's repaint.
    Q_INVOKABLE void updateEmblem();

signals:
    void legionIdChanged();
    void imageChanged();

protected:
    QImage m_image;

private:
    void setImage(const QImage& image);

    QString m_legionId;
    quint64 m_generation = 0;
};

// A legion's emblem: the uploaded picture clipped to an ellipse inside the frame of the
// viewed member's rank (6 stands for the owner). Two frame sets, large and small (`isSmall`).
class LegionEmblema : public LegionEmblemBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isSmall READ isSmall WRITE setIsSmall NOTIFY isSmallChanged)
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(int stars READ stars NOTIFY starsChanged)
public:
    static constexpr int LARGE_SIZE = 90;
    static constexpr int SMALL_SIZE = 44;
    static constexpr int OWNER_RANK = 6;

    explicit LegionEmblema(QQuickItem* parent = nullptr);

    bool isSmall() const { return m_isSmall; }
    void setIsSmall(bool small);
    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user);
    int stars() const { return m_stars; }
    // The ellipse the picture is clipped to, in the frame's own pixels.
    QRectF elMask() const;
    // The frame picture of a rank and set: "studio_000" ... "studio_005", "_l" for the large set.
    static QString framePicture(int rank, bool small);

    void paint(QPainter* painter) override;

signals:
    void isSmallChanged();
    void userChanged();
    void starsChanged();

private:
    void setStarsShown(int stars);

    bool m_isSmall = false;
    QPointer<ZTUser> m_user;
    int m_stars = OWNER_RANK;
    QImage m_frame;
};

// The emblem's picture alone, as a button ("normal", "over", "down", "disable").
class LegionEmblemaSimple : public LegionEmblemBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString state READ butState NOTIFY butStateChanged)
public:
    explicit LegionEmblemaSimple(QQuickItem* parent = nullptr);
    QString butState() const;
    void paint(QPainter* painter) override;

signals:
    void clicked();
    void butStateChanged();

protected:
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    bool m_over = false;
    bool m_down = false;
};

// The preview of a picture the owner chose as the new emblem, fitted into 154 x 154 (or a
// fixed size) and never enlarged; `getBitmapData` is what gets uploaded.
class EmblemaPrev : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool isLoad READ isLoad NOTIFY isLoadChanged)
    Q_PROPERTY(int hardWidth MEMBER m_hardWidth NOTIFY hardSizeChanged)
    Q_PROPERTY(int hardHeight MEMBER m_hardHeight NOTIFY hardSizeChanged)
    Q_PROPERTY(bool showed READ showed WRITE setShowed NOTIFY showedChanged)
public:
    static constexpr int BOX = 154;

    explicit EmblemaPrev(QQuickItem* parent = nullptr);

    QByteArray source() const { return m_source; }
    void setSource(const QByteArray& bytes);
    bool isLoad() const { return m_isLoad; }
    bool showed() const { return isVisible(); }
    void setShowed(bool on);
    void setHardSize(int w, int h);
    QImage picture() const { return m_image; }

    // The shown size of a w x h picture, in whole pixels.
    static QSize fit(int w, int h, int hardWidth = 0, int hardHeight = 0);
    // The view drawn smoothed on a transparent ARGB bitmap of its size; null without a size.
    Q_INVOKABLE QImage getBitmapData() const;
    // getBitmapData as PNG (alpha kept): the bytes an emblem upload sends.
    QByteArray getPngData() const;

    void paint(QPainter* painter) override;

signals:
    void sourceChanged();
    void isLoadChanged();
    void hardSizeChanged();
    void showedChanged();
    void loaded();
    void failed();

private:
    QByteArray m_source;
    QImage m_image;
    bool m_isLoad = false;
    int m_hardWidth = 0;
    int m_hardHeight = 0;
    quint64 m_generation = 0;
};

// A member's rank as five stars. With `edit` on, a click sets the rank and tells the server
// ("setStars"); a refusal puts back the rank shown before. A click never reaches the row
// beneath.
class LegionStatusIndikator : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int stars READ stars WRITE setStars NOTIFY starsChanged)
    Q_PROPERTY(bool edit READ edit WRITE setEdit NOTIFY editChanged)
    Q_PROPERTY(bool hideTooltip READ hideTooltip WRITE setHideTooltip NOTIFY hideTooltipChanged)
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    // The rank under the pointer (0 when none) and its tooltip.
    Q_PROPERTY(int hoveredRank READ hoveredRank NOTIFY hoveredRankChanged)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY hoveredRankChanged)
public:
    static constexpr int STAR_SIZE = 16;
    static constexpr int STAR_GAP = 2;

    explicit LegionStatusIndikator(QQuickItem* parent = nullptr);

    int stars() const { return m_stars; }
    void setStars(int stars);
    bool edit() const { return m_edit; }
    void setEdit(bool edit);
    bool hideTooltip() const { return m_hideTooltip; }
    void setHideTooltip(bool hide);
    QString userId() const { return m_userId; }
    void setUserId(const QString& id);
    int hoveredRank() const { return m_hovered; }
    QString tooltip() const { return getTooltip(m_hovered, m_hideTooltip); }

    // The rank of a point in the item (1 to 5), 0 outside the stars.
    int rankAt(const QPointF& pos) const;
    Q_INVOKABLE void changeStars(int rank);
    // Title, wage per hour: "celebrity 360 coins per hour"; empty when hidden or for no rank.
    Q_INVOKABLE static QString getTooltip(int rank, bool hide);

    void paint(QPainter* painter) override;

signals:
    void starsChanged();
    void editChanged();
    void hideTooltipChanged();
    void userIdChanged();
    void hoveredRankChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    void setHovered(int rank);

    int m_stars = 0;
    bool m_edit = false;
    bool m_hideTooltip = false;
    QString m_userId;
    int m_hovered = 0;
    QImage m_lit;
    QImage m_unlit;
};

// A change of fame: "+15" in green, "-4" in red, "0" in black.
class FameDeltaModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int fame READ fame WRITE setFame NOTIFY fameChanged)
    Q_PROPERTY(QString text READ text NOTIFY fameChanged)
    Q_PROPERTY(QColor color READ color NOTIFY fameChanged)
public:
    using QObject::QObject;
    int fame() const { return m_fame; }
    void setFame(int fame);
    QString text() const;
    QColor color() const;

signals:
    void fameChanged();

private:
    int m_fame = 0;
};

// What the legion links do, for the views.
class LegionActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // My legion opens the own profile on its legion page; another opens its info popup.
    Q_INVOKABLE static void openLegion(LegionModel* legion);
    Q_INVOKABLE static void openLegionId(const QString& legionId);
    // The rank title of a star count (never the owner's).
    Q_INVOKABLE static QString starTitle(int stars);
};

#pragma once

#include "app/layout/popup/ztpopup.h"
#include "platform/clock/timers.h"
#include "utils/objectlistmodel.h"
#include "utils/property.h"

#include <QVariantMap>

// One row of the games popup: a game type with its price and whether the own user owns it.
// The cities rows are started only, never bought.
class GameRow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QString kind MEMBER kind CONSTANT)
    Q_PROPERTY(bool canBuy READ canBuy CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    ZT_PROPERTY(int, price, setPrice, 0)
    ZT_PROPERTY(bool, owned, setOwned, false)
public:
    GameRow(const QString& type, QObject* parent = nullptr);
    QString type;
    QString kind; // "casino", "vic" or "city"
    bool canBuy() const { return kind != QLatin1String("city"); }
    QString title() const;
};

// The popup in which a room owner buys games and starts one. It asks "getGames" when it is
// made and shows "loading" until the answer ("normal"); without an answer in 15 s it says so
// in `errorText` instead of loading for ever. A start that succeeds closes it; the game
// itself arrives through the server's game callbacks.
class ZTPopUpGames : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Game/PopUpGames.qml")
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap prices READ prices NOTIFY pricesChanged)
    Q_PROPERTY(QVariantMap userGames READ userGames NOTIFY userGamesChanged)
    Q_PROPERTY(QAbstractItemModel* rows READ rowsModel CONSTANT)
public:
    static constexpr qint64 LOAD_TIMEOUT_MS = 15000;

    explicit ZTPopUpGames(QObject* parent = nullptr);
    ~ZTPopUpGames() override;

    QString state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    QVariantMap prices() const { return m_prices; }
    QVariantMap userGames() const { return m_userGames; }
    ObjectListModel<GameRow>* rows() { return &m_rows; }
    QAbstractItemModel* rowsModel() { return &m_rows; }

    Q_INVOKABLE void playGame(const QString& type);
    Q_INVOKABLE void buyGame(const QString& type);
    Q_INVOKABLE void showRules(const QString& kind);

    // The answer of "getGames".
    void applyGames(const QVariant& answer);

signals:
    void stateChanged();
    void pricesChanged();
    void userGamesChanged();

private:
    void load();
    void refreshRows();

    QString m_state = QStringLiteral("loading");
    QString m_errorText;
    QVariantMap m_prices;
    QVariantMap m_userGames;
    ObjectListModel<GameRow> m_rows{ObjectListModelBase::OwnsItems};
    TimerId m_loadTimer = 0;
};

#pragma once

#include "app/layout/popup/ztpopup.h"
#include "game/ztgamemodel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The room's casino control, bound to the room owner's casino record. The owner plays the
// bank; a viewer stakes, or takes his stake back. It keeps nothing but the record it shows
// and its pointer state: every stake, bank and winner is the server's.
class CasinoBut : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* game READ gameObject WRITE setGame NOTIFY gameChanged)
    Q_PROPERTY(bool showed READ showed WRITE setShowed NOTIFY showedChanged)
    Q_PROPERTY(QString pointerState READ pointerState WRITE setPointerState NOTIFY pointerStateChanged)
    Q_PROPERTY(QString mainText READ getMainText NOTIFY textsChanged)
    Q_PROPERTY(QString stateText READ getStateText NOTIFY textsChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY textsChanged)
public:
    explicit CasinoBut(QObject* parent = nullptr);

    ZTGameModelCasino* game() const { return m_game; }
    QObject* gameObject() const;
    void setGame(QObject* game);
    bool showed() const { return m_showed; }
    void setShowed(bool on);
    QString pointerState() const { return m_pointerState; }
    void setPointerState(const QString& state);

    QString getMainText() const;
    QString getStateText() const;
    // The own user runs the bound game.
    bool isOwner() const;

    // The main area: the owner plays the bank, a viewer stakes or takes the stake back.
    Q_INVOKABLE void onMainClick();
    // The end button: ends a game with a bought jackpot at once, else opens the settings.
    Q_INVOKABLE void onEndClick();

signals:
    void gameChanged();
    void showedChanged();
    void pointerStateChanged();
    void textsChanged();

private:
    QPointer<ZTGameModelCasino> m_game;
    bool m_showed = false;
    QString m_pointerState = QStringLiteral("normal");
};

// The owner's casino settings: buys the jackpot or ends the game.
class PopUpCasinoSettings : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Game/PopUpCasinoSettings.qml")
    Q_PROPERTY(QObject* game READ gameObject WRITE setGame NOTIFY gameChanged)
public:
    explicit PopUpCasinoSettings(QObject* parent = nullptr);
    QObject* gameObject() const;
    void setGame(QObject* game);

    Q_INVOKABLE void buyJackpot();
    Q_INVOKABLE void endGame();

signals:
    void gameChanged();

private:
    QPointer<ZTGameModelCasino> m_game;
};

namespace GameReplies {
// A reply code of "callGame" and its kin: a number, or -1 for anything else ("guest" apart).
int code(const QVariant& reply);
bool isGuest(const QVariant& reply);
// The own user is a guest (or there is no own user): the log-in prompt is shown.
bool stopGuest();
} // namespace GameReplies

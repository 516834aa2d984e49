#pragma once

#include "app/layout/popup/ztpopup.h"
#include "game/ztgamemodel.h"
#include "platform/clock/timers.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// One question of the quiz as the server takes it: the question and its answer, the answer
// lower-cased so the server compares it with what viewers type.
struct VicQuestAndAnswer
{
    QString quest;
    QString answer;

    // "question | answer" gives a record; any other line (no bar, two bars) none.
    static std::optional<VicQuestAndAnswer> fromLine(const QString& line);
    QVariantMap toFMS() const;
};

// The owner's question bases on this device, one per server instance and quiz type, each a
// list of lines kept in the local store "<instance>_<type>" (member "base"). The store name
// is made only from an instance id the client accepts and a quiz type, so a launch parameter
// never names a store of its own choosing.
class VicBase
{
public:
    // The longest text a base is saved from.
    static constexpr qsizetype MAX_TEXT = 65536;

    // The store name, or empty when the instance id or the type is not acceptable.
    static QString storeName(const QString& instId, const QString& type);
    // The lines of the base (from memory once loaded); none for an unacceptable name.
    static QStringList getBase(const QString& instId, const QString& type);
    // A base was ever saved under that name (even an empty one).
    static bool hasBase(const QString& instId, const QString& type);
    // Splits the text at each line feed and stores the lines at once; false when it could
    // not be stored.
    static bool saveBase(const QString& instId, const QString& type, const QString& text);
    // A question drawn among the well-formed lines, each with the same chance; none when the
    // base has no such line.
    static std::optional<VicQuestAndAnswer> getRandomQuest(const QString& instId, const QString& type);

    // The current instance id (of the client's configuration).
    static QString currentInstId();
    // Forgets the bases held in memory (tests).
    static void reset();

private:
    static QHash<QString, QStringList>& hash();
};

// The room owner's quiz control, bound to his quiz record: sends a question drawn from his
// base, and counts down the seconds until the next may go.
class VictorinaBut : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* game READ gameObject WRITE setGame NOTIFY gameChanged)
    Q_PROPERTY(bool showed READ showed WRITE setShowed NOTIFY showedChanged)
    Q_PROPERTY(QString pointerState READ pointerState WRITE setPointerState NOTIFY pointerStateChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY gameChanged)
public:
    static constexpr qint64 TICK_MS = 1000;

    explicit VictorinaBut(QObject* parent = nullptr);
    ~VictorinaBut() override;

    ZTGameModelVic* game() const { return m_game; }
    QObject* gameObject() const;
    void setGame(QObject* game);
    bool showed() const { return m_showed; }
    // Shown: seeds a fresh base with the two examples and (re)starts the countdown; hidden:
    // stops it.
    void setShowed(bool on);
    QString pointerState() const { return m_pointerState; }
    void setPointerState(const QString& state);
    bool isCounting() const { return m_timer != 0; }
    // The own user runs the bound game (only he asks).
    bool isOwner() const;

    // The send text for that many seconds left.
    static QString getTitle(int seconds);
    QString title() const;

    Q_INVOKABLE void send();
    Q_INVOKABLE void openSettings();

signals:
    void gameChanged();
    void showedChanged();
    void pointerStateChanged();
    void titleChanged();

private:
    void seed();
    void tick();

    QPointer<ZTGameModelVic> m_game;
    bool m_showed = false;
    QString m_pointerState = QStringLiteral("normal");
    TimerId m_timer = 0;
};

// The owner's quiz settings: his question base as text (one "question|answer" a line), saved
// as it stands, and the end of the game.
class PopUpGameVicSettins : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Game/PopUpGameVicSettins.qml")
    Q_PROPERTY(QObject* game READ gameObject WRITE setGame NOTIFY gameChanged)
    Q_PROPERTY(QString baseText READ baseText NOTIFY gameChanged)
public:
    explicit PopUpGameVicSettins(QObject* parent = nullptr);
    QObject* gameObject() const;
    // The type is taken when the game is set: the base stays that type's if the game ends.
    void setGame(QObject* game);
    // The base's lines joined with line feeds: saved unchanged it gives the same base.
    QString baseText() const;

    Q_INVOKABLE void save(const QString& text);
    Q_INVOKABLE void endGame();

signals:
    void gameChanged();

private:
    QPointer<ZTGameModelVic> m_game;
    QString m_type;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "platform/clock/timers.h"

// The chat panel of the main layout (the room registry is ZTChat): "portrait" (a column
// beside the display) or "landscape" (a strip below it). Beside its state it holds the rules
// its layout binds to: the room caption, when the room controls show, and the height of an
// on-screen keyboard learned from the host.
//
//   Label { text: Str.getBase(panel.getInRoomKey(room.count)) }
//   Row { visible: panel.getBarVisible() }
//   panel.AskKeyBoardSize()   // the input got the focus on a phone
class ZTChatPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes the chat panel")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
public:
    static constexpr int KEYBOARD_ASKS = 11;
    static constexpr qint64 KEYBOARD_ASK_MS = 100;

    explicit ZTChatPanel(QObject* parent = nullptr);
    ~ZTChatPanel() override;
    QString currentState() const { return m_state; }
    void setCurrentState(const QString& s);

    // "in_prison" for a count above 0, else "in_room".
    Q_INVOKABLE static QString getInRoomKey(int count);
    // The room controls show in the layout states "scene", "my" and "myScene".
    Q_INVOKABLE static bool getBarVisible();
    // Learns the on-screen keyboard's height: the saved height, else asks the host every
    // 100 ms, at most 11 times, until it answers (onSoftKeyboardSize).
    Q_INVOKABLE void AskKeyBoardSize();
    // The host's answer, in device pixels.
    Q_INVOKABLE void onSoftKeyboardSize(double keyboardHeight);
    int keyboardAsks() const { return m_asks; }

    // Asks the host for the keyboard's height (the event "getSoftkeyboardSize"); no host
    // of this client answers, so it does nothing unless one is installed.
    static std::function<void()> askHostKeyboard;
    // The application's scale factor (the larger of 1 and the screen's dpi / 160).
    static std::function<double()> scaleFactor;

signals:
    void currentStateChanged();

private:
    QString m_state = QStringLiteral("portrait");
    TimerId m_poll = 0;
    int m_asks = 0;
};

// The bar over the chat while the own user is banned: white text on black; a click opens the
// bail-out popup (ZTPopupOutBan).
class ChatBanInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit ChatBanInfo(QObject* parent = nullptr);
    // The bar's text for the ban seconds left and the banner's id (none: somebody). A banner
    // not loaded yet is loaded; when the record comes, the own ban time moves by 0.1 s so the
    // bar, which follows it, asks again and shows the nick.
    Q_INVOKABLE QString getBanText(double seconds, const QString& bannerId);
    Q_INVOKABLE void click();
};

// The bar over the chat while an enchantment is on the own user: white text on pink
// 0xB52F7B; a click opens the popup that lifts it (PopUpClearEffect).
class ChatEffectInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit ChatEffectInfo(QObject* parent = nullptr);
    Q_INVOKABLE static QString getTitle(const QString& casterNick, const QString& effectName, const QVariant& time);
    Q_INVOKABLE void click();
};

// The room tab bar; entering one of its states selects the room of that screen.
class ZTChatTabBar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes the tab bar")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
public:
    explicit ZTChatTabBar(QObject* parent = nullptr);
    QString currentState() const { return m_state; }
    // Changes only when it differs.
    void setCurrentState(const QString& s);
    int entries() const { return m_entries; }
    void showLedNewMessage(const QString& roomId);

signals:
    void currentStateChanged();

private:
    QString m_state;
    int m_entries = 0;
};

// The list of the room's users: "small" (narrow rows) or "normal" (title and full rows).
class BoxChatUsers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes the user list")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY changed)
    Q_PROPERTY(bool showed READ showed WRITE setShowed NOTIFY changed)
public:
    explicit BoxChatUsers(QObject* parent = nullptr);
    QString currentState() const { return m_state; }
    void setCurrentState(const QString& s);
    bool showed() const { return m_showed; }
    void setShowed(bool on);
    void showOnlineFriends() {}

signals:
    void changed();

private:
    QString m_state = QStringLiteral("small");
    bool m_showed = true;
};

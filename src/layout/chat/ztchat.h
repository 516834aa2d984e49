#pragma once

#include "utils/hooktable.h"
#include "platform/clock/timers.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <functional>

class ChatRoom;
class MessageRender;
class ZTChatMessage;
class ZTUser;

// The send-delay countdown of the chat input, in seconds: set after every accepted message,
// it drops by one every second down to 0.
class ZTChatBuffer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int restTime READ restTime WRITE setRestTime NOTIFY restTimeChanged)
    Q_PROPERTY(bool isAcces READ isAcces NOTIFY restTimeChanged)
public:
    explicit ZTChatBuffer(QObject* parent = nullptr);
    ~ZTChatBuffer() override;
    int restTime() const { return m_restTime; }
    void setRestTime(int s);
    bool isAcces() const { return m_restTime < 1; }
    void start();
    void stop();
signals:
    void restTimeChanged();

private:
    int m_restTime = 0;
    TimerId m_timer = 0;
};

// The room registry of the session: every room the chat server announced, the current room,
// the room last asked for, and the placeholder "empty" that stands in for a current room not
// registered yet.
//
//   ZTChat::addMessage(message, "GEN_ru");  // to that room; the line, or none
//   ZTChat::selectRoom(ownId);              // the tab bar goes to "my"; the own room is shown
//   ZTChat::currentRoom()                   // the room the chat panel shows (or none)
//   ZTChat::notifier()                      // the one object views bind to (properties below)
//
// Routing: a message for a registered room goes to it; for the current id while that room is
// not registered, to the placeholder (shown); for any other unregistered id it is kept for
// that room (at most 30 kept lines per room, 32 rooms) and shown after the room's history
// when the room comes. When the current room is registered while the placeholder stands in,
// the placeholder's lines move to it after its history.
//
// selectRoom sets the tab bar's state by the kind of room first (through a hook the layout
// installs); a selection that the tab bar makes in answer while one runs is ignored, so the
// two cannot re-enter each other. While the own user is banned every selection shows the ban
// room "-2", and underBanRoomId keeps the room asked for.
class ZTChat : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ChatRoom* currentRoom READ currentRoomObject NOTIFY currentRoomChanged)
    Q_PROPERTY(QString currentRoomId READ currentRoomIdValue NOTIFY currentRoomChanged)
    Q_PROPERTY(QString underBanRoomId READ underBanRoomIdValue NOTIFY underBanRoomIdChanged)
    Q_PROPERTY(QObject* touser READ touserObject NOTIFY touserChanged)
    Q_PROPERTY(double softKeyboardHeight READ softKeyboardHeightValue WRITE setSoftKeyboardHeightValue NOTIFY softKeyboardHeightChanged)
    Q_PROPERTY(QString currentGeneralChatLang READ currentGeneralChatLang WRITE setCurrentGeneralChatLang NOTIFY currentGeneralChatLangChanged)
    Q_PROPERTY(ZTChatBuffer* buffer READ bufferObject CONSTANT)
public:
    static constexpr int PENDING_ROOMS = 32;

    // What the registry asks of the views, installed by the composition root: the tab bar's
    // state for a selected room, and the message-edit popup.
    struct Hooks
    {
        std::function<void(const QString& state)> setTabBarState;
        std::function<void(ZTChatMessage* message)> editMessage;

        ZT_HOOK_TABLE(Hooks, setTabBarState, editMessage)
    };
    static Hooks& hooks();

    static ZTChat* notifier();
    static ZTChatBuffer* buffer();

    static QMap<QString, ChatRoom*>& rooms();
    static ChatRoom* currentRoom();
    static QString currentRoomId();
    static QString underBanRoomId();
    static ZTUser* touser();
    static void setTouser(ZTUser* user);
    static double softKeyboardHeight();
    static void setSoftKeyboardHeight(double h);
    static double softKeyboardSavedHeight();
    static void setSoftKeyboardSavedHeight(double h);

    static void addRoom(ChatRoom* room);
    static void removeRoom(const QString& id);
    static void selectRoom(const QString& id);
    static MessageRender* addMessage(ZTChatMessage* message, const QString& roomId = {});
    static void removeMessage(const QString& roomId, const QString& messageId, ZTUser* remover);
    static void onBanUser(const QString& bannerId, const QString& bannedId, double seconds, const QString& roomId);
    static void addSubCamMessage(QObject* broadcast);
    static ChatRoom* getRoomById(const QString& id);
    static bool isGeneralRoom(const QString& id) { return id.startsWith(QLatin1String("GEN")); }
    static bool isCityRoom(const QString& id) { return id.startsWith(QLatin1String("r_")); }
    static void setEditState(ZTChatMessage* message);
    // Takes a line out of the room or the kept lines that hold it, and deletes it.
    static void takeBack(MessageRender* line);
    // The tab bar's state for a room id (see selectRoom).
    static QString tabStateOf(const QString& id);
    // Lines kept for a room that is not registered yet.
    static int pendingLines(const QString& roomId);
    // Nick runs of every line take the format of their user's presence now.
    static void refreshPresence();
    // What the user has typed into the chat input and not sent, kept for the whole session
    // (an outage or a hidden layout loses nothing); a send that fails puts its text back.
    static QString inputDraft();
    static void setInputDraft(const QString& text);
    static void reset();

    ChatRoom* currentRoomObject() const { return currentRoom(); }
    QString currentRoomIdValue() const { return currentRoomId(); }
    QString underBanRoomIdValue() const { return underBanRoomId(); }
    QObject* touserObject() const;
    double softKeyboardHeightValue() const { return softKeyboardHeight(); }
    void setSoftKeyboardHeightValue(double h) { setSoftKeyboardHeight(h); }
    QString currentGeneralChatLang() const { return m_lang; }
    void setCurrentGeneralChatLang(const QString& lang);
    ZTChatBuffer* bufferObject() const { return buffer(); }

signals:
    void currentRoomChanged();
    // The chat view shows this room now (it trims it and scrolls to its end).
    void showRoom(ChatRoom* room);
    void underBanRoomIdChanged();
    void touserChanged();
    void softKeyboardHeightChanged();
    void currentGeneralChatLangChanged();
    // A user joined or left the current room (the side user list follows).
    void currentRoomUserIn(ZTUser* user);
    void currentRoomUserOut(const QString& userId);
    void resetInputRequested();
    void inputDraftChanged();
    void newMessageLed(const QString& roomId);
    void cityTabLed();
    void privateSound();
    void publicSound();

private:
    QString m_lang;
};

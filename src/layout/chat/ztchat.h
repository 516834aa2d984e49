#pragma once

#include "platform/clock/timers.h"

#include <QMap>
#include <QObject>
#include <QString>

class ChatRoom;
class ZTChatMessage;
class ZTUser;

// The send-delay countdown of the chat input, in seconds.
class ZTChatBuffer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int restTime READ restTime WRITE setRestTime NOTIFY restTimeChanged)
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

// The room registry of the session: rooms by id, the current room and the placeholder.
// The notifier carries what the chat views act on (input reset, tab lights, sounds).
class ZTChat : public QObject
{
    Q_OBJECT
public:
    static ZTChat* notifier();
    static ZTChatBuffer* buffer();

    static QMap<QString, ChatRoom*>& rooms();
    static ChatRoom* currentRoom();
    static QString currentRoomId();
    static QString underBanRoomId();

    static void addRoom(ChatRoom* room);
    static void removeRoom(const QString& id);
    static void selectRoom(const QString& id);
    static ZTChatMessage* addMessage(ZTChatMessage* message, const QString& roomId = {});
    static void removeMessage(const QString& roomId, const QString& messageId, ZTUser* remover);
    static ChatRoom* getRoomById(const QString& id);
    static bool isGeneralRoom(const QString& id) { return id.startsWith(QLatin1String("GEN")); }
    static bool isCityRoom(const QString& id) { return id.startsWith(QLatin1String("r_")); }
    // What the user has typed into the chat input and not sent, kept for the whole session
    // (an outage or a hidden layout loses nothing); a send that fails puts its text back.
    static QString inputDraft();
    static void setInputDraft(const QString& text);
    static void reset();

signals:
    void currentRoomChanged();
    void resetInputRequested();
    void inputDraftChanged();
    void newMessageLed(const QString& roomId);
    void cityTabLed();
    void privateSound();
    void publicSound();
};

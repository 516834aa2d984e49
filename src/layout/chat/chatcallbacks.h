#pragma once

#include <QObject>
#include <QVariant>

// The chat server's chat calls: new lines in a room and to all rooms, removals and edits,
// cleared rooms, users entering and leaving, rooms appearing and going, the send delays and
// the own sticker data. One method per server call, spelled as the server knows it. Lines
// are built with their senders loaded and handed to the room registry, which routes, lights
// and sounds as the chat's rules say.
class ChatCallbacks : public QObject
{
    Q_OBJECT
public:
    explicit ChatCallbacks(QObject* parent = nullptr);

    Q_INVOKABLE void addMessage(const QVariant& roomId, const QVariant& message);
    Q_INVOKABLE void removeMessage(const QVariant& roomId, const QVariant& messageId, const QVariant& removerId);
    Q_INVOKABLE void editMes(const QVariant& messageId, const QVariant& text, const QVariant& roomId);
    Q_INVOKABLE void all(const QVariant& message);
    Q_INVOKABLE void remall(const QVariant& messageId);
    Q_INVOKABLE void clearChatHistory(const QVariant& roomId);
    Q_INVOKABLE void chatUserIn(const QVariant& roomId, const QVariant& user, const QVariant& count);
    Q_INVOKABLE void chatUserOut(const QVariant& roomId, const QVariant& userId, const QVariant& count);
    Q_INVOKABLE void addChatRoom(const QVariant& room, const QVariant& userIds);
    Q_INVOKABLE void removeChatRoom(const QVariant& roomId);
    Q_INVOKABLE void setDelayGeneral(const QVariant& seconds);
    Q_INVOKABLE void setDelayPrivate(const QVariant& seconds);
    Q_INVOKABLE void setStickers(const QVariant& data);
    Q_INVOKABLE void ShowNoStickers(const QVariant& info);
};

#pragma once

#include <QObject>
#include <QString>
#include <functional>

class ZTChatMessage;
class ZTUser;

// The chat's remote calls and the policy around them: sending a line (the local echo at
// once, the reply codes to popups or a line, the send delay) and deleting one (the line
// changes only when the server accepts the removal). Lines are numbered by a running key
// for the whole run.
class ChatSender
{
public:
    // A line without the server's answer by then is given back: its text returns to the
    // input (unless something new was typed there) and a notice says it was not sent.
    static constexpr qint64 SEND_REPLY_TIMEOUT_MS = 20000;

    static void sendMessage(const QString& roomId, const QString& text, ZTUser* to, bool priv);
    static void deleteMessage(ZTChatMessage* message);

    // The key of the last line sent (the first carries 2).
    static int lastKey();
    // Opens the letter editor to a user with a text (code 26: the addressee is offline);
    // installed by the composition root.
    static std::function<void(ZTUser* to, const QString& text)> writeLetter;

    // A system line in the current room from `user` (none: no sender), the application's
    // system-line hook; false without a current room.
    static bool addSystemLine(const QString& text, QObject* user, QObject* toUser, QObject* pet, const QVariant& options);
    static bool addSystemLink(const QString& text, const QString& linkText, std::function<void()> onClick, QObject* user);

    static void reset();
};

#pragma once

#include "layout/chat/ztchat.h"
#include "user/ztuser.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ChatRender;

// The input bar under the chat: the text, the addressee with the way of writing to him, the
// send buttons with their prices, the shout button and the smile button. It applies the
// client's send rules and hands the text to the sender (ChatSender), which shows it at once,
// empties the field (resetInput) and arms the send delay (`buffer`).
//
//   input->setToUser(ann, line);      // "normal"; again: "whisper", "shout", "normal", ...
//   input->setText("hello");
//   input->sendMessage(false);        // Sent, or the first rule that refused
//   ZTChatInput { id: bar }           // QML: bar.currentState, bar.text, bar.sendPrice
//
// States: "nouser" (start; public send and shout buttons), "select" (the choice row only),
// "normal", "whisper", "shout" (the addressee button and that state's button). The send
// rules run in this order and the first that fails ends the attempt, leaving the text in
// the field: a guest; fewer coins than twice the seconds of delay left; a PRO addressee whose
// ignore level reaches the own fame level; a public line in somebody's room while the
// placeholder room stands in for it; any line while the placeholder is current (the room is
// not loaded: nothing goes out under the id "empty", the bar says why in `notice`); an empty
// text (nothing happens). The coin and delay rules are a courtesy: the server applies them
// again to every send and its refusal is what counts.
class ZTChatInput : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the chat panel makes its input")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool promtVisible READ promtVisible NOTIFY promtVisibleChanged)
    Q_PROPERTY(QObject* touser READ touserObject NOTIFY touserChanged)
    Q_PROPERTY(ZTChatBuffer* buffer READ buffer CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(QString sendPrice READ sendPrice NOTIFY pricesChanged)
    Q_PROPERTY(QString privPrice READ privPrice NOTIFY pricesChanged)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
public:
    static constexpr int MAX_LENGTH = 500;
    static constexpr int PAID_GENERAL_PRICE = 300;
    static constexpr int PAID_GENERAL_REPUTATION = 60;
    static constexpr int PAID_MESSAGES_MINUTES = 60;
    // Wider than this, the write button reads "write_message", else "write".
    static constexpr double WRITE_LABEL_WIDTH = 220;

    // How a send attempt ended.
    enum SendResult {
        Sent, // handed to the sender
        Guest, // the guest prompt
        NoMoney, // fewer coins than twice the delay left
        NeedMoreFame, // the addressee ignores users of the own fame level
        PrivateRoom, // a public line in somebody's room before it loaded
        RoomNotLoaded, // the placeholder room is current
        Empty, // nothing to send
        NoRoom, // no current room at all
    };
    Q_ENUM(SendResult)

    explicit ZTChatInput(QObject* parent = nullptr);
    ~ZTChatInput() override;

    // The chat view it scrolls (the panel's).
    void setRender(ChatRender* render) { m_render = render; }

    QString currentState() const { return m_state; }
    void setCurrentState(const QString& state);
    QString text() const { return m_text; }
    // Every change passes the text filter; the prompt shows exactly when the text is empty.
    void setText(const QString& text);
    bool promtVisible() const { return m_promt; }
    ZTUser* touser() const;
    QObject* touserObject() const;
    ZTChatBuffer* buffer() const;
    QString notice() const { return m_notice; }
    QString sendPrice() const;
    QString privPrice() const;
    int maxLength() const { return MAX_LENGTH; }

    // The chat line last clicked to pick the addressee (a MessageRender), none when the
    // addressee was set otherwise.
    static QObject* lastClickId();

    Q_INVOKABLE void setToUser(QObject* user, QObject* clickedLine = nullptr);
    Q_INVOKABLE int sendMessage(bool priv);
    Q_INVOKABLE void resetInput();

    // "300" in a general room for a reputation below 60 on a main instance (id shorter than
    // 10), else twice the seconds left when above 0, else "".
    Q_INVOKABLE static QString getSendPrice(int secondsLeft, const QString& roomId, const QString& instId, double reputation);
    Q_INVOKABLE static QString getPrivPrice(int count);
    Q_INVOKABLE static QString writeLabelKey(double width);

    // The bar's controls.
    Q_INVOKABLE void sendButtonClicked();
    Q_INVOKABLE void privateButtonClicked();
    Q_INVOKABLE void shoutButtonClicked();
    Q_INVOKABLE void addresseeClicked();
    // The choice row: "normal" (write), "whisper" or "shout".
    Q_INVOKABLE void choose(const QString& state);
    Q_INVOKABLE void crossClicked();
    // The smile picker for the field, with the selection the picked code replaces.
    Q_INVOKABLE void smileClicked(int selectionStart = -1, int selectionEnd = -1);
    // A key going down in the field; true when the bar used it (Enter; Up when there is an
    // own line to edit).
    Q_INVOKABLE bool keyDown(int key);
    Q_INVOKABLE void focusChanged(bool focused);
    // The camera-link button: a watch-link token for the room being watched goes into the
    // text at the caret, the text cut to the field's length; returns the caret after the token.
    Q_INVOKABLE int insertCamLink(int caret);
    // The bar changed size: the chat keeps to its end unless a line picked the addressee.
    Q_INVOKABLE void groupResized();

    static void reset(); // tests: lastClickId

signals:
    void currentStateChanged();
    void textChanged();
    void promtVisibleChanged();
    void touserChanged();
    void noticeChanged();
    void pricesChanged();
    // The field takes the keyboard focus / gives it up.
    void focusRequested();
    void focusDropped();

private:
    QString trimmedText() const;
    void setPromt(bool on);
    void setNotice(const QString& notice);
    void openShout(bool checked);
    bool editLastOwnLine();

    QString m_state = QStringLiteral("nouser");
    QString m_text;
    QString m_notice;
    bool m_promt = true;
    QPointer<ChatRender> m_render;
};

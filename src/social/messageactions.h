#pragma once

#include "app/layout/popup/ztpopup.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ZTChatMessage;
class ZTUser;

// What the line actions make of a message, as pure functions.
namespace MessageActions {
// The text a line shows: an enchanted sender's line shows its enchantment's template.
QString shownText(const ZTChatMessage* m);
// "nick : text", or "nick <for> addressee : text" with an addressee.
QString copyLine(const ZTChatMessage* m);
// The web translator at "#auto/<lang>/<text>", the text encoded as a URI component.
QUrl translateUrl(const QString& translatorSite, const QString& lang, const QString& text);

// The paid edit of a sent message: the price and the remote call with its arguments.
struct EditCall
{
    int price = 0;
    QString name;
    QVariantList args;
};
EditCall editCall(const ZTChatMessage* m, const QString& newText);
} // namespace MessageActions

// The action menu of one chat line: translate, copy, edit, delete, complain. Each action
// closes the menu first. Delete is offered only for a line the own user may remove, edit
// only for the own normal lines and shouts, complain only for the lines of others while the
// complaint popup exists.
class PopUpMessageActions : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened on a chat line")
    Q_CLASSINFO("component", "qrc:/ZT/Social/PopUpMessageActions.qml")
    Q_PROPERTY(QObject* message READ messageObject WRITE setMessageObject NOTIFY fieldsChanged)
    Q_PROPERTY(QObject* chatBlock MEMBER m_chatBlock NOTIFY fieldsChanged)
    Q_PROPERTY(QString preview READ preview NOTIFY fieldsChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY fieldsChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY fieldsChanged)
    Q_PROPERTY(bool canComplain READ canComplain NOTIFY fieldsChanged)
public:
    explicit PopUpMessageActions(QObject* parent = nullptr);

    // Whether the complaint popup is there to open (installed by the composition root).
    static inline std::function<bool()> complaintsOpen;

    ZTChatMessage* message() const;
    QObject* messageObject() const;
    void setMessageObject(QObject* m);
    QString preview() const;
    bool canEdit() const;
    bool canDelete() const;
    bool canComplain() const;

    Q_INVOKABLE void translate();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void remove();
    Q_INVOKABLE void complain();

private:
    QPointer<QObject> m_message;
    QPointer<QObject> m_chatBlock;
};

// The paid editor of a sent message (5 coins, 10 for a whisper, 100 for a shout). Save
// applies the new text to the line at once and sends the edit; a refusal puts the old text
// back and says so. An empty or unchanged text is not sent.
class PopupEditMessage : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened through the chat's edit state")
    Q_CLASSINFO("component", "qrc:/ZT/Social/PopupEditMessage.qml")
    Q_PROPERTY(QObject* message READ messageObject WRITE setMessageObject NOTIFY fieldsChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int editPrice READ editPrice NOTIFY fieldsChanged)
    Q_PROPERTY(int maxLength READ maxLength CONSTANT)
public:
    static constexpr int MAX_LENGTH = 500;

    explicit PopupEditMessage(QObject* parent = nullptr);

    ZTChatMessage* message() const;
    QObject* messageObject() const;
    void setMessageObject(QObject* m);
    QString text() const { return m_text; }
    // Every change passes the text filter.
    void setText(const QString& text);
    int editPrice() const;
    int maxLength() const { return MAX_LENGTH; }

    // How a save ended.
    enum SaveResult { Sent, Guest, NoMoney, Empty, Unchanged, NoMessage };
    Q_ENUM(SaveResult)
    Q_INVOKABLE int save();
    Q_INVOKABLE void smileClicked(int selectionStart = -1, int selectionEnd = -1);

signals:
    void textChanged();

private:
    QPointer<QObject> m_message;
    QString m_text;
};

// The confirmation of a shout to all chats at the price the server names. Each time it is
// put on screen it asks the price ("loading" until the answer); Send works only once the
// price has come.
class ZTPopUpSendAllMessage : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the chat input")
    Q_CLASSINFO("component", "qrc:/ZT/Social/ZTPopUpSendAllMessage.qml")
    Q_PROPERTY(QString text READ message WRITE setMessage NOTIFY fieldsChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY fieldsChanged)
    Q_PROPERTY(QObject* user READ toUserObject WRITE setToUserObject NOTIFY fieldsChanged)
    Q_PROPERTY(QObject* toUser READ toUserObject WRITE setToUserObject NOTIFY fieldsChanged)
    Q_PROPERTY(int price READ price NOTIFY priceChanged)
    Q_PROPERTY(QString viewState READ viewState NOTIFY priceChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY priceChanged)
public:
    static constexpr int MIN_REPUTATION = 150;

    explicit ZTPopUpSendAllMessage(QObject* parent = nullptr);

    QString message() const { return m_message; }
    void setMessage(const QString& text);
    ZTUser* toUser() const;
    QObject* toUserObject() const;
    void setToUserObject(QObject* user);
    int price() const { return m_price; }
    // "loading" until the price has come, then "normal".
    QString viewState() const { return m_loaded ? QStringLiteral("normal") : QStringLiteral("loading"); }
    QString notice() const { return m_notice; }

    // The shout object sent to the server.
    QVariantMap shoutObject() const;
    // Acts on an answer to "sendMessageAllChats": true for a shout that went out.
    static bool handleAnswer(const QVariant& reply, const QString& text, ZTUser* to, int price);

    Q_INVOKABLE bool send();

signals:
    void priceChanged();

private:
    void requestPrice();

    QString m_message;
    QPointer<QObject> m_toUser;
    int m_price = 0;
    bool m_loaded = false;
    bool m_asking = false;
    QString m_notice;
};

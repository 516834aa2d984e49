#pragma once

#include <QObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

#include "layout/chat/panel/boxchatusers.h"
#include "layout/chat/panel/chatrender.h"
#include "layout/chat/panel/ztchatinput.h"
#include "layout/chat/panel/ztchattabbar.h"
#include "platform/clock/timers.h"
#include "user/ztuser.h"

// The chat panel of the main layout (the room registry is ZTChat): "portrait" (a column
// beside the display) or "landscape" (a strip below it). It holds the chat view (`render`,
// which shows every room the registry selects) and the input bar (`input`), and the rules
// its layout binds to: the room caption, when the room controls show, and the height of an
// on-screen keyboard learned from the host.
//
//   Label { text: Str.getBase(panel.getInRoomKey(room.count)) }
//   Row { visible: panel.getBarVisible() }
//   panel.AskKeyBoardSize()   // the input got the focus on a phone
//   panel.render.goDown(true, true); panel.input.setToUser(user, line)
class ZTChatPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes the chat panel")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY currentStateChanged)
    Q_PROPERTY(ChatRender* render READ renderObject CONSTANT)
    Q_PROPERTY(ZTChatInput* input READ inputObject CONSTANT)
    // The own user (the ban and enchantment bars), read when the panel's view is made.
    Q_PROPERTY(QObject* me READ meObject CONSTANT)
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
    // The newest-line link: to the end, animated, the unread count cleared.
    Q_INVOKABLE void newestLineClicked();
    // The enchantment bar's text for the own current enchantment (ChatEffectInfo::getTitle).
    Q_INVOKABLE QString effectTitle() const;

    ChatRender* const render;
    ZTChatInput* const input;
    ChatRender* renderObject() const { return render; }
    ZTChatInput* inputObject() const { return input; }

    // Asks the host for the keyboard's height (the event "getSoftkeyboardSize"); no host
    // of this client answers, so it does nothing unless one is installed.
    static std::function<void()> askHostKeyboard;
    // The application's scale factor (the larger of 1 and the screen's dpi / 160).
    static std::function<double()> scaleFactor;

signals:
    void currentStateChanged();

private:
    QObject* meObject() const;

    QString m_state = QStringLiteral("portrait");
    TimerId m_poll = 0;
    int m_asks = 0;
};

// The bar over the chat while the own user is banned: white text on black; a click opens the
// bail-out popup (ZTPopupOutBan).
//
// The bar follows `user` (the own user): when its banner is not loaded yet, the record is
// asked for once per banner id, and `revision` moves when it comes, so the bar's binding
// reads the text again. The text itself is a pure function: a binding that calls it never
// loads anything or changes what it depends on.
class ChatBanInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
public:
    explicit ChatBanInfo(QObject* parent = nullptr);
    QObject* user() const { return m_user; }
    void setUser(QObject* user);
    int revision() const { return m_revision; }
    // The bar's text for the ban seconds left and the banner's id (none, or a banner whose
    // record is not there: somebody).
    Q_INVOKABLE QString getBanText(double seconds, const QString& bannerId) const;
    Q_INVOKABLE void click();

signals:
    void userChanged();
    void revisionChanged();

private:
    void askBanner();

    QPointer<ZTUser> m_user;
    QSet<QString> m_asked;
    QList<QMetaObject::Connection> m_links;
    int m_revision = 0;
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

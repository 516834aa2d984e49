#pragma once

// Letters: the letter record, the reading of the cloud API's list replies, and the popups
// the frame opens by class. The behaviour is the letters' own.

#include "utils/hooktable.h"
#include "app/layout/popup/ztpopup.h"
#include "ui/pagedlistmodel.h"
#include "utils/objectlistmodel.h"
#include "utils/property.h"

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include "user/ztuser.h"

// One letter between two users. Every field notifies (views bind to them); fromUser and
// toUser are shared records of the pool or the own user's record, never owned here.
class TVLetterModel : public QObject
{
    Q_OBJECT
    ZT_PROPERTY(QString, id, setId)
    ZT_PROPERTY(QString, text, setText)
    ZT_PROPERTY(QVariant, data, setData)
    ZT_PROPERTY(QDateTime, readDate, setReadDate)
    Q_PROPERTY(ZTUser* fromUser READ fromUser WRITE setFromUser NOTIFY fromUserChanged)
    Q_PROPERTY(ZTUser* toUser READ toUser WRITE setToUser NOTIFY toUserChanged)
    Q_PROPERTY(QDateTime sendDate READ sendDate WRITE setSendDate NOTIFY sendDateChanged)
    Q_PROPERTY(qint64 sendDateTS READ sendDateTS NOTIFY sendDateChanged)
    Q_PROPERTY(bool isPresent READ isPresent NOTIFY dataChanged)
    Q_PROPERTY(bool own READ isOwn NOTIFY fromUserChanged)
    Q_PROPERTY(bool read READ isRead NOTIFY readDateChanged)
    Q_PROPERTY(QString sendDateText READ sendDateText NOTIFY sendDateChanged)

public:
    using QObject::QObject;

    // The letter price in coins; the client only compares the balance against it.
    static constexpr int PRICE = 20;

    // A letter object of the cloud API under its id. fromUser and toUser stay unset: the
    // caller knows the parties (readList does this for list replies).
    static TVLetterModel* createFromGAE(const QVariantMap& letter, const QString& id, QObject* parent = nullptr);

    // A list reply ("users", "letters", optional "next_cursor"), the letters in `order`
    // (the reply's own key order; keys it misses follow in any order). A party the reply
    // does not list is the pool's record of that id, never null.
    static QList<TVLetterModel*> readList(const QVariantMap& reply, const QStringList& order, QObject* parent = nullptr);

    ZTUser* fromUser() const { return m_fromUser; }
    void setFromUser(ZTUser* user);
    ZTUser* toUser() const { return m_toUser; }
    void setToUser(ZTUser* user);
    QDateTime sendDate() const { return m_sendDate; }
    void setSendDate(const QDateTime& date);
    qint64 sendDateTS() const { return m_sendDate.isValid() ? m_sendDate.toMSecsSinceEpoch() : 0; }
    bool isRead() const { return m_readDate.isValid(); }
    QString sendDateText() const;
    // {"type": "present", "data": {"type": kind}}: shown by the present rows.
    bool isPresent() const;
    // Whether the own user is its sender / its addressee.
    bool isOwn() const;
    bool isToMe() const;

signals:
    void fromUserChanged();
    void toUserChanged();
    void sendDateChanged();

private:
    QPointer<ZTUser> m_fromUser;
    QPointer<ZTUser> m_toUser;
    QDateTime m_sendDate;
};

// What the letters need of the frame; the wiring installs them.
struct LetterHooks
{
    std::function<void(int)> reportUnread; // the count to the portal bridge, when the mode has one
    std::function<void()> playNewLetterSound;
    std::function<void(TVLetterModel*)> addNewLetterLine; // to the chat room shown, if any
    // A popup of another feature by class name with its fields, shown; null when none is registered.
    std::function<ZTPopup*(const QString& className, const QVariantMap& fields)> openPopup;
    // The complaint form about `badUser` with a picture; `onSent` runs once it is posted.
    std::function<void(ZTUser* badUser, const QImage& picture, std::function<void()> onSent)> openComplaint;
    ZT_HOOK_TABLE(LetterHooks, reportUnread, playNewLetterSound, addNewLetterLine, openPopup, openComplaint)
    static LetterHooks& get();
    static void reset();
};

namespace Letters {
// The mailbox's rows: "get_tvletters" page by page, each page newest first.
PagedListModel* newMailbox(QObject* parent);
// The own unread count: set, or changed by `delta` (never below 0); reported after each change.
void setUnread(int count);
void changeUnread(int delta);
// Marks a letter to the own user read: out of the list shown, read at the server, the count
// lowered once the server has answered. Nothing for a letter not to me, read, or unsent.
void read(TVLetterModel* letter);
// Deletes a letter at the server and takes it out of the list shown; the count falls for an
// unread letter to me. `done` hears whether the server took the delete; a failed delete
// puts the letter back at its place.
void deleteLetter(TVLetterModel* letter, std::function<void(bool)> done = {});
// The rows of present letters in the mailbox and in the unread list (the presents feature
// registers them; none: present letters show as plain letters). Each gets `modelData` (the
// letter) and `owner` (the list's popup).
void setPresentRows(const QUrl& mailboxRow, const QUrl& unreadRow);
QUrl presentRow();
QUrl presentUnreadRow();
} // namespace Letters

// The mailbox: every letter of the own user, page by page; the first page is asked for the
// first time it is shown.
class PopUpLetters : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Letters/PopUpLetters.qml")
    Q_PROPERTY(PagedListModel* lettersProvider READ lettersProvider CONSTANT)
    Q_PROPERTY(QUrl presentRow READ presentRow CONSTANT)
public:
    explicit PopUpLetters(QObject* parent = nullptr);
    QUrl presentRow() const { return Letters::presentRow(); }
    PagedListModel* lettersProvider() const { return m_letters; }
    // A row's click: the letter view over the mailbox.
    Q_INVOKABLE void openLetter(QObject* letter);

private:
    PagedListModel* m_letters;
};

// The letters not read at log-in; it closes when the last of them is read.
class PopUpLettersUnread : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Letters/PopUpLettersUnread.qml")
    Q_PROPERTY(ObjectListModelBase* lettersProvider READ lettersModel CONSTANT)
    Q_PROPERTY(QUrl presentRow READ presentRow CONSTANT)
public:
    explicit PopUpLettersUnread(QObject* parent = nullptr);
    QUrl presentRow() const { return Letters::presentUnreadRow(); }
    ObjectListModel<TVLetterModel> lettersProvider{ObjectListModelBase::NotOwned};
    ObjectListModelBase* lettersModel() { return &lettersProvider; }
    Q_INVOKABLE void openLetter(QObject* letter);
};

#pragma once

// The letter composer, its preview and the letter view.
//
//   // a new letter to a user (the user card opens it by class with the field "user")
//   PopUpNavigator::open("PopUpLetterWrite", {{"user", QVariant::fromValue<QObject*>(user)}});
//   // a reply, an edit, a forward: the record (copied) and, for a reply, the quoted text
//   composer->setLetterObject(record); composer->setMessage(quoted);
//   composer->setText(typed); composer->send();   // the client's checks, then "sendLetter"
//
//   view->setLetterObject(letter);                // from a list row or the new-letter line
//   view->answer() / edit() / forward() / complain(picture) / remove();
//
// The composer keeps its own copy of the record, so the list a letter came from may go while
// it is written. Its checks (empty text, the price, a PRO addressee's block level) run before
// it closes: a refusal opens over it and it comes back with its text. A letter that passes
// closes it and drops every mailbox; a refusal by the server (result 1) or a failed call
// brings an equal composer back with the same record and text, under its popup.
// The view marks its letter read on every way it goes away, once the popup below is back.

#include "app/layout/popup/ztpopup.h"
#include "letters/letters.h"

#include <QImage>
#include <QPointer>
#include <functional>
#include <utility>

class SmartText;
class ZTUser;

namespace Letters {
// The text a forwarded letter opens with: the separator, "letter_from" and the sender as a
// nick mention (its "*" made "^"), the send date, then the letter's text.
QString forwardText(const QString& letterFrom, const QString& nick, int level, const QString& userId,
                    const QString& date, const QString& text);
// The same for a letter, with its sender's nick, fame level and id and its send date.
QString forwardTextOf(const TVLetterModel* letter);
// A letter's text as the chat markup shows it, one blank before it.
SmartText* renderText(const QString& text, QObject* parent);
} // namespace Letters

// Runs an action once, when a signal of another feature's object it is connected to fires
// (the complaint form's posting).
class LetterAction : public QObject
{
    Q_OBJECT
public:
    LetterAction(QObject* parent, std::function<void()> action)
        : QObject(parent)
        , m_action(std::move(action))
    {}
public slots:
    void run()
    {
        if (auto action = std::exchange(m_action, {}))
            action();
    }

private:
    std::function<void()> m_action;
};

class PopUpLetterWrite : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Letters/PopUpLetterWrite.qml")
    Q_PROPERTY(QObject* letter READ letterObject WRITE setLetterObject NOTIFY letterChanged)
    // The entry of the user card: a new letter to this user.
    Q_PROPERTY(QObject* user READ addresseeObject WRITE setUserObject NOTIFY letterChanged)
    Q_PROPERTY(QObject* addressee READ addresseeObject NOTIFY letterChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(QObject* quotation READ quotationObject NOTIFY messageChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // "new", "edit" (a stored letter not read yet) or "isRead" (a stored letter read meanwhile).
    Q_PROPERTY(QString viewState READ viewState NOTIFY letterChanged)
public:
    explicit PopUpLetterWrite(QObject* parent = nullptr);

    TVLetterModel* letter() const { return m_letter; }
    QObject* letterObject() const { return m_letter; }
    // Copies the record's parties, text, id and read date.
    void setLetterObject(QObject* record);
    void setUserObject(QObject* user);
    ZTUser* addressee() const;
    QObject* addresseeObject() const;
    QString message() const { return m_message; }
    void setMessage(const QString& message);
    SmartText* quotation() const { return m_quotation; }
    QObject* quotationObject() const;
    QString text() const { return m_text; }
    void setText(const QString& text);
    QString viewState() const;

    // The send button: false when a check refused (its popup shows over the composer).
    Q_INVOKABLE bool send();
    Q_INVOKABLE void preview();
    Q_INVOKABLE void smiles(int selectionStart, int selectionEnd);

signals:
    void letterChanged();
    void messageChanged();
    void textChanged();

private:
    // An equal composer of the same record and text, shown.
    static PopUpLetterWrite* reopen(TVLetterModel* letter, const QString& message, const QString& text);

    TVLetterModel* m_letter;
    QString m_message;
    QString m_text;
    SmartText* m_quotation = nullptr;
};

// The text as the addressee will see it; it cannot send.
class PopUpLetterPreview : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Letters/PopUpLetterPreview.qml")
    Q_PROPERTY(QObject* letter READ letterObject CONSTANT)
    Q_PROPERTY(QObject* render READ renderObject CONSTANT)
    Q_PROPERTY(QString dateText READ dateText CONSTANT)
public:
    // Takes the record.
    PopUpLetterPreview(TVLetterModel* letter, QObject* parent = nullptr);
    TVLetterModel* letter() const { return m_letter; }
    QObject* letterObject() const { return m_letter; }
    QObject* renderObject() const;
    QString dateText() const;

private:
    TVLetterModel* m_letter;
    SmartText* m_render;
};

class PopUpLetterView : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Letters/PopUpLetterView.qml")
    Q_PROPERTY(QObject* letter READ letterObject WRITE setLetterObject NOTIFY letterChanged)
    // "sendedNoRead", "sendedRead", "receivedNoRed" or "receivedRead", chosen when the letter is set.
    Q_PROPERTY(QString viewState READ viewState NOTIFY letterChanged)
    // The other party: the addressee of an own letter, else the sender.
    Q_PROPERTY(QObject* party READ partyObject NOTIFY letterChanged)
    Q_PROPERTY(QObject* letterRender READ renderObject NOTIFY letterChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY letterChanged)
    Q_PROPERTY(bool canComplain READ canComplain NOTIFY letterChanged)
public:
    explicit PopUpLetterView(QObject* parent = nullptr);

    TVLetterModel* letter() const { return m_letter; }
    QObject* letterObject() const { return m_letter; }
    void setLetterObject(QObject* letter);
    QString viewState() const { return m_state; }
    ZTUser* party() const;
    QObject* partyObject() const;
    QObject* renderObject() const;
    QString dateText() const;
    // No complaint about an own letter: it would name the own user.
    bool canComplain() const;

    // A reply with the letter quoted, or a new letter to the addressee of an own one.
    Q_INVOKABLE void answer();
    // The composer with this letter (sendedNoRead only).
    Q_INVOKABLE void edit();
    // The picker of friends and followed users, then the composer with the forward text.
    Q_INVOKABLE void forward();
    // The complaint form about the sender with the view's picture (grabbed before closing).
    Q_INVOKABLE void complain(const QVariant& picture);
    // Deletes the letter at the server, without asking.
    Q_INVOKABLE void remove();

signals:
    void letterChanged();

protected:
    void cleanUp() override;

private:
    QPointer<TVLetterModel> m_letter;
    QString m_state = QStringLiteral("receivedRead");
    SmartText* m_render = nullptr;
};

#pragma once

// Present letters: the rows of the mailbox and of the unread list for a letter whose extra
// data is {"type": "present", "data": {"type": kind}}, and the two views they open.
//
//   PresentLetterRow { letter: modelData }          // QML: presentSlot, rowState, open()
//   PopUpPresentReceived: its own close (cross, ESC, its button) deletes its letter;
//                         a click beside it keeps the letter and its row.
//
// A letter present shows the shared "?" letter kind: the letter carries no character.

#include "app/layout/popup/ztpopup.h"
#include "present/mypresentmodel.h"
#include "present/ztpresenttable.h"
#include "utils/property.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

class TVLetterModel;

// The logic of a present row: which kind, which state, what a click opens.
class PresentLetterRow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* letter READ letter WRITE setLetter NOTIFY letterChanged)
    Q_PROPERTY(ZTPresentSlot* presentSlot READ presentSlot NOTIFY letterChanged)
    Q_PROPERTY(QString rowState READ rowState NOTIFY letterChanged)
public:
    using QObject::QObject;
    QObject* letter() const;
    void setLetter(QObject* letter);
    ZTPresentSlot* presentSlot() const;
    // "sended" when the own user sent it (and before any letter), else "received".
    QString rowState() const;
    static QString kindOf(const TVLetterModel* letter);
    // The sent view for an own letter, else the received view; the list stays parked below.
    Q_INVOKABLE void open();
    // The unread list's rows open the received view always.
    Q_INVOKABLE void openReceived();

signals:
    void letterChanged();

private:
    QPointer<TVLetterModel> m_letter;
};

class PopUpPresentSended : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Present/PopUpPresentSended.qml")
    Q_PROPERTY(ZTPresentSlot* present READ present WRITE setPresent NOTIFY fieldsSet)
    Q_PROPERTY(QObject* user READ user WRITE setUser NOTIFY fieldsSet)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY fieldsSet)
    Q_PROPERTY(QObject* letter READ letter WRITE setLetter NOTIFY fieldsSet)
public:
    static constexpr int WIDTH = 360;
    explicit PopUpPresentSended(QObject* parent = nullptr);
    ZTPresentSlot* present() const { return m_present; }
    void setPresent(ZTPresentSlot* p);
    QObject* user() const { return m_user; }
    void setUser(QObject* u);
    QString message() const { return m_message; }
    void setMessage(const QString& m);
    QObject* letter() const;
    void setLetter(QObject* l);

    Q_INVOKABLE void sendMore();
    Q_INVOKABLE void deleteLetter();

signals:
    void fieldsSet();

private:
    QPointer<ZTPresentSlot> m_present;
    QPointer<QObject> m_user;
    QString m_message;
    QPointer<TVLetterModel> m_letter;
};

class PopUpPresentReceived : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Present/PopUpPresentReceived.qml")
    Q_PROPERTY(QObject* present READ presentObject WRITE setPresent NOTIFY fieldsSet)
    Q_PROPERTY(QObject* letter READ letter WRITE setLetter NOTIFY fieldsSet)
    Q_PROPERTY(QObject* fromUser READ fromUser NOTIFY fieldsSet)
public:
    static constexpr int WIDTH = 380;
    explicit PopUpPresentReceived(QObject* parent = nullptr);
    MyPresentModel* present() const { return m_present; }
    QObject* presentObject() const { return m_present; }
    // A record without a parent becomes the popup's.
    void setPresent(QObject* p);
    QObject* letter() const;
    void setLetter(QObject* l);
    QObject* fromUser() const;

    // Closes, then deletes the letter when there is one.
    void hide() override;
    Q_INVOKABLE void reply();

signals:
    void fieldsSet();

private:
    QPointer<MyPresentModel> m_present;
    QPointer<TVLetterModel> m_letter;
};

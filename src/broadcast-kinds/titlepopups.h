#pragma once

#include "app/layout/popup/ztpopup.h"
#include "layout/display/broadcast.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ZTUser;

// The last broadcast title a user gave on a server instance, kept in the store "zt/" + the
// instance id + the own id (key "lastBroadcastTitle"), shared by the live, title-change and
// studio popups; and the title rules those popups share.
class BroadcastTitles
{
public:
    static QString storeName();
    // The sex and age, " – " and the city (else the country); "my_first_show" without either.
    static QString getDefaultTitle();
    // What the title field proposes for a remembered title: the city (else the country, else
    // "my_first_show") for none or "my_first_show", any other title unchanged.
    static QString getTitle(const QString& remembered);
    // The remembered title into `title` when it is a usable one (not empty, no "null" in it);
    // `title` is left as it was otherwise. A store that cannot be read gives the own nick, and
    // the error behind the prefix goes to the last error.
    static void restore(QString& title, const QString& errorPrefix);
    // Remembers a title that is not empty and not the default one.
    static void remember(const QString& title, const QString& errorPrefix);
};

// A title kept for a whole popup class during the run, observable by its popups.
class SharedTitle : public QObject
{
    Q_OBJECT
public:
    QString value() const { return m_value; }
    void setValue(const QString& v);

signals:
    void changed();

private:
    QString m_value;
};

// Starts the own camera broadcast in the own room: the title (proposed from the remembered
// one), and the allow-recording choice, stored at once as "isRecordAllow".
class PopUpStartLiveBroadcast : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by BroadcastKinds::addCamera")
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopUpStartLiveBroadcast.qml")
    Q_PROPERTY(QString broadcastTitle READ broadcastTitle WRITE setBroadcastTitle NOTIFY broadcastTitleChanged)
    Q_PROPERTY(QString proposedTitle READ proposedTitle NOTIFY broadcastTitleChanged)
    Q_PROPERTY(bool isRecordAllow READ isRecordAllow WRITE setRecordAllow NOTIFY recordAllowChanged)
public:
    explicit PopUpStartLiveBroadcast(QObject* parent = nullptr);

    static SharedTitle* shared();
    QString broadcastTitle() const { return shared()->value(); }
    void setBroadcastTitle(const QString& t) { shared()->setValue(t); }
    QString proposedTitle() const { return BroadcastTitles::getTitle(broadcastTitle()); }
    bool isRecordAllow() const;
    void setRecordAllow(bool allow);

    // The start button with the field's text: the trimmed text goes back into the field (the
    // return value); a blank one is refused with a popup and the popup stays open.
    Q_INVOKABLE QString startClick(const QString& fieldText);

signals:
    void broadcastTitleChanged();
    void recordAllowChanged();
};

// The owner changes the title of the broadcast on show: the record takes it at once and goes
// to the server again as it is, so the other clients see the new title.
class PopupChangeBroadcastTitle : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the room display's title click")
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopupChangeBroadcastTitle.qml")
    Q_PROPERTY(QString broadcastTitle READ broadcastTitle WRITE setBroadcastTitle NOTIFY broadcastTitleChanged)
    Q_PROPERTY(QString proposedTitle READ proposedTitle NOTIFY broadcastTitleChanged)
    Q_PROPERTY(Broadcast* broadcast READ broadcast WRITE setBroadcast NOTIFY broadcastChanged)
public:
    explicit PopupChangeBroadcastTitle(QObject* parent = nullptr);

    static SharedTitle* shared();
    QString broadcastTitle() const { return shared()->value(); }
    void setBroadcastTitle(const QString& t) { shared()->setValue(t); }
    QString proposedTitle() const;
    Broadcast* broadcast() const { return m_broadcast; }
    void setBroadcast(Broadcast* b);

    Q_INVOKABLE QString changeClick(const QString& fieldText);

signals:
    void broadcastTitleChanged();
    void broadcastChanged();

private:
    QPointer<Broadcast> m_broadcast;
};

// A user with a text under the picture: the title being watched, or a profile description.
class PopUpBroadcastDescription : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_CLASSINFO("component", "qrc:/ZT/BroadcastKinds/PopUpBroadcastDescription.qml")
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
public:
    explicit PopUpBroadcastDescription(QObject* parent = nullptr);
    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* u);
    QString description() const { return m_description; }
    void setDescription(const QString& d);

signals:
    void userChanged();
    void descriptionChanged();

private:
    QPointer<ZTUser> m_user;
    QString m_description;
};

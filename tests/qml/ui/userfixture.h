/*
 * Stands in for a user object in widget tests: each field is a QML property, and all of them share
 * one change signal, so any change makes bindings to every field re-evaluate.
 */
#pragma once

#include <QObject>

// A user record with the fields the widgets read, named as in the client's user record.
class UserFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id MEMBER id NOTIFY changed)
    Q_PROPERTY(QString nick MEMBER nick NOTIFY changed)
    Q_PROPERTY(QString avatar MEMBER avatar NOTIFY changed)
    Q_PROPERTY(bool online MEMBER online NOTIFY changed)
    Q_PROPERTY(bool isAnonim MEMBER isAnonim NOTIFY changed)
    Q_PROPERTY(bool isPro MEMBER isPro NOTIFY changed)
    Q_PROPERTY(QString icon MEMBER icon NOTIFY changed)
public:
    // The nick also fills the avatar, which can be changed afterwards through set().
    UserFixture(const QString& id_, const QString& nick_, bool online_ = true, const QString& icon_ = "fame_3",
                QObject* parent = nullptr)
        : QObject(parent)
        , id(id_)
        , nick(nick_)
        , avatar(nick_)
        , online(online_)
        , icon(icon_)
    {}
    // The extra signal makes bindings re-read even when the value was already the same.
    void set(const char* name, const QVariant& v)
    {
        setProperty(name, v);
        emit changed();
    }
    QString id, nick, avatar;
    bool online = true, isAnonim = false, isPro = false;
    QString icon;
signals:
    void changed();
};

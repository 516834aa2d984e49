#pragma once

#include <QObject>
#include <QVariantMap>

class ZTUser;

// A legion (clan), cached by id.
class LegionModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title NOTIFY changed)
    Q_PROPERTY(QString text MEMBER text NOTIFY changed)
    Q_PROPERTY(int numUsers MEMBER numUsers NOTIFY changed)
public:
    using QObject::QObject;

    static LegionModel* createFromFMS(const QVariantMap& legion);
    static LegionModel* loadFromGAE(const QString& id);
    static void reset();

    void addUser(ZTUser*) {}
    void removeUser(const QString&) {}

    QString id;
    QString title;
    QString text;
    QList<ZTUser*> users;
    int numUsers = 0;

signals:
    void changed();
};

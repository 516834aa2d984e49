/*
 * Carries the city's level, instance id and last login, filled in by the constructor, to QML as
 * constant properties.
 */
#pragma once

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>

// A user's city in the partner city-building game.
class MCInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("filled by the directory import")
    Q_PROPERTY(int level MEMBER level CONSTANT)
    Q_PROPERTY(QString instanceId MEMBER instanceId CONSTANT)
    Q_PROPERTY(QDateTime lastLogin MEMBER lastLogin CONSTANT)
public:
    MCInfo(int level, const QString& instanceId, const QDateTime& lastLogin, QObject* parent = nullptr)
        : QObject(parent)
        , level(level)
        , instanceId(instanceId)
        , lastLogin(lastLogin)
    {}
    // The properties are CONSTANT, so QML is not told of later writes to these public fields; they
    // should be final before a view reads them.
    int level = 0;
    QString instanceId;
    QDateTime lastLogin;
};

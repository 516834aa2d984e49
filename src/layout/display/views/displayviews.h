#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The grid of live broadcasts (the camera list).
class ZTDisplaySelectCam : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes the camera list")
    Q_PROPERTY(QString currentState READ currentState WRITE setCurrentState NOTIFY changed)
public:
    explicit ZTDisplaySelectCam(QObject* parent = nullptr);
    QString currentState() const { return m_state; }
    void setCurrentState(const QString& s);
    // Empties the tiles (the layout's clear).
    void clear();
    void reload(bool force = false);
    int clears() const { return m_clears; }
    static qint64 lastRealodTime;

signals:
    void changed();

private:
    QString m_state;
    int m_clears = 0;
};

// The video area of the room being watched.
class ZTDisplayStream : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes the room display")
public:
    explicit ZTDisplayStream(QObject* parent = nullptr);
    static QPointer<QObject> currentBroadcast;
    static QPointer<QObject> ownerUser;
    static bool isLock;
    void disconnect();
    void updateOwnerDisplayBox() {}
    int disconnects() const { return m_disconnects; }
    static void reset();

private:
    int m_disconnects = 0;
};

#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class Broadcast;

// The grid of live broadcasts (the camera list): the main page's tiles, best-rated first. The
// main layout makes one as its `general`. It follows the registry (Broadcasts): every start is
// handed over by addCam, every end by removeCam; the chat server's list puts it into "loading"
// and, once read, reloads it.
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
    // A broadcast started (or was handed over again), or ended.
    void addCam(Broadcast* broadcast);
    void removeCam(Broadcast* broadcast);
    int clears() const { return m_clears; }
    int reloads() const { return m_reloads; }
    static qint64 lastRealodTime;

signals:
    void changed();

private:
    QString m_state;
    int m_clears = 0;
    int m_reloads = 0;
};

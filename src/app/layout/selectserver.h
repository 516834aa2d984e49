#pragma once

#include "app/layout/popup/ztpopup.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The ids of the well-known instances.
class ServerInstId
{
public:
    static inline const QString GEN1 = QStringLiteral("_definst_");
    static inline const QString GEN2 = QStringLiteral("general2");
    static inline const QString INT1 = QStringLiteral("s1en");
};

// The server-selection screen of the state select: tiles that connect to their instance.
class SelectServer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString gen1 READ gen1 CONSTANT)
    Q_PROPERTY(QString gen2 READ gen2 CONSTANT)
public:
    static SelectServer* create(QQmlEngine*, QJSEngine*);
    QString gen1() const { return ServerInstId::GEN1; }
    QString gen2() const { return ServerInstId::GEN2; }
    // A tile without an instance id does nothing.
    Q_INVOKABLE static void tileClicked(const QString& instId);
};

// Switches between the two general servers while connected, or opens the web page of the
// user's own servers.
class PopUpSelectInstance : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened from the settings menu")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/PopUpSelectInstance.qml")
public:
    explicit PopUpSelectInstance(QObject* parent = nullptr);

    Q_INVOKABLE void gen1Click() { switchTo(ServerInstId::GEN1); }
    Q_INVOKABLE void gen2Click() { switchTo(ServerInstId::GEN2); }
    Q_INVOKABLE void myServersClick();

    // The page of the own servers: the product site with the fragment "servers/<id>"; empty
    // for an id that is not a user id.
    static QUrl myServersUrl(const QString& siteBase, const QString& userId);

    // Empties the user pool (the pool installs it) and opens a page in a browser window.
    static std::function<void()> clearUserPool;
    static std::function<void(const QUrl&)> openUrl;

private:
    void switchTo(const QString& instId);
};

#pragma once

// What a click on a logged line offers: translate it in the web translator or copy it. The
// rows of the logs (PrivMessageLogRenderer) open it through LogRowActions.

#include "app/layout/popup/ztpopup.h"

#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

#include "ui/smarttext.h"

// Whether an address built from a setting may open in the browser: https (or plain http to
// loopback), on a host of lists/open_url_hosts.
namespace ModerLinks {
bool mayOpen(const QUrl& url);
}

class PopUpSmartTextActions : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened on a log row")
    Q_CLASSINFO("component", "qrc:/ZT/Moderation/PopUpSmartTextActions.qml")
    Q_PROPERTY(SmartText* smartText READ smartText CONSTANT)
    Q_PROPERTY(QString preview READ preview CONSTANT)
public:
    static constexpr int WIDTH = 200;

    explicit PopUpSmartTextActions(SmartText* block, QObject* parent = nullptr);
    SmartText* smartText() const { return m_block; }
    QString preview() const;
    // The web translator's page for the block's text in the interface language.
    QUrl translateUrl() const;
    Q_INVOKABLE void translate();
    Q_INVOKABLE void copy();

private:
    QPointer<SmartText> m_block;
};

// For the rows' views: opens the actions of a row's block over what is shown.
class LogRowActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    Q_INVOKABLE static void open(SmartText* block);
};

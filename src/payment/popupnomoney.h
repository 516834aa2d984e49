#pragma once

#include "app/layout/popup/ztpopup.h"

// The not-enough-coins prompt; `descr` says what the coins were for.
class PopUpNoMoney : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ZT.showNoMoney")
    Q_CLASSINFO("component", "qrc:/ZT/Payment/PopUpNoMoney.qml")
    Q_PROPERTY(QString descr MEMBER descr NOTIFY popupChanged)
public:
    explicit PopUpNoMoney(QObject* parent = nullptr);
    QString descr;

signals:
    void popupChanged();
};

// The coin shop; `user` is the recipient (none: coins for oneself).
class ZTPopupMainShop : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ZT.OpenShop")
    Q_CLASSINFO("component", "qrc:/ZT/Payment/ZTPopupMainShop.qml")
    Q_PROPERTY(QObject* user MEMBER user NOTIFY popupChanged)
public:
    explicit ZTPopupMainShop(QObject* parent = nullptr);
    QObject* user = nullptr;

signals:
    void popupChanged();
};

#pragma once

// Coins, shop and payments: the interface the frame uses. The behaviour is the payment
// subsystem's own.

#include "app/layout/popup/ztpopup.h"

#include <QPointer>

#include "user/ztuser.h"

class BlackMarketPopUp : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
};

class PopUpAboutPro : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
};

class PopUpMyRecAbout : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
};

class PopUpNeedMoreRec : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
};

class PopUpNoMoney : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QString descr;
};

class PopUpSalePromo : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    static bool isShowedSalePromo;
};

class ZTPopupMainShop : public ZTPopup
{
    Q_OBJECT
public:
    using ZTPopup::ZTPopup;
    QPointer<ZTUser> user;
};

class ZTMoney
{
public:
    static QString getMoneyStr(int n);
};

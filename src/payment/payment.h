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

// The payment entry points every feature reaches through SharedPopups.
class Payment
{
public:
    // PopUpNoMoney; an empty description gives the text of "not_enough_coins".
    static void showNoMoney(const QString& descr = {});
    // A guest: the fragment "shop", then the log-in prompt; anyone else: the shop for a
    // recipient (none: coins for oneself) where billing is supported, else nothing.
    static void openShop(QObject* user = nullptr);
    static void needMoreRec();
    static void aboutPro();
    static void salePromo();
};

#pragma once

// Coins, shop and payments: the prompts, and the entry points every feature reaches through
// SharedPopups (AppHooks).

#include "app/layout/popup/ztpopup.h"
#include "payment/aboutpro.h"
#include "payment/coinshop.h"
#include "payment/recpopups.h"
#include "payment/ztmoney.h"

#include <QPointer>

#include "user/ztuser.h"

// An action failed for want of coins; the button leads to the shop.
class PopUpNoMoney : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Payment/PopUpNoMoney.qml")
    Q_PROPERTY(QString descr MEMBER descr NOTIFY descrChanged)
public:
    using ZTPopup::ZTPopup;
    QString descr;
    // Hides the prompt, then opens the shop for the own user.
    Q_INVOKABLE void goShop();

signals:
    void descrChanged();
};

// The double-coins or double-fame event, once per run after a member's log-in.
class PopUpSalePromo : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Payment/PopUpSalePromo.qml")
    Q_PROPERTY(bool doubleCoins READ doubleCoins CONSTANT)
    Q_PROPERTY(bool doubleFame READ doubleFame CONSTANT)
public:
    explicit PopUpSalePromo(QObject* parent = nullptr);
    static bool isShowedSalePromo;
    bool doubleCoins() const;
    bool doubleFame() const;
    Q_INVOKABLE void goShop();
};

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
    // The shop's and the user card's "buy coins for the user": only where the payment can
    // name a recipient.
    static bool canBuyForOthers();
};

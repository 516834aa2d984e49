#pragma once

// The payment tests' client: fake links, the own user registered with coins, texts of our
// own, and a portal bridge that records what the shop hands it.

#include "core/sharedpopups.h"
#include "payment/payment.h"
#include "payment/paymentcallbacks.h"
#include "platform/bridge/pagebridge.h"
#include "unit/session/sessionfixture.h"

#include <QVariantList>

// A portal bridge by name, as the shop calls it: every payment call with its arguments,
// and the popup shown at the moment of the call.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList items MEMBER items)
public:
    using QObject::QObject;
    struct Call
    {
        QString method;
        QVariantList args;
        QObject* popupAtCall = nullptr;
    };
    QList<Call> calls;
    QVariantList items;
    QStringList views;
    std::function<QObject*()> currentPopup;

    Q_INVOKABLE void showPaymentDialog(const QString& item, const QString& sysItem, const QString& toUserId)
    {
        calls.append({"showPaymentDialog", {item, sysItem, toUserId}, currentPopup ? currentPopup() : nullptr});
    }
    Q_INVOKABLE void showPaymentDialogExt(const QString& item, const QString& toUserId, int type)
    {
        calls.append({"showPaymentDialogExt", {item, toUserId, type}, currentPopup ? currentPopup() : nullptr});
    }
    Q_INVOKABLE void trackView(const QString& screen) { views << screen; }
};

// The host page: records calls and answers the local-currency call as told.
class FakePage : public PageBridge
{
    Q_OBJECT
public:
    QStringList called;
    QVariant currencyAnswer; // invalid: the page does not answer
    bool isAvailable() const override { return true; }
    bool call(const QString& function, const QVariantList&, Answer answer) override
    {
        called << function;
        if (function == "APP.modeAPI.toLocalCurrency" && currencyAnswer.isValid() && answer)
            answer(currencyAnswer);
        return true;
    }
    void reportFragment(const QString&) override {}
};

inline QVariantMap paymentTexts()
{
    return {{"shop", "Shop"},
            {"buy_coins_for_p", "Coins for {0}"},
            {"shop_waiting_short_id", "waiting for the short id"},
            {"buy_for_rubles_postfix", "rub."},
            {"buy_for_kd_postfix", "kd"},
            {"buy_for_voices_postfix", "votes"},
            {"buy_for_conv_unit_postfix", "units"},
            {"buy_for_fm_postfix", "FM"},
            {"you_bought_coins", "bought {0}"},
            {"pro_not_enabled", "PRO off"},
            {"not_enough_coins", "no coins"},
            {"pro_expiration_date", "in {0}"},
            {"prolong", "Prolong"}};
}

struct PaymentFixture : SessionFixture
{
    FakePortal portal;
    ZTUserMe* me = nullptr;
    ZTUser* other = nullptr;
    QList<QPair<QString, double>> spent;

    void start(const QString& mode = "ap", int money = 1000000)
    {
        portal.calls.clear();
        portal.items.clear();
        portal.views.clear();
        spent.clear();
        setUp();
        chat->connected = true;
        directory->connected = true;
        zt->config->setMode(mode);
        zt->config->setInstId("_definst_");
        zt->config->setIsBillingSupported(true);
        zt->api = &portal;
        portal.currentPopup = [this]() -> QObject* { return zt->popuper->currentPopup(); };
        Str::setBundle("en", paymentTexts());
        Str::setLocaleChain({"en"});
        me = logInAs(uid(1), money);
        me->setNick("Me");
        me->setZelvara_id("501");
        me->setFirstPurchase(true);
        other = PoolUsers::getUserById(uid(2));
        other->setNick("Ann");
        other->setZelvara_id("502");
        Statistic::eventSink =
            [this](const QString& category, const QString& action, const QString&, double value, const QVariant&) {
            if (category == "coins_spent")
                spent.append({action, value});
        };
    }
    void stop()
    {
        Statistic::eventSink = {};
        zt->api = nullptr;
        tearDown();
    }

    // The shop as the top bar or a card opens it.
    ZTPopupMainShop* openShop(ZTUser* recipient = nullptr)
    {
        SharedPopups::openShop(recipient);
        return qobject_cast<ZTPopupMainShop*>(zt->popuper->currentPopup());
    }
};

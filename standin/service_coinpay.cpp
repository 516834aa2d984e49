// The platform site's coin payment page: "site/payments/coins", a POST with the payer's
// session ("sid"), the payment item and, for coins for somebody else, the recipient's
// platform id ("toUserid"). The page stands for a payment that went through: it credits the
// item's coins by its own table (what the shop shows is no input), doubled while the
// double-coins event is on or on the payer's first purchase for themself, then tells the
// payer ("money_bought", "closePWWindow") and the credited user ("updateMoney").

#include "standin/httpserver.h"
#include "standin/rtmpservices.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QJsonObject>
#include <limits>

namespace standin {

namespace {
// The coins of each payment item, as the portal's shop sells them.
qint64 itemCoins(const QString& item)
{
    static const QHash<QString, qint64> table{{"i3", 10000},   {"i4", 150000},   {"i5", 400000},   {"i6", 1500000},
                                              {"i7", 4000000}, {"i8", 10000000}, {"i9", 30000000}, {"i10", 70000000}};
    return table.value(item, 0);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    return b > 0 && a > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max() : a + b;
}

HttpReply page(const QString& title, const QString& body, int status = 200)
{
    const QString html = "<!doctype html><meta charset=\"utf-8\"><title>" + title.toHtmlEscaped() + "</title><h1>"
                         + title.toHtmlEscaped() + "</h1><p>" + body.toHtmlEscaped() + "</p>";
    return HttpReply::text(html.toUtf8(), "text/html; charset=utf-8", status);
}
} // namespace

void registerCoinPaymentService(HttpServer& http, Standin& s)
{
    http.route("/site/payments/coins", [&s](const HttpRequest& r) {
        if (r.method != "POST")
            return page("Payment", "POST only.", 405);
        const QString item = r.var("item");
        const QString toZid = r.var("toUserid");
        User* payer = s.world().userBySession(r.sessionId());
        s.calls().record("http", QString(), payer ? payer->id : QString(), "site/payments/coins", {item, toZid});
        if (!payer || payer->blocked)
            return page("Payment", "Sign in to pay.", 401);
        const qint64 coins = itemCoins(item);
        if (coins <= 0)
            return page("Payment", "There is no such payment.", 404);
        User* to = toZid.isEmpty() ? payer : s.world().userByZid(toZid);
        if (!to)
            return page("Payment", "The receiver of this payment is unknown.", 404);
        const bool event = s.world().config().value("settings").toObject().value("doubleCoinsEvent").toBool();
        const bool firstForSelf = to == payer && !payer->firstPurchase;
        const qint64 credited = (event || firstForSelf) ? coins * 2 : coins;
        to->money = saturatingAdd(to->money, credited);
        payer->firstPurchase = true;
        s.addMoneyLine(*to, to == payer ? QString("{91}") : "{2} u." + payer->id, credited);
        QString error;
        s.rtmp()->callClient("chat", payer->id, {}, "money_bought", {double(credited)}, &error);
        s.rtmp()->callClient("chat", to->id, {}, "updateMoney", {double(to->money)}, &error);
        s.rtmp()->callClient("chat", payer->id, {}, "closePWWindow", {QVariantMap()}, &error);
        return page("Payment done", QString("%1 coins for %2.").arg(credited).arg(to->nick));
    });
}

} // namespace standin

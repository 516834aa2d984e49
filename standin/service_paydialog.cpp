// The platform site's payment dialog for tips: "site/payments/dialogbox/<app>/*/<item>" with
// the receiver's platform id as "to-userid". It names the receiver and the item; paying is
// the platform's own business, and a test makes the tips arrive with the control verb "tip".

#include "standin/httpserver.h"
#include "standin/standin.h"

#include <QRegularExpression>

namespace standin {

namespace {
// The coins each payment item of the application "wq" stands for.
qint64 itemCoins(const QString& item)
{
    if (item == "i4")
        return 50;
    if (item == "i5")
        return 100;
    if (item == "i6")
        return 500;
    return 0;
}

HttpReply page(const QString& title, const QString& body, int status = 200)
{
    const QString html = "<!doctype html><meta charset=\"utf-8\"><title>" + title.toHtmlEscaped() + "</title><h1>"
                         + title.toHtmlEscaped() + "</h1><p>" + body.toHtmlEscaped() + "</p>";
    return HttpReply::text(html.toUtf8(), "text/html; charset=utf-8", status);
}
} // namespace

void registerPaymentDialogService(HttpServer& http, Standin& s)
{
    http.route("/site/payments/dialogbox/", [&s](const HttpRequest& r) {
        const QStringList parts = r.rest.split('/');
        const QString to = r.query.queryItemValue("to-userid");
        s.calls().record("http", QString(), QString(), "site/payments/dialogbox", {r.rest, to});
        static const QRegularExpression digits("^[0-9]{1,20}\\z");
        if (parts.size() != 3 || parts.at(0) != "wq" || parts.at(1) != "*" || itemCoins(parts.at(2)) == 0)
            return page("Payment", "There is no such payment.", 404);
        const User* receiver = digits.match(to).hasMatch() ? s.world().userByZid(to) : nullptr;
        if (!receiver)
            return page("Payment", "The receiver of this payment is unknown.", 404);
        return page("Tips for " + receiver->nick,
                    QString("Payment %1: %2 coins for %3.").arg(parts.at(2)).arg(itemCoins(parts.at(2))).arg(receiver->nick));
    });
}

} // namespace standin

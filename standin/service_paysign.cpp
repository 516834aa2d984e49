// The platform site signs the payment gateway's form, so the merchant password never
// leaves the site: the client sends the fields, the site answers the login and signature.

#include "standin/httpserver.h"
#include "standin/standin.h"

#include <QCryptographicHash>
#include <QJsonObject>

namespace standin {

void registerPaymentSigningService(HttpServer& http, Standin& s)
{
    http.route("/site/pay/sign", [&s](const HttpRequest& r) {
        if (r.method != "POST")
            return HttpReply::error(405, "POST only");
        const User* u = s.world().userBySession(r.sessionId());
        s.calls().record("http", QString(), u ? u->id : QString(), "site/pay/sign", {r.var("OutSum")});
        // The payer is the session's user; the receiver may be anyone.
        if (!u || r.var("SHP_zid") != u->id)
            return HttpReply::json(QJsonObject{{"error", true}, {"message", "the session does not match the payer"}});
        bool ok = false;
        const qint64 sum = r.var("OutSum").toLongLong(&ok);
        if (!ok || sum <= 0)
            return HttpReply::json(QJsonObject{{"error", true}, {"message", "bad sum"}});
        // The merchant account is world data (or the environment), never a constant here.
        const QJsonObject merchant = s.world().config().value("merchant").toObject();
        const QString login = qEnvironmentVariable("ZT_STANDIN_MERCHANT_LOGIN", merchant.value("login").toString());
        const QString password = qEnvironmentVariable("ZT_STANDIN_MERCHANT_PASSWORD", merchant.value("password").toString());
        if (login.isEmpty() || password.isEmpty())
            return HttpReply::json(QJsonObject{{"error", true}, {"message", "no merchant account is set"}});
        QString text = login + ":" + QString::number(sum) + ":" + r.var("InvId") + ":" + password;
        for (const char* name : {"SHP_aid", "SHP_iid", "SHP_rid", "SHP_t", "SHP_uid", "SHP_zid"})
            text += QString(":%1=%2").arg(name, r.var(name));
        const QString sig = QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
        return HttpReply::json(QJsonObject{{"MrchLogin", login}, {"SignatureValue", sig}});
    });
}

} // namespace standin

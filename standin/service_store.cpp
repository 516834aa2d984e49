// The app store of the mobile shell, and the platform site's two store-billing pages:
// "apize/add_payment" (an order for the signed-in user) and "payments/verify_play_in_app"
// (the store's receipt: its signature checked, credited once, "updateMoney" to the buyer).

#include "platform/signing/storesignature.h"
#include "standin/httpserver.h"
#include "standin/playstore.h"
#include "standin/rtmpservices.h"
#include "standin/standin.h"
#include "standin/world.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <limits>

namespace standin {

namespace {

// Acts as the device's store and as the site's billing for coin packs. A purchase is signed JSON
// held under the device account until it is consumed; the verify route checks that signature,
// settles the order named with it and adds the coins to the signed-in user. Both sides share
// PlayStore, where owned is kept by account, orders by number, and credited holds the purchase
// tokens already paid out. makeKey() must run before the first purchase, since signing and
// checking use its key pair.
const QString kPrefix = "com.dunmarrow.kostip.";

// Compares against max - b because a + b itself could overflow. With a = max - 5 and b = 10 the
// limit is max - 10, so the result is max. Only a positive b is guarded.
qint64 saturatingAdd(qint64 a, qint64 b)
{
    return b > 0 && a > std::numeric_limits<qint64>::max() - b ? std::numeric_limits<qint64>::max() : a + b;
}

bool validAccount(const QString& a)
{
    // The minimum of 8 characters gives the store order id below its full account part.
    static const QRegularExpression kAccount("^[0-9a-z]{8,64}$");
    return kAccount.match(a).hasMatch();
}

// purchaseData is passed on as the exact text that was signed. A client has to send it back
// unchanged, as reformatting the JSON would break the signature.
QJsonObject ownedJson(const StoreOwned& o)
{
    return QJsonObject{{"productId", o.productId},
                       {"purchaseData", o.purchaseData},
                       {"signature", o.signature},
                       {"orderId", o.orderId},
                       {"itemType", "inapp"}};
}

HttpReply storeError(const QString& why, int status = 400)
{
    return HttpReply::json(QJsonObject{{"error", why}}, status);
}

} // namespace

// The inventory route picks entries by position, so reordering this table changes the order it
// lists them in. The table is static, so pointers from product() stay valid while the program
// runs.
const QList<StoreProduct>& PlayStore::products()
{
    static const QList<StoreProduct> table{
        {kPrefix + "coins_3", "10 000 coins", "A handful of coins", "$1.99", 10000},
        {kPrefix + "coins_4", "150 000 coins", "A purse of coins", "$9.99", 150000},
        {kPrefix + "coins_5", "400 000 coins", "A chest of coins", "$19.99", 400000},
        {kPrefix + "coins_6", "1 500 000 coins", "A treasure of coins", "$49.99", 1500000},
    };
    return table;
}

// Returns null for an unknown id; the routes use that as their check for a real product.
const StoreProduct* PlayStore::product(const QString& id)
{
    for (const StoreProduct& p : products())
        if (p.id == id)
            return &p;
    return nullptr;
}

bool PlayStore::makeKey(QString* error) { return StoreSignature::makeKey(&key, &publicKey, error); }

// Leaves the key pair and the two order counters alone, so receipts signed earlier still verify
// and order numbers are not handed out again.
void PlayStore::reset()
{
    owned.clear();
    credited.clear();
    orders.clear();
    failInventory = failPurchase = 0;
}

void registerStoreService(HttpServer& http, Standin& s)
{
    // The store lists its items in an order of its own, not the products' order.
    http.route("/store/inventory", [&s](const HttpRequest& r) {
        const QString account = r.var("account");
        s.calls().record("http", QString(), QString(), "store/inventory", {r.var("details")});
        if (r.method != "POST" || !validAccount(account))
            return storeError("POST with a device account");
        PlayStore& store = s.playStore();
        // Only a well-formed request uses up a planned failure, so a rejected one does not shift
        // the count.
        if (store.failInventory > 0) {
            --store.failInventory;
            return storeError("the store is not reachable", 503);
        }
        QJsonArray details;
        const QStringList wanted = r.var("details").split(',', Qt::SkipEmptyParts);
        // Gives coins_6, coins_3, coins_5, coins_4. The table needs at least four entries for
        // these indexes, and a fifth product would not be listed until its index is added here.
        for (int i : {3, 0, 2, 1}) {
            const StoreProduct& p = PlayStore::products().at(i);
            if (wanted.contains(p.id))
                details.append(QJsonObject{{"productId", p.id},
                                           {"title", p.title},
                                           {"description", p.description},
                                           {"price", p.price},
                                           {"itemType", "inapp"}});
        }
        QJsonArray owned;
        // value() yields an empty list for a new account without creating an entry for it.
        for (const StoreOwned& o : store.owned.value(account))
            owned.append(ownedJson(o));
        return HttpReply::json(QJsonObject{{"details", details}, {"owned", owned}});
    });

    // A purchase goes through at once: the store's own confirmation stands in for the user's.
    http.route("/store/purchase", [&s](const HttpRequest& r) {
        const QString account = r.var("account");
        const QString id = r.var("productId");
        s.calls().record("http", QString(), QString(), "store/purchase", {id});
        if (r.method != "POST" || !validAccount(account))
            return storeError("POST with a device account");
        PlayStore& store = s.playStore();
        if (!PlayStore::product(id))
            return storeError("item unavailable", 404);
        // Comes after the product check, so asking for an unknown item leaves the planned failure
        // for the next real purchase.
        if (store.failPurchase > 0) {
            --store.failPurchase;
            return storeError("user declined");
        }
        QList<StoreOwned>& mine = store.owned[account];
        // An account holds at most one unconsumed purchase of a product; buying it again takes a
        // consume first.
        for (const StoreOwned& o : mine)
            if (o.productId == id)
                return storeError("item already owned", 409);
        // Order 7 of account "ab12cd34ef" becomes "GPA.0007-ab12cd34".
        const QString order = QString("GPA.%1-%2").arg(store.nextStoreOrder++, 4, 10, QChar('0')).arg(account.left(8));
        const QString token = QString::number(QRandomGenerator::system()->generate64(), 16)
                              + QString::number(QRandomGenerator::system()->generate64(), 16);
        const QByteArray data = QJsonDocument(QJsonObject{{"orderId", order},
                                                          {"packageName", "com.dunmarrow.kostip"},
                                                          {"productId", id},
                                                          {"purchaseTime", double(s.world().now())},
                                                          {"purchaseState", 0},
                                                          {"purchaseToken", token}})
                                    .toJson(QJsonDocument::Compact);
        // The signature covers the compact bytes of data. They are UTF-8, so the stored text turns
        // back into the same bytes when the verify route calls toUtf8().
        const StoreOwned bought{id, QString::fromUtf8(data), StoreSignature::sign(store.key, data), order};
        mine.append(bought);
        return HttpReply::json(QJsonObject{{"purchase", ownedJson(bought)}});
    });

    http.route("/store/consume", [&s](const HttpRequest& r) {
        const QString account = r.var("account");
        const QString id = r.var("productId");
        s.calls().record("http", QString(), QString(), "store/consume", {id});
        if (r.method != "POST" || !validAccount(account))
            return storeError("POST with a device account");
        QList<StoreOwned>& mine = s.playStore().owned[account];
        for (qsizetype i = 0; i < mine.size(); ++i)
            if (mine.at(i).productId == id) {
                // Removing inside the loop works because the route returns at once. The credited
                // set is not touched, so consuming a purchase does not make its token payable
                // again.
                mine.removeAt(i);
                return HttpReply::json(QJsonObject{{"ok", true}});
            }
        return storeError("item not owned", 404);
    });

    // The analytics collector of the shell: each report is recorded by its type and main value.
    http.route("/collector", [&s](const HttpRequest& r) {
        const QString t = r.var("t");
        // The main value depends on the report type: "cd" for a screenview, "tr" for a transaction
        // and "in" for the rest.
        const QString main = t == "screenview" ? r.var("cd") : t == "transaction" ? r.var("tr") : r.var("in");
        s.calls().record("http", QString(), QString(), "collector", {r.var("tid"), t, main, r.var("&uid")});
        return HttpReply::json(QJsonObject{{"ok", true}});
    });

    // The payment page the shell's web view shows: its link leads to the payment-success page
    // (the site's catch-all), as a finished payment does.
    http.route("/site/payments/payment_confirm/checkout", [](const HttpRequest&) {
        return HttpReply::text("<!doctype html><meta charset=\"utf-8\"><title>Payment</title>"
                               "<h1>Payment</h1><p>Coins for your account.</p>"
                               "<p><a id=\"pay\" href=\"success?order=1\">Pay</a></p>",
                               "text/html; charset=utf-8");
    });

    // An order of the signed-in user for a store product: its id, a number.
    http.route("/site/apize/add_payment", [&s](const HttpRequest& r) {
        // Another HTTP method leaves the user null and so ends in the same "sign in" answer as a
        // missing session.
        User* u = r.method == "POST" ? s.world().userBySession(r.sessionId()) : nullptr;
        const QString id = r.var("product_id");
        s.calls().record("http", QString(), u ? u->id : QString(), "site/apize/add_payment", {id, r.var("mode")});
        if (!u || u->blocked)
            return HttpReply::json(QJsonObject{{"error", "sign in"}});
        if (!PlayStore::product(id) || r.var("mode") != "gp")
            return HttpReply::json(QJsonObject{{"error", "no such product"}});
        PlayStore& store = s.playStore();
        const qint64 order = store.nextOrder++;
        // The order starts unpaid and remembers user and product, which the verify route compares
        // with the sender and the receipt.
        store.orders.insert(order, PlayOrder{u->id, id, false});
        return HttpReply::json(QJsonObject{{"result", double(order)}});
    });

    // The store's receipt. Only a purchase the store signed counts, each purchase token once
    // whoever sends it; an order named with it must be the sender's, for that product.
    http.route("/site/payments/verify_play_in_app", [&s](const HttpRequest& r) {
        User* u = r.method == "POST" ? s.world().userBySession(r.sessionId()) : nullptr;
        const QByteArray data = r.var("data").toUtf8();
        const QJsonObject purchase = QJsonDocument::fromJson(data).object();
        const QString productId = purchase.value("productId").toString();
        const QString token = purchase.value("purchaseToken").toString();
        const QString oid = r.var("oid");
        PlayStore& store = s.playStore();
        // The returns below go through this helper, so refusals and repeats are recorded too, with
        // 0 credited.
        auto answer = [&](const QJsonObject& reply, qint64 credited) {
            s.calls().record("http", QString(), u ? u->id : QString(), "site/payments/verify_play_in_app",
                             {productId, oid, double(credited)});
            return HttpReply::json(reply);
        };
        if (!u || u->blocked)
            return answer({{"result", false}, {"error", "sign in"}}, 0);
        // The signature is checked over the data as received. The fields parsed above are not
        // acted on until it passes.
        if (!StoreSignature::verify(store.publicKey, data, r.var("sig")))
            return answer({{"result", false}, {"error", "bad signature"}}, 0);
        const StoreProduct* product = PlayStore::product(productId);
        // The default of -1 refuses a receipt with no purchaseState; a default of 0 would let it
        // pass as a completed purchase.
        if (!product || token.isEmpty() || purchase.value("purchaseState").toInt(-1) != 0)
            return answer({{"result", false}, {"error", "not a purchase"}}, 0);
        // The order is optional: a signed receipt without "oid" is credited as well.
        if (!oid.isEmpty()) {
            auto it = store.orders.find(oid.toLongLong());
            if (it == store.orders.end() || it->userId != u->id || it->productId != productId)
                return answer({{"result", false}, {"error", "not your order"}}, 0);
            it->paid = true;
        }
        // A repeated receipt is answered as a success with 0 coins, so a client that lost the
        // first answer can resend it without being credited twice.
        if (store.credited.contains(token))
            return answer({{"result", true}, {"credited", 0}}, 0);
        store.credited.insert(token);
        // The same rule as the site's payment page: doubled in the event or at the first purchase.
        const bool event = s.world().config().value("settings").toObject().value("doubleCoinsEvent").toBool();
        // firstPurchase is true once a purchase has been credited, so it has to be read before it
        // is set below. A first coins_3 gives 20000 and a later one 10000, or 20000 during the
        // event. The two reasons do not add up to a fourfold credit.
        const qint64 credited = (event || !u->firstPurchase) ? product->coins * 2 : product->coins;
        u->money = saturatingAdd(u->money, credited);
        u->firstPurchase = true;
        s.addLogLine("logs", u->id, QString("+%1 bought in the store, %2 now").arg(credited).arg(u->money));
        QString error;
        // Sends the new total, not the amount added. The outcome of the call is ignored, so the
        // coins stay credited and the answer is still a success if the client can't be reached.
        s.rtmp()->callClient("chat", u->id, {}, "updateMoney", {double(u->money)}, &error);
        return answer({{"result", true}, {"credited", double(credited)}}, credited);
    });
}

} // namespace standin

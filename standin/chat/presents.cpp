// Presents: "sendPresent" takes the sender from the session and the price from the server's
// own table, never from the client; the letter of a letter present must be one accepted
// character. A present given moves the coins, the fame and the two achievement counters,
// becomes the recipient's, files a present letter and writes the room's present line.

#include "standin/chat/presents.h"

#include "standin/chat/achievements.h"
#include "standin/world.h"

#include <QJsonObject>
#include <cmath>

namespace standin {

namespace {
const QString kSymbolKind = QStringLiteral("present_symbol");
} // namespace

qint64 PresentGiver::priceOf(const QString& kind) const
{
    if (kind == QLatin1String("bonuses"))
        return 0;
    const QJsonValue v = world().config().value("presentPrices").toObject().value(kind);
    const double d = v.toDouble(0);
    return v.isDouble() && d >= 1 ? qint64(std::trunc(d)) : 0;
}

bool PresentGiver::acceptedSymbol(const QString& symbol)
{
    const QList<uint> points = symbol.toUcs4();
    if (points.size() != 1)
        return false;
    const uint c = points.first();
    if ((c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x0600 && c <= 0x06FF)
        || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3200 && c <= 0x32FF))
        return true;
    if (c >= 0x21 && c <= 0x7E)
        return c != '#' && c != '%' && c != '`' && c != '~' && c != '\'';
    if ((c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451)
        return true;
    return c == 0x2665 || c == 0x2116 || c == 0x20BD || c == 0x20AC || c == 0xA3;
}

int PresentGiver::give(const QString& fromId, const QString& kind, const QString& toId, const QString& roomId,
                       const QString& message, const QString& symbol)
{
    User* from = world().user(fromId);
    if (!from)
        return kGuest;
    User* to = world().user(toId);
    const qint64 price = priceOf(kind);
    if (!to || price <= 0 || (kind == kSymbolKind && !acceptedSymbol(symbol)))
        return kRefused;
    if (from->money < price)
        return kCannotPay;
    const QString text = cleanText(message, kMaxMessage).trimmed();

    chargeCoins(*from, price, kind == kSymbolKind ? QString("letter present %1").arg(symbol) : "present " + kind);
    qint64 fame = from->id == to->id ? qRound64(double(price) * 0.7) : price;
    if (world().config().value("doubleFameEvent").toBool())
        fame *= 2;
    to->fame += fame;
    addAchievement(standin(), *from, "buy_money", price);
    addAchievement(standin(), *to, "receive_presents", price);

    const qint64 time = world().nextMessageTime();
    QVariantMap present{{"id", QString("p%1").arg(time)},
                        {"type", kind},
                        {"message", text},
                        {"time", double(time)},
                        {"from", from->id},
                        {"fromUser", from->id},
                        {"z", 0}}; // no "x" and "y": not placed until its owner places it
    if (kind == kSymbolKind)
        present.insert("symbol", symbol);
    to->presents.append(present);
    world().addLetter(from->id, to->id, text, QVariantMap{{"type", "present"}, {"data", QVariantMap{{"type", kind}}}});

    pushToUser(to->id, "addPresent", {present});
    pushToUser(to->id, "updateMoneyAndFame", {double(to->money), double(to->fame)});
    if (world().room(roomId)) {
        ChatMessage line;
        line.roomId = roomId;
        line.time = world().nextMessageTime();
        line.fromId = from->id;
        line.toId = to->id;
        line.msgType = 3;
        QVariantMap options{{"presentId", kind}};
        if (kind == kSymbolKind)
            options.insert("symbol", symbol);
        line.options = options;
        world().addMessage(line);
        pushToRoom(roomId, "addMessage", {roomId, line.toObject()});
    }
    return kGiven;
}

class PresentCalls : public PresentGiver
{
public:
    explicit PresentCalls(ChatServer& server)
        : PresentGiver(server, "presents")
    {
        handle("sendPresent", &PresentCalls::sendPresent);
    }

private:
    // (kind, recipient id, room id or null, message[, the letter of a letter present])
    void sendPresent(ChatClient& c, const QVariantList& args, const rtmp::Reply& reply)
    {
        if (c.userId.isEmpty() || !world().user(c.userId))
            return reply.result(kGuest);
        const QString kind = args.value(0).toString();
        if (kind == kSymbolKind && args.size() != 5)
            return reply.result(kRefused);
        reply.result(give(c.userId, kind, args.value(1).toString(), args.value(2).toString(),
                          args.value(3).toString(), args.value(4).toString()));
    }
};
ZT_CHAT_SERVICE(PresentCalls)

} // namespace standin

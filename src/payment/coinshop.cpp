/*
 * Turns the payment mode into tile texts, and a click on a tile into a call of the portal bridge.
 * The constructor makes the tiles; refresh() then works out their price, amount and enabled flag
 * through the getters, and runs again when the event state, recipient, short id or local currency
 * changes. setUser() has to come before initialize(), which asks for the short id of the recipient
 * set at that moment. BuyCoins() starts from the same tier row and recipient that the tiles show,
 * with canBuy() as its gate.
 */
#include "payment/coinshop.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/ztconfig.h"
#include "platform/bridge/pagebridge.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QMetaObject>

namespace {
// clang-format off
const CoinTier kTiers[CoinTiers::COUNT] = {
    {"i3",  "1.99",   10000,    "10",  "70",   "2",  "5",   40,   "24 000",    "3 000"},
    {"i4",  "9.99",   150000,   "60",  "450",  "12", "40",  130,  "84 000",    "50 000"},
    {"i5",  "19.99",  400000,   "140", "900",  "25", "80",  260,  "180 000",   "150 000"},
    {"i6",  "49.99",  1500000,  "350", "2000", "70", "200", 1300, "1 100 000", "500 000"},
    {"i7",  "99.99",  4000000,  "",    "",     "",   "",    0,    "",          ""},
    {"i8",  "199.99", 10000000, "",    "",     "",   "",    0,    "",          ""},
    {"i9",  "499.99", 30000000, "",    "",     "",   "",    0,    "",          ""},
    {"i10", "999.99", 70000000, "",    "",     "",   "",    0,    "",          ""},
};
// clang-format on
const CoinTier kNone{"", "", 0, "", "", "", "", 0, "", ""};

QString text(const char* s) { return QString::fromUtf8(s); }

// Null while there is no context or no own user, so callers test it before use.
ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// A method of the portal bridge by name; nothing where the mode has no bridge.
void callApi(const char* method, QGenericArgument a0, QGenericArgument a1 = {}, QGenericArgument a2 = {})
{
    // Qt looks the method up by name at run time: the name and the types given in Q_ARG must match
    // an invokable of the bridge exactly, and a mismatch does not show when compiling.
    AppContext* app = AppContext::get();
    if (app && app->api)
        QMetaObject::invokeMethod(app->api, method, a0, a1, a2);
}
} // namespace

// An index outside the table gives the empty row, so the getters need no bounds check of their
// own: in "gp" a ninth tile (index 8) simply finds empty texts.
const CoinTier& CoinTiers::at(int index) { return index >= 0 && index < COUNT ? kTiers[index] : kNone; }

int CoinTiers::tileCount(const QString& mode, int storeItems)
{
    // Only these two modes can show all rows: from "i7" on, a row has just a dollar price and
    // apCoins, and the other modes would get blank tiles.
    if (mode == ZTConfig::AP || mode == ZTConfig::BASE)
        return COUNT;
    if (mode == ZTConfig::GP)
        return storeItems;
    return 4;
}

bool CoinTiers::paysWithRecipient(const QString& mode)
{
    // Tested by exclusion: an empty mode, as mode() returns without a config, counts as one that
    // names a recipient.
    return mode != ZTConfig::VK && mode != ZTConfig::FB && mode != ZTConfig::GP;
}

bool CoinTiers::needsShortId(const QString& mode)
{
    return mode == ZTConfig::MB || mode == ZTConfig::KD || mode == ZTConfig::FS;
}

ShopTile::ShopTile(int index, QObject* parent)
    : QObject(parent)
    , m_index(index)
{}

QString ShopTile::look() const
{
    // The modulo keeps the name within coins_01 to coins_08 when the store lists more items than
    // the table has rows: index 0 gives coins_01, index 9 gives coins_02.
    return QStringLiteral("coins_%1").arg(m_index % CoinTiers::COUNT + 1, 2, 10, QChar('0'));
}

void ShopTile::set(const QString& price, const QString& coins, bool enabled)
{
    // refresh() sets all tiles whatever changed; this test keeps untouched tiles from signalling,
    // so their bindings are not worked out again.
    if (price == m_price && coins == m_coins && enabled == m_enabled)
        return;
    m_price = price;
    m_coins = coins;
    m_enabled = enabled;
    emit textsChanged();
}

ZTPopupMainShop::ZTPopupMainShop(QObject* parent)
    : ZTPopup(parent)
{
    // No user is set yet, so this is the plain shop title; setUser() sets it again.
    setTitle(getTitle());
    connect(ServerState::instance(), &ServerState::doubleCoinsChanged, this, &ZTPopupMainShop::refresh);
    if (ZTUserMe* self = me())
        connect(self, &ZTUserMe::firstPurchaseChanged, this, &ZTPopupMainShop::refresh);
    AppContext* app = AppContext::get();
    // Counted once, as the tiles are made only here, while storeItem() reads the list anew for
    // each text. Without a bridge the count is 0, and "gp" has no tiles.
    const int storeItems = app && app->api ? app->api->property("items").toList().size() : 0;
    for (int i = 0; i < CoinTiers::tileCount(mode(), storeItems); ++i)
        m_tiles.append(new ShopTile(i, this));
    refresh();
}

QString ZTPopupMainShop::mode() const
{
    AppContext* app = AppContext::get();
    return app && app->config ? app->config->mode() : QString();
}

void ZTPopupMainShop::setUser(ZTUser* user)
{
    if (m_user == user)
        return;
    m_user = user;
    // The short id belonged to the former recipient. In the modes that need one, canBuy() is false
    // from here until an answer for the new recipient arrives.
    m_shortIdKnown = false;
    m_userShortId = 1;
    setTitle(getTitle());
    emit userChanged();
    refresh();
}

// What concerns the payment asks this and not m_user: in "vk" a user set by the opener is ignored,
// and title, doubling and bridge arguments are those of a purchase for oneself.
ZTUser* ZTPopupMainShop::recipient() const { return CoinTiers::paysWithRecipient(mode()) ? m_user.data() : nullptr; }

bool ZTPopupMainShop::canBuy() const
{
    // The flag is needed because m_userShortId starts at 1, which looks like a real id. In "mb" a
    // recipient without an answer blocks the purchase; without a recipient it is free at once.
    return !(recipient() && CoinTiers::needsShortId(mode())) || (m_shortIdKnown && m_userShortId > 0);
}

QString ZTPopupMainShop::blockedReason() const
{
    return canBuy() ? QString() : Str::getBase(QStringLiteral("shop_waiting_short_id"));
}

void ZTPopupMainShop::initialize()
{
    AppContext* app = AppContext::get();
    if (!app)
        return;
    if (mode() == ZTConfig::FB) {
        if (PageBridge* page = PageBridge::instance()) {
            // The answer comes later, perhaps after the popup is gone; the QPointer then reads
            // null and the answer is dropped.
            QPointer<ZTPopupMainShop> self(this);
            // The same numbers as fbDefault of the first four tiers and the initial m_fbAmounts,
            // which the tiles show until the answer replaces them.
            page->call(QStringLiteral("APP.modeAPI.toLocalCurrency"), {QVariantList{40, 130, 260, 1300}},
                       [self](const QVariant& answer) {
                if (self)
                    self->applyLocalCurrency(answer);
            });
        }
    }
    m_serviceId = app->config->instId() == QLatin1String("general2") ? 2 : 1;
    if (ZTUser* to = recipient()) {
        QPointer<ZTPopupMainShop> self(this);
        QPointer<ZTUser> asked(to);
        app->call(
            QStringLiteral("getShortId"),
            [self, asked](const QVariant& reply) {
            // An answer for a recipient the opener has replaced since is dropped.
            if (!self || !asked || self->m_user != asked)
                return;
            bool number = false;
            const int id = reply.toInt(&number);
            // Only a positive number opens the purchase: "57" gives id 57 and known, while "abc"
            // or 0 leaves the flag false and the tiles disabled.
            self->m_userShortId = number ? id : 0;
            self->m_shortIdKnown = number && id > 0;
            self->refresh();
            },
            {to->id()});
    }
    AppContext::callBridge("trackView", QStringLiteral("Shop"));
    // Fills the tiles without waiting for the answers above; each of them refreshes again.
    refresh();
}

void ZTPopupMainShop::applyLocalCurrency(const QVariant& answer)
{
    const QVariantMap m = answer.toMap();
    if (m.value(QStringLiteral("currency")).typeId() == QMetaType::QString)
        m_fbCurrency = m.value(QStringLiteral("currency")).toString();
    const QVariantList amounts = m.value(QStringLiteral("amount")).toList();
    // Taken only as a full set, one amount per tile: a list of three leaves the earlier four in
    // place. The currency is taken independently of it.
    if (amounts.size() == 4)
        m_fbAmounts = amounts;
    refresh();
}

QString ZTPopupMainShop::getTitle() const
{
    if (ZTUser* to = recipient())
        return Str::getBase(QStringLiteral("buy_coins_for_p"), {to->nick()});
    return Str::getBase(QStringLiteral("shop"));
}

QVariantMap ZTPopupMainShop::storeItem(int index) const
{
    AppContext* app = AppContext::get();
    // value() gives an empty entry for an index past the list, so a missing item ends as empty
    // texts.
    return app && app->api ? app->api->property("items").toList().value(index).toMap() : QVariantMap();
}

QString ZTPopupMainShop::getCurrency(int index) const
{
    const QString m = mode();
    if (m == ZTConfig::AP || m == ZTConfig::BASE)
        return QStringLiteral("$");
    if (m == ZTConfig::KD)
        return Str::getBase(QStringLiteral("buy_for_kd_postfix"));
    if (m == ZTConfig::VK)
        return Str::getBase(QStringLiteral("buy_for_voices_postfix"));
    if (m == ZTConfig::MB)
        return Str::getBase(QStringLiteral("buy_for_conv_unit_postfix"));
    if (m == ZTConfig::FS)
        return Str::getBase(QStringLiteral("buy_for_fm_postfix"));
    if (m == ZTConfig::FB)
        return m_fbCurrency;
    if (m == ZTConfig::GP)
        return storeItem(index).value(QStringLiteral("price")).toString();
    // "mm" ends here too: its prices carry the rubles postfix.
    return Str::getBase(QStringLiteral("buy_for_rubles_postfix"));
}

QString ZTPopupMainShop::getPrice(int index) const
{
    // For index 1, "ba" gives "$9.99", "mm" gives "450" with the rubles postfix, and "fb" gives
    // "130 Credits" until the local currency arrives.
    const CoinTier& t = CoinTiers::at(index);
    const QString m = mode();
    const auto withCurrency = [&](const QString& amount) { return amount + QLatin1Char(' ') + getCurrency(index); };
    if (m == ZTConfig::AP || m == ZTConfig::BASE)
        return QStringLiteral("$") + text(t.dollars);
    if (m == ZTConfig::VK)
        return withCurrency(text(t.vk));
    if (m == ZTConfig::MM || m == ZTConfig::KD)
        return withCurrency(text(t.mm));
    if (m == ZTConfig::MB)
        return withCurrency(text(t.mb));
    if (m == ZTConfig::FS)
        return withCurrency(text(t.fs));
    if (m == ZTConfig::FB)
        return withCurrency(m_fbAmounts.value(index).toString());
    if (m == ZTConfig::GP)
        return storeItem(index).value(QStringLiteral("price")).toString();
    return text(t.dollars);
}

QString ZTPopupMainShop::getCoinsAmount(int index) const
{
    const ZTUserMe* self = me();
    // The event doubles purchases for anybody, the first-purchase bonus only those for oneself.
    // The amount is not multiplied, only marked: the first tile in "vk" reads "3 000 x 2".
    const bool doubled = ServerState::instance()->doubleCoins() || (!recipient() && self && !self->firstPurchase());
    const QString suffix = doubled ? QStringLiteral(" x 2") : QString();
    const CoinTier& t = CoinTiers::at(index);
    const QString m = mode();
    if (m == ZTConfig::AP || m == ZTConfig::BASE)
        return Str::formNum(double(t.apCoins)) + suffix;
    if (m == ZTConfig::KD || m == ZTConfig::FB)
        return text(t.kdFbCoins) + suffix;
    if (m == ZTConfig::GP) {
        const QString title = storeItem(index).value(QStringLiteral("title")).toString();
        // Cuts the store's title after its last zero to keep the amount alone: "5 000 coins"
        // becomes "5 000". A title without a zero gives an empty text, as lastIndexOf() returns
        // -1.
        return title.left(title.lastIndexOf(QLatin1Char('0')) + 1) + suffix;
    }
    return text(t.newCoins) + suffix;
}

QString ZTPopupMainShop::zid(bool ownWithout) const
{
    // The recipient's id goes first; `ownWithout` decides whether a purchase for oneself gives the
    // own id or an empty text.
    if (ZTUser* to = recipient())
        return to->zelvara_id();
    const ZTUserMe* self = me();
    return ownWithout && self ? self->zelvara_id() : QString();
}

void ZTPopupMainShop::BuyCoins(int index)
{
    // Checked against the tiles and not COUNT, since "gp" may have more of them. canBuy() is asked
    // again because QML can call this whatever the tile's enabled flag says.
    if (index < 0 || index >= m_tiles.count() || !canBuy())
        return;
    const QString m = mode();
    const QString item = text(CoinTiers::at(index).item);
    const QString service = QString::number(m_serviceId);
    if (m == ZTConfig::AP) {
        callApi("showPaymentDialogExt", Q_ARG(QString, item), Q_ARG(QString, zid(true)), Q_ARG(int, 1));
    } else if (m == ZTConfig::BASE) {
        // Price and id are read before hide(), so the bridge call after it needs nothing more from
        // the popup.
        const QString price = getPrice(index);
        const QString to = zid(true);
        hide();
        callApi("showPaymentDialogExt", Q_ARG(QString, price), Q_ARG(QString, to), Q_ARG(int, 21));
    } else if (m == ZTConfig::VK || m == ZTConfig::FB) {
        callApi("showPaymentDialog", Q_ARG(QString, item), Q_ARG(QString, QStringLiteral("-1")), Q_ARG(QString, QString()));
    } else if (m == ZTConfig::MM) {
        // Service id and recipient travel in one text: service 2 and id "abc" give "2abc", a
        // purchase for oneself just "2".
        const QString sys = recipient() ? service + zid(false) : service;
        callApi("showPaymentDialog", Q_ARG(QString, item), Q_ARG(QString, sys), Q_ARG(QString, QString()));
    } else if (CoinTiers::needsShortId(m)) {
        // The second argument changes its meaning: the recipient's short id with the full id
        // behind it, or the service id when buying for oneself.
        if (recipient())
            callApi("showPaymentDialog", Q_ARG(QString, item), Q_ARG(QString, QString::number(m_userShortId)),
                    Q_ARG(QString, zid(false)));
        else
            callApi("showPaymentDialog", Q_ARG(QString, item), Q_ARG(QString, service), Q_ARG(QString, QString()));
    } else if (m == ZTConfig::GP) {
        const QString id = storeItem(index).value(QStringLiteral("id")).toString();
        callApi("showPaymentDialog", Q_ARG(QString, id), Q_ARG(QString, QStringLiteral("-1")), Q_ARG(QString, QString()));
    }
}

void ZTPopupMainShop::refresh()
{
    const bool enabled = canBuy();
    for (ShopTile* t : m_tiles.list())
        t->set(getPrice(t->index()), getCoinsAmount(t->index()), enabled);
    // The tiles signal their own texts; this one is for the popup's properties, such as canBuy and
    // blockedReason.
    emit tilesChanged();
}

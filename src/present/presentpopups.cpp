/*
 * Runs the present shop and the popup that sends a chosen present. The shop builds each list from
 * the application's present table when it is first asked for and then keeps it, while the letters
 * list switches between a default alphabet and what the user typed. Choosing a kind opens a send
 * popup holding the recipient and the slot. Sending hides that popup, calls the server and keeps a
 * hidden copy, which is shown again if the reply is a refusal. The hooks and the pets view address
 * are shared by the whole process and cleared by static resets.
 */
#include "present/presentpopups.h"

#include "app/layout/popup/showpopup.h"
#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "layout/chat/chatroom.h"
#include "layout/chat/ztchat.h"
#include "translator/qntallymere.h"
#include "ui/tablinebar.h"
#include "user/achievementmodel.h"
#include "user/ztuserme.h"

#include <QSet>
#include <algorithm>
#include <utility>

namespace {

QUrl& petsViewUrl()
{
    static QUrl url;
    return url;
}

ZTPresentTable* table()
{
    AppContext* app = AppContext::get();
    return app ? app->presentTable : nullptr;
}

} // namespace

PresentHooks& PresentHooks::get()
{
    static PresentHooks hooks;
    return hooks;
}

void PresentHooks::reset() { get() = PresentHooks{}; }
ZT_STATIC_RESET(PresentHooks::reset)
ZT_REGISTER_HOOK_TABLE(PresentHooks, PresentHooks::get(), PresentHooks{})

// --- the shop -------------------------------------------------------------------------------

PopUpPresent::PopUpPresent(QObject* parent)
    : ZTPopup(parent)
{
    setBackgroundColor(0xFFFFFF);
    setPadding(24, 24, 52, 24);
}

PopUpPresent::~PopUpPresent() = default;

ZTUser* PopUpPresent::user() const { return qobject_cast<ZTUser*>(m_user.data()); }

// Set the user before the lists are first read: items receive the user of the moment they are
// built, and a later change does not rebuild them.
void PopUpPresent::setUserObject(QObject* user)
{
    if (m_user == user)
        return;
    m_user = user;
    emit userChanged();
}

TabLineState* PopUpPresent::bar() const { return TabLineState::shared(BAR_NAME, QStringLiteral("presents")); }

QString PopUpPresent::tab() const { return bar()->selected(); }

void PopUpPresent::setTab(const QString& tab)
{
    // Unknown tab names are ignored, and choosing the selected tab again emits nothing.
    static const QStringList known = {"presents", "flags", "symbols", "pets"};
    if (!known.contains(tab) || tab == bar()->selected())
        return;
    bar()->setSelected(tab);
    emit tabChanged();
}

// The list parameter refers to the caller's member, so the first call fills that member and later
// calls return it unchanged. Kinds marked off are left out.
PresentBuyList* PopUpPresent::build(PresentBuyList*& list, const QHash<QString, ZTPresentSlot*>& kinds, bool byPrice)
{
    if (list)
        return list;
    list = new PresentBuyList(ObjectListModelBase::OwnsItems, this);
    QList<ZTPresentSlot*> offered;
    for (ZTPresentSlot* s : kinds) {
        if (!s->off())
            offered.append(s);
    }
    // The hash has no useful order, so sorting is what fixes the rows; kinds with equal keys may
    // land in either order.
    std::sort(offered.begin(), offered.end(), [byPrice](const ZTPresentSlot* a, const ZTPresentSlot* b) {
        return byPrice ? a->price() < b->price() : a->sortValue() < b->sortValue();
    });
    QList<ZTPresentBuyModel*> items;
    for (ZTPresentSlot* s : std::as_const(offered))
        items.append(new ZTPresentBuyModel(s, user(), list));
    list->assign(items);
    return list;
}

PresentBuyList* PopUpPresent::presents()
{
    static const QHash<QString, ZTPresentSlot*> none;
    ZTPresentTable* t = table();
    return build(m_presents, t ? t->hash() : none, false);
}

PresentBuyList* PopUpPresent::flags()
{
    static const QHash<QString, ZTPresentSlot*> none;
    ZTPresentTable* t = table();
    return build(m_flags, t ? t->flags() : none, true);
}

PresentBuyList* PopUpPresent::symbols()
{
    if (m_symbols)
        return m_symbols;
    // The list shows either the defaults or the typed letters; both belong to the shop.
    m_symbols = new PresentBuyList(ObjectListModelBase::NotOwned, this);
    if (ZTPresentTable* t = table()) {
        // These are the 32 capitals А to Я; Ё, at 0x401, lies outside the range and is not among
        // the defaults, though it can be typed.
        for (char32_t c = 0x410; c <= 0x42F; ++c) {
            auto* item = new ZTPresentBuyModel(nullptr, user(), this);
            item->setSlot(t->getSymbolSlot(QString::fromUcs4(&c, 1), item));
            m_defaultSymbols.append(item);
        }
    }
    m_symbols->assign(m_defaultSymbols);
    if (!m_symbolsText.isEmpty()) {
        // Text set before the list existed was only stored. Emptying the member first keeps
        // setSymbolsText() from seeing the same text and returning early; now that the list
        // exists, the call builds the typed items.
        const QString typed = std::exchange(m_symbolsText, QString());
        setSymbolsText(typed);
    }
    return m_symbols;
}

// The text is cut before it is compared, so typing past the limit changes nothing and emits
// nothing.
void PopUpPresent::setSymbolsText(const QString& text)
{
    const QString cut = text.left(MAX_SYMBOLS_TEXT);
    if (cut == m_symbolsText)
        return;
    m_symbolsText = cut;
    emit symbolsTextChanged();
    if (!m_symbols)
        return;
    const QStringList letters = acceptedSymbols(cut);
    const QList<ZTPresentBuyModel*> old = std::exchange(m_typedSymbols, {});
    ZTPresentTable* t = table();
    // Text with no accepted letter, such as "##", brings the default alphabet back.
    if (letters.isEmpty() || !t) {
        m_symbols->assign(m_defaultSymbols);
    } else {
        for (const QString& letter : letters) {
            auto* item = new ZTPresentBuyModel(nullptr, user(), this);
            item->setSlot(t->getSymbolSlot(letter, item));
            m_typedSymbols.append(item);
        }
        m_symbols->assign(m_typedSymbols);
    }
    // The list does not own its items, so the former typed ones are released here, and only after
    // the list has been given its new content. Deleting them earlier would leave the list pointing
    // at dead items.
    for (ZTPresentBuyModel* item : old)
        item->deleteLater();
}

ZTPresentSlot* PopUpPresent::bannerSlot() const
{
    ZTPresentTable* t = table();
    return t ? t->hash().value(BANNER_KIND) : nullptr;
}

QUrl PopUpPresent::petsView() const { return petsViewUrl(); }

void PopUpPresent::openSend(QObject* slot)
{
    // A null slot, as bannerSlot() gives when the table or the kind is absent, also ends here
    // without a popup.
    auto* present = qobject_cast<ZTPresentSlot*>(slot);
    if (!present)
        return;
    auto* send = new PopUpPresentSend();
    send->setUserObject(m_user);
    send->setPresent(present);
    showAppPopup(send);
}

void PopUpPresent::openBanner()
{
    // The banner offers its kind whether or not the price table put it on sale.
    openSend(bannerSlot());
}

bool PopUpPresent::isAcceptedSymbol(char32_t c)
{
    if ((c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF)) // Hangul
        return true;
    if (c >= 0x0600 && c <= 0x06FF) // Arabic
        return true;
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3200 && c <= 0x32FF)) // CJK
        return true;
    // Printable ASCII without the space, and without five marks that are refused.
    if (c >= 0x21 && c <= 0x7E)
        return c != U'#' && c != U'%' && c != U'`' && c != U'~' && c != U'\'';
    if ((c >= 0x410 && c <= 0x44F) || c == 0x401 || c == 0x451) // Cyrillic А-я, Ё, ё
        return true;
    return c == 0x2665 || c == 0x2116 || c == 0x20BD || c == 0x20AC || c == 0xA3; // ♥ № ₽ € £
}

// Upper-casing comes before the duplicate check, so "aA b#" becomes "AA B#" and yields A and B:
// the second A is a repeat, the space and # are refused. Working on whole code points keeps
// characters beyond 16 bits in one piece.
QStringList PopUpPresent::acceptedSymbols(const QString& text)
{
    QStringList out;
    QSet<char32_t> seen;
    for (const uint point : text.toUpper().toUcs4()) {
        const auto c = char32_t(point);
        if (!isAcceptedSymbol(c) || seen.contains(c))
            continue;
        seen.insert(c);
        out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

// Shrinks to the limit with proportions kept and never enlarges. For a size of 400 by 200 over the
// limit, the width becomes PRESENT_SIZE and the height 200 * PRESENT_SIZE / 400, half of it. The
// divisor is the larger side, which exceeds the limit here, so it cannot be zero.
QSizeF PopUpPresent::fitSize(double width, double height)
{
    if (width <= PRESENT_SIZE && height <= PRESENT_SIZE)
        return {width, height};
    if (width > height)
        return {double(PRESENT_SIZE), height * PRESENT_SIZE / width};
    return {width * PRESENT_SIZE / height, double(PRESENT_SIZE)};
}

void PopUpPresent::setPetsView(const QUrl& view) { petsViewUrl() = view; }

void PopUpPresent::resetStatics() { petsViewUrl() = QUrl(); }
ZT_STATIC_RESET(PopUpPresent::resetStatics)

// --- sending --------------------------------------------------------------------------------

PopUpPresentSend::PopUpPresentSend(QObject* parent)
    : ZTPopup(parent)
{
    setBackgroundColor(0xFFFFFF);
}

ZTUser* PopUpPresentSend::user() const { return qobject_cast<ZTUser*>(m_user.data()); }

void PopUpPresentSend::setUserObject(QObject* user)
{
    if (m_user == user)
        return;
    m_user = user;
    emit userChanged();
}

void PopUpPresentSend::setPresent(ZTPresentSlot* present)
{
    // A letter slot can belong to a shop item that is deleted when the typed text changes, so the
    // popup takes its own copy. The parent check stops it from copying that copy again; catalogue
    // slots are used directly.
    if (present && present->isSymbol() && present->parent() != this) {
        auto* copy = new ZTPresentSlot(present->id(), present->titleResKey(), present->title(), present->iconURL(),
                                       present->miniIconURL(), false, false, {}, 0, this);
        copy->setPrice(present->price());
        present = copy;
    }
    if (m_present == present)
        return;
    m_present = present;
    emit presentChanged();
}

void PopUpPresentSend::setText(const QString& text)
{
    const QString cut = text.left(MAX_TEXT);
    if (m_text == cut)
        return;
    m_text = cut;
    emit textChanged();
}

void PopUpPresentSend::send()
{
    AppContext* app = AppContext::get();
    ZTUser* to = user();
    ZTPresentSlot* kind = m_present;
    // Without an application, recipient or present the popup stays open and nothing is sent.
    if (!app || !to || !kind)
        return;
    hide();

    const ChatRoom* room = ZTChat::currentRoom();
    // Order matters to the server: kind, recipient, room (an invalid value outside any room),
    // trimmed text. A letter adds its picture address as a fifth argument.
    QVariantList args{kind->id(), to->id(), room ? QVariant(room->id()) : QVariant(), m_text.trimmed()};
    if (kind->isSymbol())
        args.append(kind->iconURL());

    // What a refusal brings back outlives this popup.
    QPointer<QObject> recipient(m_user);
    // The copy belongs to the application object while the call is under way, and setPresent()
    // gives it a letter slot of its own.
    auto* kept = new PopUpPresentSend();
    kept->setParent(app->object());
    kept->setPresent(kind);
    kept->setText(m_text);
    QPointer<PopUpPresentSend> back(kept);
    app->call(
        QStringLiteral("sendPresent"),
        [back, recipient](const QVariant& reply) {
        if (!back)
            return;
        // A reply that is not a number reads as 0 and is handled as a refusal without a notice.
        const int code = reply.toInt();
        if (code == 2) {
            // Code 2 means the present was bought: the price counts towards the own user's
            // achievement and the spending statistic, and the copy is dropped.
            const double price = back->present() ? back->present()->price() : 0;
            const QString id = back->present() ? back->present()->id() : QString();
            AppContext* a = AppContext::get();
            if (a && a->me && a->me->achievements())
                a->me->achievements()->addAchievPoints(AchievementModel::BUY_MONEY, price);
            Statistic::trackCoinsSpent(QStringLiteral("buy_present"), price, id);
            back->deleteLater();
            return;
        }
        // Released from the application object first, so it is shown without a parent, as a newly
        // made popup is.
        back->setParent(nullptr);
        // The recipient was held weakly; if the user is gone by now, the popup returns without one
        // and send() does nothing.
        back->setUserObject(recipient);
        showAppPopup(back);
        // The notice follows the returned popup, so the typed text is already back when it opens;
        // other codes bring back the popup alone.
        if (code == 1)
            SharedPopups::noMoney();
        else if (code == 8)
            SharedPopups::guest();
        },
        args,
        [back](const QVariant&) {
        // No reply: nothing more happens.
        if (back)
            back->deleteLater();
    });
}

void PopUpPresentSend::openReputation()
{
    AppContext* app = AppContext::get();
    // With no recipient set, the own user's reputation is shown instead.
    QObject* who = m_user ? m_user.data() : (app ? app->me : nullptr);
    if (const auto& open = PresentHooks::get().openPopup)
        open(QStringLiteral("PopUpUserReputationInfo"), {{QStringLiteral("user"), QVariant::fromValue(who)}});
}

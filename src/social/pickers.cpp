/*
 * Writes smile and sticker codes into a text holder, buys sticker packs and shows single sticker
 * tiles. A click in the picker wraps its code in asterisks or bars and hands it to PickerInsert,
 * which rewrites the target's text property. A purchase stores the answered count in the own user,
 * whose stickersDataChanged signal the picker passes on as countsChanged. The chosen tab is one
 * string shared by the pickers, not a member. A tile waits until QML has set its properties, then
 * drops its old picture before it takes another.
 */
#include "social/pickers.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "layout/chat/smilestable.h"
#include "layout/chat/stickerstable.h"
#include "translator/qntallymere.h"
#include "ui/packedpictures.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace {
QString g_selected = QStringLiteral("stickers");

ZTUserMe* me()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

void showNoStickers()
{
    SharedPopups::systemText(
        Str::getBase(QStringLiteral("no_sticker2")), [] { SharedPopups::openShop(); },
        Str::getBase(QStringLiteral("no_stickers")), Str::getBase(QStringLiteral("buy")));
}
} // namespace

void PickerInsert::insert(QObject* target, const QString& code, int selectionStart, int selectionEnd)
{
    if (!target)
        return;
    const QString text = target->property("text").toString();
    const int size = int(text.size());
    // A negative bound means the end, and a bound past the end is cut to it. In "hello", the
    // selection 1 to 3 with the code "*a*" gives "h*a*lo".
    int from = selectionStart < 0 ? size : qMin(selectionStart, size);
    int to = selectionEnd < 0 ? size : qMin(selectionEnd, size);
    // A selection can be given backwards. Without the swap, 3 to 1 in "hello" would keep "hel" and
    // "ello" and so double the "el".
    if (to < from)
        std::swap(from, to);
    target->setProperty("text", text.left(from) + code + text.mid(to));
}

void StickerShop::buyCats(int amount, const QString& type, int price, ZTUser* user)
{
    AppContext* app = AppContext::get();
    if (!app || amount <= 0)
        return;
    const QVariant recipient = user ? QVariant(user->id()) : QVariant();
    // Serves both as the failure callback of the call and for replies that are no usable number,
    // so both show the same notice.
    auto failed = [](const QVariant&) { SharedPopups::system(QStringLiteral("stickers_not_bought")); };
    app->call(
        QStringLiteral("buyStickers"),
        [type, price, failed](const QVariant& reply) {
        bool number = false;
        const int r = reply.toInt(&number);
        // The type check is needed because toInt would also accept a text such as "12", and a text
        // reply counts as a failure here.
        if (!number || reply.typeId() == QMetaType::QString) {
            failed(reply);
            return;
        }
        if (r == -1) {
            SharedPopups::noMoney();
            return;
        }
        if (r == -2) {
            SharedPopups::guest();
            return;
        }
        // Any other refusal the shop does not know is no purchase.
        if (r < 0) {
            failed(reply);
            return;
        }
        if (r > 0) {
            if (ZTUserMe* self = me()) {
                // The answer replaces the stored count and is not added to it: 20 held and an
                // answer of 120 leave 120. The map is a copy, so it has to go back through the
                // setter.
                QVariantMap counts = self->stickersData();
                counts.insert(type, r);
                self->setStickersData(counts);
            }
        }
        Statistic::trackCoinsSpent(QStringLiteral("stickers"), price, type);
        SharedPopups::system(QStringLiteral("stickersBought"));
        },
        {amount, type, recipient}, failed);
}

PopUpSmiles::PopUpSmiles(QObject* parent)
    : ZTPopup(parent)
{
    setPadding(0, 0, 0, 0);
    setBackgroundColor(0xFFFFFF);
    if (ZTUserMe* self = me())
        connect(self, &ZTUserMe::stickersDataChanged, this, &PopUpSmiles::countsChanged);
}

void PopUpSmiles::setTarget(QObject* target)
{
    m_target = target;
    emit fieldsChanged();
}

QStringList PopUpSmiles::tabs()
{
    return {QStringLiteral("smiles"),    QStringLiteral("static_cats"), QStringLiteral("stickers"),
            QStringLiteral("love_cats"), QStringLiteral("black_cats"),  QStringLiteral("hlwn_cats"),
            QStringLiteral("king_cats")};
}

QStringList PopUpSmiles::smiles()
{
    AppContext* app = AppContext::get();
    return app && app->smilesTable ? app->smilesTable->codes() : QStringList();
}

QVariantMap PopUpSmiles::counts() const
{
    ZTUserMe* self = me();
    return self ? self->stickersData() : QVariantMap();
}

QString PopUpSmiles::selected() { return g_selected; }

void PopUpSmiles::reset() { g_selected = QStringLiteral("stickers"); }

ZT_STATIC_RESET(PopUpSmiles::reset)

QString PopUpSmiles::packOf(const QString& tab)
{
    // Both tabs share one pack, and tilesOf tells them apart. An unknown tab falls through to the
    // empty pack, as the smiles do.
    if (tab == QLatin1String("stickers") || tab == QLatin1String("static_cats"))
        return QStringLiteral("cats");
    if (tab == QLatin1String("love_cats"))
        return QStringLiteral("love");
    if (tab == QLatin1String("black_cats"))
        return QStringLiteral("black");
    if (tab == QLatin1String("hlwn_cats"))
        return QStringLiteral("hlwn");
    if (tab == QLatin1String("king_cats"))
        return QStringLiteral("king");
    return {};
}

bool PopUpSmiles::isPaidTab(const QString& tab)
{
    // "king_cats" is not in the list, so selectTab opens it for guests too.
    return tab == QLatin1String("love_cats") || tab == QLatin1String("black_cats") || tab == QLatin1String("hlwn_cats");
}

int PopUpSmiles::priceOf(const QString& pack)
{
    // Zero stands for a pack that is not sold, and buy() does nothing for it. "cats" and "king"
    // end there.
    if (pack == QLatin1String("love"))
        return 5000;
    if (pack == QLatin1String("black") || pack == QLatin1String("hlwn"))
        return 100000;
    return 0;
}

QStringList PopUpSmiles::tilesOf(const QString& tab)
{
    const QString pack = packOf(tab);
    if (pack.isEmpty())
        return {};
    const QString prefix = pack + QLatin1Char('_');
    QStringList names;
    for (const QString& code : StickersTable::codesOfPack(pack)) {
        // Without its prefix "cats_12" becomes "12", a still picture, and "cats_hi" becomes "hi",
        // a clip. The test below drops the half that belongs to the other cats tab; tabs of other
        // packs match neither condition and keep every name.
        const QString name = code.mid(prefix.size());
        // The cats pack is split between its clips and its numbered still pictures.
        const bool numbered = !name.isEmpty() && name.at(0).isDigit();
        if ((tab == QLatin1String("stickers") && numbered) || (tab == QLatin1String("static_cats") && !numbered))
            continue;
        names << name;
    }
    return names;
}

QString PopUpSmiles::countLine(const QString& pack) const
{
    const QVariant n = counts().value(pack);
    const QString count = n.isValid() && n.toInt() != 0 ? QString::number(n.toInt()) : QStringLiteral("0");
    return Str::getBase(QStringLiteral("stickers_count_p"), {count});
}

bool PopUpSmiles::selectTab(const QString& tab)
{
    if (!tabs().contains(tab))
        return false;
    ZTUserMe* self = me();
    // A missing own user is treated as a guest. The check stands before the assignment, so a
    // refused tab leaves the shared choice untouched.
    if (isPaidTab(tab) && (!self || self->isGuest())) {
        SharedPopups::guest();
        return false;
    }
    if (g_selected != tab) {
        g_selected = tab;
        emit stateChanged();
    }
    // Also reached when the tab was already chosen, in which case no signal goes out.
    return true;
}

void PopUpSmiles::smileClicked(const QString& code)
{
    QPointer<QObject> target = m_target;
    PickerInsert::insert(target, QLatin1Char('*') + code + QLatin1Char('*'), m_selectionStart, m_selectionEnd);
    hide();
}

void PopUpSmiles::stickerClicked(const QString& pack, const QString& name)
{
    // Target and selection are copied out first, so nothing after hide() reads this popup's
    // members. The target stays a weak pointer: if it is destroyed meanwhile it turns null, and
    // insert() ignores it.
    QPointer<QObject> target = m_target;
    const int from = m_selectionStart;
    const int to = m_selectionEnd;
    hide();
    ZTUserMe* self = me();
    // Checked after closing, so the prompt to buy appears in place of the picker. Without an own
    // user the counts are empty.
    if (!StickersTable::isPackUsable(pack, self ? self->stickersData() : QVariantMap())) {
        showNoStickers();
        return;
    }
    PickerInsert::insert(target, QLatin1Char('|') + pack + QLatin1Char('_') + name + QLatin1Char('|'), from, to);
}

void PopUpSmiles::buy(const QString& pack)
{
    if (priceOf(pack) > 0)
        StickerShop::buyCats(BUY_AMOUNT, pack, priceOf(pack));
}

StickerItem::StickerItem(QQuickItem* parent)
    : QQuickItem(parent)
{}

StickerItem::~StickerItem() { release(); }

// A still picture is deleted, while a shared clip is merely detached. The parent test matters
// because another tile may have taken the same clip since, and it must not be pulled off there.
// Clearing the pointer makes a second call harmless.
void StickerItem::release()
{
    if (!m_picture)
        return;
    if (m_ownsPicture)
        delete m_picture.data();
    else if (m_picture->parentItem() == this)
        m_picture->setParentItem(nullptr);
    m_picture = nullptr;
}

void StickerItem::setType(const QString& type)
{
    if (type == m_type)
        return;
    m_type = type;
    build();
}

void StickerItem::setStickerType(const QString& pack)
{
    if (pack == m_pack)
        return;
    m_pack = pack;
    build();
}

void StickerItem::setStickerOffsetX(int x)
{
    m_offsetX = x;
    if (m_picture)
        m_picture->setX(x);
    emit changed();
}

void StickerItem::setShowed(bool on)
{
    setVisible(on);
    emit changed();
}

void StickerItem::componentComplete()
{
    QQuickItem::componentComplete();
    m_complete = true;
    build();
}

void StickerItem::build()
{
    // Before completion the setters just notify. Otherwise a tile given the type "hi" before its
    // pack "king" would first fetch "cats_hi".
    if (!m_complete) {
        emit changed();
        return;
    }
    release();
    if (!m_type.isEmpty()) {
        QQuickItem* picture = StickersTable::getSticker(code());
        if (picture) {
            QString name = StickersTable::getStickerClass(code());
            if (name.isEmpty())
                name = code();
            // A still picture is this tile's own; a clip is the table's, shared for the run.
            m_ownsPicture = !PackedPictures::info(name).isClip();
            // setParent ties the lifetime of a still picture to the tile, whereas setParentItem
            // below just places it on screen. A clip gets the second alone, so it outlives the
            // tile.
            if (m_ownsPicture)
                picture->setParent(this);
            picture->setParentItem(this);
            picture->setPosition(QPointF(m_offsetX, 0));
            picture->setSmooth(true);
            m_picture = picture;
        }
    }
    // The offset widens the tile: a picture 40 wide moved by 5 needs 45. Without a picture the
    // tile takes no room.
    setImplicitSize(m_picture ? m_picture->width() + m_offsetX : 0, m_picture ? m_picture->height() : 0);
    emit changed();
}

/*
 * Holds the catalogue of present kinds, their prices and their pictures. The table creates one
 * slot per kind and per flag at construction; importFromFMS later writes prices and bonuses into
 * those slots, and a change of the string revision renews the kinds' titles. A slot hands out a
 * placeholder until its picture is loaded, then stores it in a cache shared by id and signals the
 * change. Letter presents are the exception: they all carry one id, are made on demand, and draw
 * their picture from the character instead of loading it. The symbol price and the caches are
 * static, so they outlive a table and are cleared by resetStatics.
 */
#include "present/ztpresenttable.h"

#include "core/appsettings.h"
#include "core/staticreset.h"
#include "ui/bitmaploadermanager.h"
#include "user/ztuser.h"
#include "utils/str.h"
#include "utils/strqml.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QUrl>
#include <cmath>
#include <limits>

namespace {

// The table built last, or null; a table does not own or delete another through this pointer.
ZTPresentTable* g_instance = nullptr;
// Kept as a double, fraction included; getSymbolSlot cuts it to whole coins for each slot.
double g_symbolPrice = ZTPresentTable::DEFAULT_SYMBOL_PRICE;

// No alpha is given here: QColor::fromRgb ignores it and makes both colours opaque.
constexpr QRgb kSymbolColour = 0xC12C01;
constexpr QRgb kSymbolTopColour = 0xF25B26;

// A table value as a whole number of coins, or false when it is missing, no number, or cuts
// to nothing (a priced item must never go on sale for 0 or less).
bool priceOf(const QVariant& v, qint64* out)
{
    if (!v.isValid() || v.isNull())
        return false;
    bool ok = false;
    // A bool would convert to 0 or 1, so it skips the conversion and leaves `ok` false: true is
    // refused, not sold for 1.
    const double d = v.typeId() == QMetaType::Bool ? 0 : v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    // 12.7 becomes 12, while 0.9 becomes 0 and is refused. Values above the int range are capped
    // at its maximum, which keeps the callers' cast to int exact.
    const double cut = std::trunc(d);
    if (cut <= 0)
        return false;
    *out = cut > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : qint64(cut);
    return true;
}

QString hexOf(const QString& character)
{
    // Whole code points, so a character stored as a surrogate pair gives one number. "A" gives
    // "41"; anything after the first code point is dropped.
    const QList<uint> points = character.toUcs4();
    return points.isEmpty() ? QString() : QString::number(points.first(), 16);
}

} // namespace

// --- a kind ---------------------------------------------------------------------------------

ZTPresentSlot::ZTPresentSlot(const QString& id, const QString& titleResKey, const QString& title,
                             const QString& iconURL, const QString& miniIconURL, bool off, bool exclusive,
                             const QString& descrResKey, int priority, QObject* parent)
    : QObject(parent)
{
    m_id = id;
    m_titleResKey = titleResKey;
    m_title = title;
    m_iconURL = iconURL;
    m_miniIconURL = miniIconURL;
    m_off = off;
    m_exclusive = exclusive;
    m_descrResKey = descrResKey;
    m_priority = priority;
}

bool ZTPresentSlot::isSymbol() const { return m_id == ZTPresentTable::PRESENT_SYMBOL; }

// For a letter present the icon field holds the character itself, not a file name; the drawing and
// the addresses below rely on that.
QString ZTPresentSlot::symbol() const { return isSymbol() ? m_iconURL : QString(); }

void ZTPresentSlot::addBonusFromFMS(const QVariant& bonus)
{
    // A value that is no map converts to an empty one and changes nothing; members other than
    // "rep" are skipped.
    const QVariantMap members = bonus.toMap();
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        if (it.key() == QLatin1String("rep"))
            setRep_bonus(it.value().toDouble());
    }
}

QString ZTPresentSlot::getBonusString() const
{
    if (m_rep_bonus > 0)
        return Str::getBase(QStringLiteral("rep_plus"), {m_rep_bonus});
    return {};
}

// Keyed by slot id and shared by all slots, so a picture loaded through one is there for every
// later slot of the same id. Letter presents share a single id and must stay out: one stored
// picture would show for every letter.
QHash<QString, QImage>& ZTPresentSlot::iconsCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

QHash<QString, QImage>& ZTPresentSlot::miniIconsCache()
{
    static QHash<QString, QImage> cache;
    return cache;
}

void ZTPresentSlot::resetCaches()
{
    // Only the pictures go; the slots keep their version counters, and the next read of a picture
    // loads it again.
    iconsCache().clear();
    miniIconsCache().clear();
}

QImage ZTPresentSlot::placeholder80()
{
    // Built on the first call and then shared; QImage copies its pixels only when a holder changes
    // them.
    static const QImage p = [] {
        QImage i(80, 80, QImage::Format_ARGB32);
        i.fill(Qt::transparent);
        return i;
    }();
    return p;
}

QImage ZTPresentSlot::placeholder44()
{
    static const QImage p = [] {
        QImage i(44, 44, QImage::Format_ARGB32);
        i.fill(Qt::transparent);
        return i;
    }();
    return p;
}

void ZTPresentSlot::load(bool big)
{
    const QString file = big ? m_iconURL : m_miniIconURL;
    // A slot without a file keeps its placeholder, as does one whose load ends in a null picture
    // below.
    if (file.isEmpty())
        return;
    // The result comes back through setIcon or setMiniIcon, which fill the cache and emit the
    // signal that makes views read the picture again.
    BitmapLoaderManager::load(ZTPresentTable::presentsUrl() + file, this, [this, big](const QImage& picture) {
        if (picture.isNull())
            return;
        if (big)
            setIcon(picture);
        else
            setMiniIcon(picture);
    });
}

// Reading has a side effect: on a cache miss it starts the load and returns a transparent 80 x 80
// picture for now. Callers have to listen to iconChanged to get the real one. A letter present is
// drawn at once and never reaches the loader.
QImage ZTPresentSlot::icon()
{
    const auto cached = iconsCache().constFind(m_id);
    if (cached != iconsCache().constEnd())
        return *cached;
    if (isSymbol())
        return getSymbolBMP(BIG_SIZE);
    load(true);
    return placeholder80();
}

void ZTPresentSlot::setIcon(const QImage& picture)
{
    // The cache is filled and the version raised before the signal, so a listener that calls
    // icon() or iconSource() in its handler gets the new picture and address.
    iconsCache().insert(m_id, picture);
    ++m_version;
    emit iconChanged();
}

// Works as icon() does, with its own cache, version and signal, so the small and the large picture
// arrive independently.
QImage ZTPresentSlot::miniIcon()
{
    const auto cached = miniIconsCache().constFind(m_id);
    if (cached != miniIconsCache().constEnd())
        return *cached;
    if (isSymbol())
        return getSymbolBMP(MINI_SIZE);
    load(false);
    return placeholder44();
}

void ZTPresentSlot::setMiniIcon(const QImage& picture)
{
    miniIconsCache().insert(m_id, picture);
    ++m_miniVersion;
    emit miniIconChanged();
}

QString ZTPresentSlot::source(bool big) const
{
    // Letter presents share one id, so the character's code point tells their addresses apart: "A"
    // ends in "big/41". Their picture does not change and needs no version.
    if (isSymbol())
        return QStringLiteral("image://presents/%1/%2/%3")
            .arg(m_id, big ? QStringLiteral("big") : QStringLiteral("mini"), hexOf(m_iconURL));
    // The version is there because QML keeps images by address: present_30 goes from "big?v=0" to
    // "big?v=1" when its picture arrives, and only the changed address makes the view ask again.
    return QStringLiteral("image://presents/%1/%2?v=%3")
        .arg(m_id, big ? QStringLiteral("big") : QStringLiteral("mini"))
        .arg(big ? m_version : m_miniVersion);
}

QString ZTPresentSlot::iconSource() const { return source(true); }
QString ZTPresentSlot::miniIconSource() const { return source(false); }

QString ZTPresentSlot::chatIconSource() const
{
    if (isSymbol())
        return QStringLiteral("image://presents/%1/chat/%2").arg(m_id, hexOf(m_iconURL));
    // The small picture loads into its place: the address stays, the provider waits for it.
    return QStringLiteral("image://presents/%1/mini").arg(m_id);
}

QSize ZTPresentSlot::chatIconSize() const
{
    // The crop depends on the glyph, so the letter is drawn to be measured on every call. Other
    // kinds report 44 x 44 until the small picture is cached, then its true size; asking here
    // starts no load.
    if (isSymbol())
        return getSymbolBMPCropped(MINI_SIZE).size();
    const auto cached = miniIconsCache().constFind(m_id);
    return cached != miniIconsCache().constEnd() ? cached->size() : QSize(44, 44);
}

QImage ZTPresentSlot::getSymbolBMP(int size) const
{
    QString text = m_iconURL;
    if (text.isEmpty())
        text = QStringLiteral("@");
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(qMax(1, size));
    const QFontMetrics metrics(font);
    // At least one pixel each way: a QImage with a zero side is null and cannot be painted on.
    const int width = qMax(1, metrics.horizontalAdvance(text));
    const int height = qMax(1, metrics.height());
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setFont(font);
    // The depth of the raised look grows with the size: 72 gives 5 copies, 44 gives ceil(3.06) =
    // 4. The copies are drawn one pixel higher each time, at offsets 0 to 3 for size 44, and the
    // lighter face goes last at offset 4, so it covers them.
    const int copies = int(std::ceil(5.0 * size / 72.0));
    p.setPen(QColor::fromRgb(kSymbolColour));
    for (int i = 0; i < copies; ++i)
        p.drawText(0, metrics.ascent() - i, text);
    p.setPen(QColor::fromRgb(kSymbolTopColour));
    p.drawText(0, metrics.ascent() - copies, text);
    // Painting has to end before the picture is returned, as the painter still refers to it.
    p.end();
    return picture;
}

QImage ZTPresentSlot::getSymbolBMPCropped(int size) const
{
    const QImage full = getSymbolBMP(size);
    // The box starts inside out, with left and top past the far edge and right and bottom at -1,
    // so the first visible pixel sets all four sides.
    int left = full.width(), top = full.height(), right = -1, bottom = -1;
    for (int y = 0; y < full.height(); ++y) {
        // Reading a line as QRgb is valid because getSymbolBMP draws in Format_ARGB32, 32 bits a
        // pixel.
        const auto* line = reinterpret_cast<const QRgb*>(full.constScanLine(y));
        for (int x = 0; x < full.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    // No visible pixel at all, as with a space: one transparent pixel is returned, so the size is
    // never empty.
    if (right < 0)
        return full.copy(0, 0, 1, 1);
    // Both ends belong to the box, hence the + 1: columns 3 to 20 make a width of 18.
    return full.copy(left, top, right - left + 1, bottom - top + 1);
}

// --- an offer -------------------------------------------------------------------------------

ZTPresentBuyModel::ZTPresentBuyModel(QObject* parent)
    : QObject(parent)
{}

ZTPresentBuyModel::ZTPresentBuyModel(ZTPresentSlot* slot, ZTUser* user, QObject* parent)
    : QObject(parent)
    , m_slot(slot)
    , m_user(user)
{}

void ZTPresentBuyModel::setSlot(ZTPresentSlot* slot)
{
    // Writing the same slot again emits nothing, which keeps bindings from running in circles; the
    // user and pet setters below do the same.
    if (m_slot == slot)
        return;
    m_slot = slot;
    emit slotChanged();
}

// Null when there is no user or when the object set is not a ZTUser; userObject() still returns
// such an object as it is.
ZTUser* ZTPresentBuyModel::user() const { return qobject_cast<ZTUser*>(m_user.data()); }
QObject* ZTPresentBuyModel::userObject() const { return m_user; }

void ZTPresentBuyModel::setUserObject(QObject* user)
{
    if (m_user == user)
        return;
    m_user = user;
    emit userChanged();
}

void ZTPresentBuyModel::setPet(QObject* pet)
{
    if (m_pet == pet)
        return;
    m_pet = pet;
    emit petChanged();
}

// --- the catalogue --------------------------------------------------------------------------

const QList<ZTPresentTable::Kind>& ZTPresentTable::kinds()
{
    // id, off, exclusive, priority
    static const QList<Kind> k = {
        {"present_1", true, false, 0},
        {"present_2", true, false, 0},
        {"present_3", true, false, 0},
        {"present_4", true, false, 0},
        {"present_6", true, false, 0},
        {"present_7", true, false, 0},
        {"present_8", true, false, 0},
        {"present_9", true, false, 0},
        {"present_14", true, false, 0},
        {"present_15", true, false, 0},
        {"present_16", true, false, 0},
        {"present_17", true, false, 0},
        {"present_18", true, false, 0},
        {"present_19", true, false, 0},
        {"present_20", true, false, 0},
        {"present_21", true, false, 0},
        {"present_22", true, false, 0},
        {"present_23", true, false, 0},
        {"present_24", true, false, 0},
        {"present_25", true, false, 0},
        {"present_26", true, false, 0},
        {"present_27", true, false, 0},
        {"present_28", true, false, 0},
        {"present_29", true, false, 0},
        {"present_30", false, false, 0},
        {"present_31", true, false, 0},
        {"present_32", false, false, 0},
        {"present_33", false, false, 0},
        {"present_34", false, false, 0},
        {"present_36", false, false, 0},
        {"present_37", false, false, 0},
        {"present_heart_big_1", true, false, 0},
        {"present_heart_big_2", true, false, 0},
        {"present_heart_big_3", true, false, 0},
        {"present_heart_big_4", true, false, 0},
        {"present_flower_1", true, false, 0},
        {"present_flower_2", true, false, 0},
        {"present_flower_3", true, false, 0},
        {"present_flower_4", true, false, 0},
        {"present_flower_5", true, false, 0},
        {"present_exclusive_christmas_tree", true, true, 0},
        {"present_exclusive_deer", false, true, 0},
        {"present_exclusive_teddy", true, true, 0},
        {"present_exclusive_snake", true, true, 0},
        {"present_exclusive_king_snake", false, true, 0},
        {"present_exclusive_love_teddy", false, true, 0},
        {"present_exclusive_shit", true, true, 0},
        {"present_exclusive_vibrator", false, true, 0},
        {"present_guitar", false, false, 0},
        {"present_horseshoe", false, false, 0},
        {"present_akms", false, false, 0},
        {"present_knife", false, false, 0},
        {"present_diadema", false, false, 0},
        {"present_9may", false, false, 0},
        {"present_cake", false, false, 0},
        {"present_perfume", false, false, 0},
        {"present_red_shoes", false, false, 0},
        {"present_ocean_heart", false, false, 0},
        {"present_lolipop", false, false, 0},
        {"present_mink", false, false, 0},
        {"present_wedding_ring", false, false, 0},
        {"present_angel", false, false, 0},
        {"present_crescent", false, false, 0},
        {"present_cinderella", false, false, 0},
        {"present_helloween_2013", true, false, 0},
        {"present_helloween_skull", true, false, 0},
        {"present_helloween_broom", true, false, 0},
        {"present_helmet", true, false, 0},
        {"present_snow_globe", true, false, 0},
        {"present_ny_ball_1", true, false, 0},
        {"present_ny_ball_2", true, false, 0},
        {"present_ny_ball_3", true, false, 0},
        {"present_egg1", true, false, 0},
        {"present_egg2", true, false, 0},
        {"present_faber_egg1", true, false, 0},
        {"present_faber_egg2", true, false, 0},
        {"present_faber_egg3", true, false, 0},
        {"present_faber_egg4", true, false, 0},
        {"present_faber_egg5", false, false, 0},
        {"present_amber", false, false, 0},
        {"present_granatus", false, false, 0},
        {"present_topaz", false, false, 0},
        {"present_pearl", false, false, 0},
        {"present_ruby", false, false, 0},
        {"present_sapphire", false, false, 0},
        {"present_diamond", false, false, 0},
        {"present_medal_friend", false, false, 0},
        {"present_medal_cross", false, false, 0},
        {"present_medal_cross2", false, false, 0},
        {"present_medal_crown", false, false, 0},
        {"present_medal_honor", false, false, 0},
        {"present_medal_beer", false, false, 0},
        {"present_medal_knife", false, false, 0},
        {"present_beer", false, false, 0},
        {"present_whisky", false, false, 0},
        {"present_woodoo", true, false, 1},
        {"present_woodoo_love", true, false, 1},
        {"present_rabbit_foot", true, false, 1},
    };
    return k;
}

const QStringList& ZTPresentTable::flagIds()
{
    static const QStringList f = {
        "present_flag_ae", "present_flag_ar", "present_flag_by", "present_flag_ch", "present_flag_de",
        "present_flag_eg", "present_flag_es", "present_flag_fg", "present_flag_fr", "present_flag_id",
        "present_flag_il", "present_flag_it", "present_flag_jp", "present_flag_jr", "present_flag_ko",
        "present_flag_kw", "present_flag_kz", "present_flag_pt", "present_flag_ru", "present_flag_sa",
        "present_flag_su", "present_flag_tr", "present_flag_tw", "present_flag_ua", "present_flag_uk",
        "present_flag_us", "present_flag_am", "present_flag_az", "present_flag_ge",
    };
    return f;
}

ZTPresentTable::ZTPresentTable(QObject* parent)
    : QObject(parent)
{
    // The slots exist before any price is known; importFromFMS goes through these slots and adds
    // none.
    for (const Kind& k : kinds())
        addSlot(QString::fromLatin1(k.id), k.off, k.exclusive, k.priority);
    for (const QString& id : flagIds())
        addFlag(id);
    connect(StrQml::instance(), &StrQml::revisionChanged, this, &ZTPresentTable::refreshSlots);
    g_instance = this;
}

ZTPresentTable::~ZTPresentTable()
{
    // A newer table may have taken the place already; then its pointer must stay.
    if (g_instance == this)
        g_instance = nullptr;
}

ZTPresentTable* ZTPresentTable::instance() { return g_instance; }

void ZTPresentTable::addSlot(const QString& id, bool off, bool exclusive, int priority)
{
    // An id added twice replaces its slot, and pointers to the old one end here. For a new id
    // take() gives null, which delete accepts.
    delete m_hash.take(id);
    // All names come from the id: "present_30" gives "present_30.png", "present_30_44x44.png" and
    // the text key "present_30_descr".
    m_hash.insert(id, new ZTPresentSlot(id, id, Str::getBase(id), id + QStringLiteral(".png"), id + QStringLiteral("_44x44.png"),
                                        off, exclusive, id + QStringLiteral("_descr"), priority, this));
}

void ZTPresentTable::addFlag(const QString& id, bool off, bool exclusive)
{
    // Flags live in a hash of their own, so they can be listed apart from the other kinds; they
    // have no description key and priority 0.
    delete m_flags.take(id);
    m_flags.insert(id, new ZTPresentSlot(id, id, Str::getBase(id), id + QStringLiteral(".png"),
                                         id + QStringLiteral("_44x44.png"), off, exclusive, {}, 0, this));
}

ZTPresentSlot* ZTPresentTable::getSlot(const QString& id) const
{
    // The id alone does not say which letter is meant, so the shared "?" slot answers for it.
    // Other ids are looked up among the kinds first, then the flags; an unknown id gives null,
    // which callers have to check.
    if (id == PRESENT_SYMBOL)
        return unknownSymbol();
    if (ZTPresentSlot* s = m_hash.value(id))
        return s;
    return m_flags.value(id);
}

ZTPresentSlot* ZTPresentTable::getSymbolSlot(const QString& character, QObject* parent) const
{
    // A new slot on each call, owned by `parent`; without one the caller has to delete it. The
    // price is fixed here, so a later import does not reach slots already made.
    auto* s = new ZTPresentSlot(PRESENT_SYMBOL, QStringLiteral("symbol"),
                                Str::getBase(QStringLiteral("symbol"), {character}), character, character, false,
                                false, {}, 0, parent);
    s->setPrice(int(g_symbolPrice));
    return s;
}

void ZTPresentTable::importFromFMS(const QVariantMap& prices)
{
    // A kind without a usable price is taken off sale. A good price does not put one on sale:
    // kinds marked off in the list stay off.
    auto apply = [&prices](ZTPresentSlot* slot) {
        qint64 price = 0;
        if (priceOf(prices.value(slot->id()), &price)) {
            slot->setPrice(int(price));
        } else {
            slot->setPrice(MISSING_PRICE);
            slot->setOff(true);
        }
    };
    for (ZTPresentSlot* s : std::as_const(m_hash))
        apply(s);
    for (ZTPresentSlot* s : std::as_const(m_flags))
        apply(s);

    qint64 symbol = 0;
    // priceOf only decides whether the value is usable; the uncut number is stored. 2.5 stays 2.5
    // here and becomes 2 on a slot, while 0.5 is refused and gives the default.
    g_symbolPrice = priceOf(prices.value(PRESENT_SYMBOL), &symbol) ? prices.value(PRESENT_SYMBOL).toDouble()
                                                                   : DEFAULT_SYMBOL_PRICE;

    const QVariant bonuses = prices.value(QStringLiteral("bonuses"));
    if (bonuses.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = bonuses.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            // Bonuses are matched against the kinds only; an id not found there is skipped.
            if (ZTPresentSlot* s = m_hash.value(it.key()))
                s->addBonusFromFMS(it.value());
        }
    }
}

void ZTPresentTable::refreshSlots()
{
    for (ZTPresentSlot* s : std::as_const(m_hash)) {
        const QString key = s->titleResKey();
        const QString text = Str::getBase(key);
        // A text equal to its key means that no translation was found; the title is then left
        // empty rather than showing the raw key.
        s->setTitle(text == key ? QString() : text);
    }
}

double ZTPresentTable::symbolPrice() { return g_symbolPrice; }

ZTPresentSlot* ZTPresentTable::unknownSymbol()
{
    // One slot without a parent for the whole run, made on first use. The QPointer notices if
    // someone deletes it, and the next call makes a new one instead of returning a dangling
    // pointer.
    static QPointer<ZTPresentSlot> shared;
    if (!shared) {
        const QString q = QStringLiteral("?");
        shared = new ZTPresentSlot(PRESENT_SYMBOL, QStringLiteral("symbol"),
                                   Str::getBase(QStringLiteral("symbol"), {q}), q, q, false, false);
    }
    return shared;
}

QString ZTPresentTable::presentsUrl()
{
    QString base = AppSettings::get().contentBase;
    // The slash is added only when the setting lacks it, so both spellings of the base give the
    // same address.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + PRESENTS_PATH;
}

void ZTPresentTable::resetStatics()
{
    // Slots that already exist keep their prices; the default counts for letters made from now on.
    g_symbolPrice = DEFAULT_SYMBOL_PRICE;
    ZTPresentSlot::resetCaches();
}

QString ZTPresentTable::firstCharacter(const QString& text)
{
    // Counted in code points, not QChars, so a character outside the basic plane is not cut in
    // half. A combining mark after the first code point is left out.
    const QList<uint> points = text.toUcs4();
    if (points.isEmpty())
        return {};
    const char32_t first = points.first();
    return QString::fromUcs4(&first, 1);
}

ZT_STATIC_RESET(ZTPresentTable::resetStatics)

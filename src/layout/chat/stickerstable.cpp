/*
 * Derives every sticker code and its picture name from one list of packs, and makes the items that
 * show them. The lookup tables are built on first use and then kept. getSticker resolves a code to
 * a picture name, checks that the picture exists and returns an item; clips are remembered by code
 * and handed out again, while stills are made anew on each call. The clip cache holds weak
 * pointers, so an item deleted elsewhere simply reads as absent, and reset empties it.
 */
#include "layout/chat/stickerstable.h"

#include "core/staticreset.h"
#include "ui/packedpictures.h"

namespace {

struct Pack
{
    const char* key;
    QList<const char*> named; // codes whose name is a clip of the same name, unless renamed
    int numbered; // codes "<key>_01" ... shown by still pictures
};

// The order here is the order packKeys and codesOfPack return; dataTable sorts by code instead.
const QList<Pack>& packs()
{
    static const QList<Pack> p = {
        {"cats",
         {"ask",       "play",  "popcorn", "rolf",    "sleep", "spy3",    "bristled",
          "coffee_1",  "cry",   "flag",    "friends", "bath",  "confuse", "feminism",
          "harmonica", "music", "pin",     "paddle",  "dance", "hi",      "lute"},
         20},
        {"love", {"airKiss", "bdsm", "cupid", "flower", "heart", "inlove", "intimacy", "kissing", "pink", "bdsm_fem", "balad"}, 10},
        {"black", {"asskiss", "bat", "blowJob", "king", "punishment", "roller", "sex", "singlet"}, 8},
        {"king", {"horse", "kingSleep", "knight", "treasure", "veil", "vine", "handKiss", "unicorn", "fan"}, 0},
        {"ny2015", {"canon", "guard", "ffs", "fir", "fir_comes", "gift_come", "gift_2", "snow_maiden"}, 8},
        {"hlwn", {}, 9},
    };
    return p;
}

// Names whose picture is not the name itself.
QString namedPicture(const QString& pack, const QString& name)
{
    static const QHash<QString, QString> renamed = {
        {"cats_ask", "ask_cat"},         {"cats_play", "play_cat"},
        {"cats_popcorn", "popcorn_cat"}, {"cats_rolf", "rolf_cat"},
        {"cats_sleep", "sleep_cat"},     {"cats_spy3", "spy3_cat"},
        {"love_pink", "pinkGlasses"},    {"ny2015_ffs", "Father_Frost_Sleep"},
    };
    const QString code = pack + QLatin1Char('_') + name;
    // A code without an entry keeps its bare name: "love_heart" shows "heart", while "cats_ask"
    // shows "ask_cat".
    return renamed.value(code, name);
}

QString numberedPicture(const QString& pack, int n)
{
    static const QStringList blackStills = {"s_black_asskiss", "s_black_bat",    "s_black_blowjob",
                                            "s_black_king",    "s_black_punish", "s_black_roller",
                                            "s_black_sex",     "s_black_singlet"};
    if (pack == QLatin1String("black"))
        return blackStills.value(n - 1);
    // The number is padded to two digits: 7 gives "s_cats07" and 12 gives "s_cats12".
    if (pack == QLatin1String("cats"))
        return QStringLiteral("s_cats%1").arg(n, 2, 10, QLatin1Char('0'));
    if (pack == QLatin1String("love"))
        return QStringLiteral("s_love%1").arg(n, 2, 10, QLatin1Char('0'));
    if (pack == QLatin1String("ny2015"))
        return QStringLiteral("s_ny_%1").arg(n, 2, 10, QLatin1Char('0'));
    if (pack == QLatin1String("hlwn"))
        return QStringLiteral("s_hlwn_pack_%1").arg(n, 2, 10, QLatin1Char('0'));
    // A new pack with numbered stickers needs its own branch above, or its codes map to an empty
    // picture name.
    return {};
}

QHash<QString, QPointer<PictureItem>>& moviesTable()
{
    static QHash<QString, QPointer<PictureItem>> t;
    return t;
}

} // namespace

const QMap<QString, QString>& StickersTable::dataTable()
{
    static const QMap<QString, QString> table = [] {
        QMap<QString, QString> t;
        for (const Pack& p : packs()) {
            const QString key = QString::fromLatin1(p.key);
            for (const char* n : p.named)
                t.insert(key + QLatin1Char('_') + QLatin1String(n), namedPicture(key, QString::fromLatin1(n)));
            // A count of 0 adds nothing; 20 adds "cats_01" to "cats_20".
            for (int i = 1; i <= p.numbered; ++i)
                t.insert(QStringLiteral("%1_%2").arg(key).arg(i, 2, 10, QLatin1Char('0')), numberedPicture(key, i));
        }
        return t;
    }();
    return table;
}

const QStringList& StickersTable::punishments()
{
    static const QStringList p = {"punish_slap", "punish_low_kick", "punish_swatter",
                                  "punish_dirt", "punish_smash",    "punish_bdsm"};
    return p;
}

const QStringList& StickersTable::pictureNames()
{
    static const QStringList names = [] {
        QStringList n = dataTable().values();
        n.removeDuplicates();
        // The punishments have no code in dataTable. Listing them here is what lets getSticker
        // accept their names directly.
        n += punishments();
        return n;
    }();
    return names;
}

const QStringList& StickersTable::packKeys()
{
    static const QStringList keys = [] {
        QStringList k;
        for (const Pack& p : packs())
            k << QString::fromLatin1(p.key);
        return k;
    }();
    return keys;
}

// Named codes come first, then the numbered ones, so "black" gives 16 codes. An unknown pack gives
// an empty list.
QStringList StickersTable::codesOfPack(const QString& pack)
{
    QStringList out;
    for (const Pack& p : packs()) {
        if (pack != QLatin1String(p.key))
            continue;
        for (const char* n : p.named)
            out << pack + QLatin1Char('_') + QLatin1String(n);
        for (int i = 1; i <= p.numbered; ++i)
            out << QStringLiteral("%1_%2").arg(pack).arg(i, 2, 10, QLatin1Char('0'));
    }
    return out;
}

QString StickersTable::getStickerClass(const QString& code) { return dataTable().value(code); }

QQuickItem* StickersTable::getSticker(const QString& code)
{
    auto& cache = moviesTable();
    // A repeated request returns the same item, which can have only one visual parent: placing it
    // somewhere new takes it from where it was.
    if (PictureItem* held = cache.value(code))
        return held;
    QString name = getStickerClass(code);
    // A picture name may be passed instead of a code, so "punish_slap" resolves to itself.
    if (name.isEmpty() && pictureNames().contains(code))
        name = code;
    const PackedPictures::Info info = PackedPictures::info(name);
    // The picture is checked before the item is made, so an unknown code gives null and leaves
    // nothing to delete.
    if (!info.isValid())
        return nullptr;
    auto* item = new PictureItem;
    item->setSource(name);
    item->setSize(info.size);
    // The key is the requested code, not the picture: "cats_ask" and "ask_cat" would hold separate
    // items.
    if (info.isClip())
        cache.insert(code, item);
    return item;
}

int StickersTable::cachedClips()
{
    int n = 0;
    // Entries whose item was deleted stay in the table as null pointers and are not counted.
    for (const auto& p : std::as_const(moviesTable()))
        n += p ? 1 : 0;
    return n;
}

bool StickersTable::isPackUsable(const QString& pack, const QVariantMap& stickersData)
{
    if (pack == QLatin1String("cats") || pack == QLatin1String("king"))
        return true;
    const QVariant n = stickersData.value(pack);
    // A missing key, 0 or text that is no number all leave the pack unusable.
    return n.isValid() && n.toDouble() != 0;
}

void StickersTable::reset()
{
    for (const auto& p : std::as_const(moviesTable())) {
        // Items placed in a scene are left alone and only forgotten. Deleting the others just
        // nulls their pointers, so the table does not change while the loop runs over it.
        if (p && !p->parentItem())
            delete p.data();
    }
    moviesTable().clear();
}

ZT_STATIC_RESET(StickersTable::reset)

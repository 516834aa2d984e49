#pragma once

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class PictureItem;
class QQuickItem;

// The stickers of chat text: a sticker is its code (pack key, "_", name) between two bars
// ("|king_horse|"). 112 codes in six packs, drawn by 118 packed pictures: the packs' clips
// and still pictures, and six punishment clips that belong to no pack and have no code.
//
//   StickersTable::getStickerClass("love_pink")   // "pinkGlasses": the picture a code shows
//   StickersTable::getStickerClass("punish_slap") // "": a picture name is no code
//   StickersTable::getSticker("cats_hi")          // the one shared clip of that code, for a tile
//   StickersTable::isPackUsable("love", me->stickersData())
//
// Chat lines never share pictures: the markup parser makes a new picture per occurrence from
// getStickerClass. Tiles share a clip per code through getSticker, so a clip placed in a new
// tile leaves the tile that held it; a still picture is made anew on every call.
class StickersTable
{
public:
    static constexpr int CODES = 112;
    static constexpr int PICTURES = 118;

    // Code -> picture name, fixed for the run.
    static const QMap<QString, QString>& dataTable();
    // Every picture name: the packs' and the punishment clips.
    static const QStringList& pictureNames();
    static const QStringList& packKeys(); // "cats", "love", "black", "king", "ny2015", "hlwn"
    static QStringList codesOfPack(const QString& pack);
    static const QStringList& punishments(); // punish_slap ... punish_smash, punish_bdsm

    // The picture of a sticker code; "" when the code is not in the table.
    static QString getStickerClass(const QString& code);
    // A picture for a tile: the code's picture, else the picture of that name ("punish_slap");
    // a clip is made once per code and kept for the run, a still picture is new every time
    // (the caller owns it). Null when neither exists.
    static QQuickItem* getSticker(const QString& code);
    // How many clips the tile cache holds (tests).
    static int cachedClips();

    // "cats" and "king" are free for everyone; any other pack needs a count above 0 in the
    // own user's bought counts (pack key -> stickers left).
    static bool isPackUsable(const QString& pack, const QVariantMap& stickersData);

    static void reset();
};

/*
 * Builds the smile table once, in the constructor, from a fixed list: "hi" becomes the key of
 * "smile_hi". QMap sorts its keys, so codes() comes out in sorted order and moving an entry in the
 * list changes nothing.
 */
#include "layout/chat/smilestable.h"

namespace {
const char* const kCodes[] = {
    "acute",        "aggressive",  "air_kiss",      "bad",           "blum1",
    "blush",        "bomb",        "bye2",          "clapping",      "congratulate",
    "cray",         "dance",       "diablo",        "drinks",        "flag_of_truce",
    "fool",         "girl_angel",  "girl_cray",     "girl_feminist", "girl_haha",
    "girl_in_love", "give_heart",  "give_rose",     "good",          "help",
    "hi",           "hmm",         "i_am_so_happy", "kiss",          "kiss3",
    "mad",          "man_in_love", "mocking",       "morning1",      "music",
    "nea",          "negative",    "new_russian",   "nyam2",         "ok",
    "pardon",       "playboy",     "pleasantry",    "praising",      "rofl",
    "sad",          "scare",       "secret",        "shok",          "smile",
    "sorry",        "timeout",     "unknown",       "wink",          "yahoo",
    "yes",
};
// Adding or removing a code must go with a change of COUNT. A code listed twice would pass this
// check but fill only one map entry.
static_assert(std::size(kCodes) == SmilesTable::COUNT);
} // namespace

SmilesTable::SmilesTable(QObject* parent)
    : QObject(parent)
{
    for (const char* code : kCodes)
        m_hash.insert(QString::fromLatin1(code), QStringLiteral("smile_") + QLatin1String(code));
}

/*
 * Parses a stream name into system key, region and video standard, and keeps the last game and
 * last ROM path that every box shares until a static reset clears them.
 */
#include "pixelmoor/gamedata.h"

#include "core/staticreset.h"

#include <QStringList>

namespace {
QPointer<GameData> g_lastGame;
QString g_lastFileURL;
} // namespace

ZT_STATIC_RESET(GameData::reset)

bool GameData::setFromStreamName(const QString& streamName)
{
    const QStringList parts = streamName.split(QLatin1Char(':'));
    if (parts.size() != 3 || parts.at(1).isEmpty())
        return false;
    const QString r = parts.at(2);
    if (r != QLatin1String("e") && r != QLatin1String("u") && r != QLatin1String("j"))
        return false;
    // Fields change only once the whole name has passed, so a rejected name leaves them as they
    // were; "7:nes:e" gives module "nes" and ntsc false.
    module = parts.at(1);
    region = r;
    ntsc = region != QLatin1String("e");
    return true;
}

QPointer<GameData>& GameData::lastGame() { return g_lastGame; }

QString& GameData::lastFileURL() { return g_lastFileURL; }

void GameData::reset()
{
    g_lastGame = nullptr;
    g_lastFileURL.clear();
}

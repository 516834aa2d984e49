/*
 * Registers the five embedded fonts with Qt and builds the resource addresses of the other assets
 * by putting a name into a fixed pattern. The address functions neither open the resource nor
 * check that it exists, and they work whether or not install() has run.
 */
#include "assets/assets.h"

#include <QFontDatabase>

namespace Assets {

bool install()
{
    // The first outcome is kept for the life of the process, failure included: later calls return
    // it and register nothing again.
    static int done = 0; // 0 not yet, 1 fine, -1 failed
    if (done != 0)
        return done > 0;
    bool ok = true;
    // One failing font does not end the loop, so the others still get registered.
    for (const char* file : {":/zt/fonts/Roboto-Regular.ttf", ":/zt/fonts/Roboto-Medium.ttf",
                             ":/zt/fonts/Roboto-Bold.ttf", ":/zt/fonts/Fontello.ttf", ":/zt/fonts/Fontello-Italic.ttf"}) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0)
            ok = false;
    }
    done = ok ? 1 : -1;
    return ok;
}

QString soundUrl(const QString& name) { return QStringLiteral("qrc:/zt/sounds/%1.wav").arg(name); }

QString flagPath(const QString& key) { return QStringLiteral(":/zt/flags/%1.png").arg(key); }

QString iconPath(const QString& name) { return QStringLiteral(":/zt/icons/%1.png").arg(name); }

QString chatPicturePath(const QString& name) { return QStringLiteral(":/zt/chat/%1.png").arg(name); }

QString chatManifestPath() { return QStringLiteral(":/zt/chat/manifest.json"); }

QString effectsPicturePath(const QString& name) { return QStringLiteral(":/zt/effects/%1.png").arg(name); }

QString effectsManifestPath() { return QStringLiteral(":/zt/effects/manifest.json"); }

QString petsPicturePath(const QString& name) { return QStringLiteral(":/zt/pets/%1.png").arg(name); }

QString petsManifestPath() { return QStringLiteral(":/zt/pets/manifest.json"); }

} // namespace Assets

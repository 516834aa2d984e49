/*
 * Installs the assets even when the engine is null, and sets up the engine only if there is one.
 */
#include "ui/uisetup.h"

#include "assets/assets.h"
#include "ui/imageprovider.h"

#include <QQmlEngine>

void installUiKit(QQmlEngine* engine)
{
    Assets::install();
    if (!engine)
        return;
    registerImageProvider(engine);
    if (!engine->importPathList().contains(QStringLiteral("qrc:/")))
        engine->addImportPath(QStringLiteral("qrc:/"));
}

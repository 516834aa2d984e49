#pragma once

#include <QQuickAsyncImageProvider>

class QQmlEngine;

// Serves the picture loader to QML: "image://zt/photo/<address>" and
// "image://zt/avatar/<address>" (the address percent-encoded, or as it stands). A picture
// that cannot be had ends the request with an error, so the Image shows its own fallback.
class ZTImageProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr const char* ID = "zt";
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

// Adds the provider to the engine under "zt"; call once per engine.
void registerImageProvider(QQmlEngine* engine);

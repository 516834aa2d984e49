#pragma once

#include <QQuickAsyncImageProvider>
#include <functional>

class QQmlEngine;
class QQmlImageProviderBase;

// Serves the picture loader to QML: "image://zt/photo/<address>" and
// "image://zt/avatar/<address>" (the address percent-encoded, or as it stands). A picture
// that cannot be had ends the request with an error, so the Image shows its own fallback.
class ZTImageProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr const char* ID = "zt";
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

// A response handed to QML, and the call that answers it once from the event thread; the call
// stays safe after QML has dropped the response. With nullIsError a null picture is an error.
struct ImageAnswer
{
    QQuickImageResponse* response;
    std::function<void(const QImage&)> finish;
};
ImageAnswer makeImageAnswer(bool nullIsError);

// Adds the provider to the engine under "zt", and those features added below; call once per
// engine.
void registerImageProvider(QQmlEngine* engine);
// A feature's own provider ("image://<id>/..."), made for every engine registered after this
// call; a second call for an id replaces the first.
void addImageProviderFactory(const QString& id, std::function<QQmlImageProviderBase*()> make);

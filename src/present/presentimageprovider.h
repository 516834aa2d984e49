#pragma once

#include <QQuickAsyncImageProvider>
#include <functional>

// The present pictures for QML: "image://presents/<kind id>/big" and ".../mini" (a version
// query after them changes when the picture arrives, so bound images reload), and for a
// letter present "image://presents/present_symbol/<big|mini|chat>/<code point in hex>".
// Only ids of the catalogue are served; a picture still loading is waited for, one that
// cannot be had answers the transparent placeholder.
class PresentImageProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr const char* ID = "presents";
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // Adds the provider to every engine the UI kit sets up from now on, and the same pictures
    // to the chat lines' picture items.
    static void install();
    // The picture of an id (the address after "image://presents/"), handed to `done` now or
    // once loaded while `receiver` lives; on the event thread.
    static void fetch(const QString& id, const QSize& requested, QObject* receiver, std::function<void(const QImage&)> done);
};

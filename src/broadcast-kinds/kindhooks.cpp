/*
 * Builds the default hook table and keeps the one process-wide copy that get() hands out by
 * reference, so assigning a member changes it for every later caller. reset() assigns fresh
 * defaults into that same object, so references already held stay valid and see the defaults.
 */
#include "broadcast-kinds/kindhooks.h"

#include "core/staticreset.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
KindHooks defaults()
{
    KindHooks h;
    h.openPopup = [](const QString&, Broadcast*) { return false; };
    h.hasPopup = [](const QString&) { return false; };
    h.waitForRoomOwner = [](Broadcast*, KindHooks::StartPublish) {};
    h.isRecordAllow = [] { return true; };
    h.setRecordAllow = [](bool) {};
    h.streamKey = [] { return QString(); };
    h.setStreamKey = [](const QString&) {};
    h.updateGDPreview = [](const QImage&) {};
    h.openPopupWith = [](const QString&, const QVariantMap&) { return false; };
    h.linkForStats = [](const QString&, qint64, qint64, qint64, qint64, qint64, const QString&) { return QString(); };
    h.showUsers = [](const QString&, const QList<ZTUser*>&) { return false; };
    h.gameUpload = [](Broadcast*) { return std::function<void()>(); };
    h.copyText = [](const QString& text) {
        // The instance is null before the application exists and may be a plain core application
        // without a clipboard; in both cases the text is dropped.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            app->clipboard()->setText(text);
    };
    return h;
}
} // namespace

KindHooks& KindHooks::get()
{
    static KindHooks h = defaults();
    return h;
}

void KindHooks::reset() { get() = defaults(); }

ZT_STATIC_RESET(KindHooks::reset)
ZT_REGISTER_HOOK_TABLE(KindHooks, KindHooks::get(), defaults())

/*
 * Keeps one table of replaceable functions, filled with defaults on first use. reset() assigns
 * over the same object, so references from get() stay valid.
 */
#include "social/socialhooks.h"

#include "core/staticreset.h"
#include "platform/web/webplatform.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
SocialHooks defaults()
{
    SocialHooks h;
    // Does nothing but can be called; an empty std::function would throw.
    h.showTips = [](ZTUser*) {};
    h.copyText = [](const QString& text) {
        // The clipboard needs a QGuiApplication; under a plain QCoreApplication the copy is
        // skipped.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            app->clipboard()->setText(text);
    };
    h.openUrl = [](const QUrl& url) { WebPlatform::openInBrowser(url); };
    return h;
}
} // namespace

SocialHooks& SocialHooks::get()
{
    static SocialHooks h = defaults();
    return h;
}

void SocialHooks::reset() { get() = defaults(); }

ZT_STATIC_RESET(SocialHooks::reset)
ZT_REGISTER_HOOK_TABLE(SocialHooks, SocialHooks::get(), defaults())

#pragma once

#include "utils/hooktable.h"
#include <QString>
#include <QUrl>
#include <functional>

class ZTUser;

// What the room's social actions ask of the rest of the client, installed by the composition
// root and replaced by tests: the send-tips popup, the system clipboard and the browser.
struct SocialHooks
{
    std::function<void(ZTUser* user)> showTips;
    std::function<void(const QString& text)> copyText;
    std::function<void(const QUrl& url)> openUrl;

    ZT_HOOK_TABLE(SocialHooks, showTips, copyText, openUrl)

    static SocialHooks& get();
    static void reset();
};

/*
 * Lets a logged line be translated in the browser or copied. LogRowActions opens the popup on a
 * block, and the popup passes the block's current text to the hooks; ModerLinks::mayOpen decides
 * whether a built address may open.
 */
#include "moderation/smarttextactions.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/preloaderconfig.h"
#include "social/messageactions.h"
#include "social/socialhooks.h"
#include "ui/smarttext.h"

#include <QHostAddress>

bool ModerLinks::mayOpen(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    // QHostAddress parses only numeric addresses, so the name localhost needs its own comparison.
    const bool loopback = QHostAddress(url.host()).isLoopback()
                          || url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && loopback))
        return false;
    // Whole host names are compared, so a subdomain needs its own entry; loopback has to be listed
    // too.
    for (const QString& host : AppSettings::get().openUrlHosts)
        if (url.host().compare(host, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

PopUpSmartTextActions::PopUpSmartTextActions(SmartText* block, QObject* parent)
    : ZTPopup(parent)
    , m_block(block)
{}

// Empty once the block is destroyed.
QString PopUpSmartTextActions::preview() const { return m_block ? m_block->getText() : QString(); }

QUrl PopUpSmartTextActions::translateUrl() const
{
    return MessageActions::translateUrl(AppSettings::get().translator, PreloaderConfig::LANG(), preview());
}

void PopUpSmartTextActions::translate()
{
    // Built before hide(), so nothing of the popup is needed afterwards.
    const QUrl url = translateUrl();
    hide();
    if (!ModerLinks::mayOpen(url))
        return;
    if (const auto& open = SocialHooks::get().openUrl)
        open(url);
}

void PopUpSmartTextActions::copy()
{
    const QString text = preview();
    hide();
    if (const auto& copyText = SocialHooks::get().copyText)
        copyText(text);
}

void LogRowActions::open(SmartText* block)
{
    AppContext* app = AppContext::get();
    if (!block || !app || !app->popuper)
        return;
    app->popuper->show(new PopUpSmartTextActions(block, app->popuper));
}

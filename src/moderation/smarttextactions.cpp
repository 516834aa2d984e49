#include "moderation/smarttextactions.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/preloaderconfig.h"
#include "social/messageactions.h"
#include "social/socialhooks.h"
#include "ui/smarttext.h"

PopUpSmartTextActions::PopUpSmartTextActions(SmartText* block, QObject* parent)
    : ZTPopup(parent)
    , m_block(block)
{}

QString PopUpSmartTextActions::preview() const { return m_block ? m_block->getText() : QString(); }

QUrl PopUpSmartTextActions::translateUrl() const
{
    return MessageActions::translateUrl(AppSettings::get().translator, PreloaderConfig::LANG(), preview());
}

void PopUpSmartTextActions::translate()
{
    const QUrl url = translateUrl();
    hide();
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

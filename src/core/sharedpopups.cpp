/*
 * Forwards requests for popups and chat lines to hooks that features install, so callers need not
 * depend on those features. The hook is looked up at each call, so one installed or replaced later
 * is used from the next call on. Popup calls report nothing back, while the two line functions
 * return whether a line was added.
 */
#include "core/sharedpopups.h"

#include "core/appcontext.h"
#include "utils/smallutils.h"
#include "utils/str.h"

namespace SharedPopups {

// Takes a key, not a text: the wording is looked up first and then shown without a callback.
void system(const QString& key) { systemText(Str::getBase(key)); }

void systemText(const QString& text, std::function<void()> onOk, const QString& bold, const QString& okLabel)
{
    if (const auto& f = AppHooks::get().systemPopup)
        f(text, std::move(onOk), bold, okLabel, true, {});
}

void systemMsg(const QString& text, std::function<void()> onOk, const QString& okLabel)
{
    if (const auto& f = AppHooks::get().systemPopupMsg)
        f(text, std::move(onOk), {}, okLabel);
}

void guest()
{
    if (const auto& f = AppHooks::get().showGuest)
        f();
}

void noMoney(const QString& text)
{
    if (const auto& f = AppHooks::get().showNoMoney)
        f(text);
}

void noAdmin()
{
    if (const auto& f = AppHooks::get().showNoAdmin)
        f();
}

void needMoreRec()
{
    if (const auto& f = AppHooks::get().needMoreRec)
        f();
}

void openShop(QObject* user)
{
    if (const auto& f = AppHooks::get().openShop)
        f(user);
}

void aboutPro()
{
    if (const auto& f = AppHooks::get().aboutPro)
        f();
}

void salePromo()
{
    if (const auto& f = AppHooks::get().salePromo)
        f();
}

bool systemLine(const QString& text, QObject* user, QObject* toUser, QObject* pet, const QVariant& options)
{
    const auto& f = AppHooks::get().addSystemMessage;
    // A missing hook ends the expression as false before the text is filtered; otherwise the
    // hook's own answer is returned.
    return f && f(TextFilter::restrict(text), user, toUser, pet, options);
}

bool systemLineWithLink(const QString& text, const QString& linkText, std::function<void()> onClick, QObject* user)
{
    const auto& f = AppHooks::get().addSystemLink;
    return f && f(text, linkText, std::move(onClick), user);
}

} // namespace SharedPopups

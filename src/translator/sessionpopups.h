#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class ZTUser;

// The shared popups and chat lines the session's calls and callbacks show, in one place
// so that each goes through the application's shared popup of its kind.
class SessionPopups
{
public:
    static void system(const QString& key);          // the system popup with the text of a key
    static void systemText(const QString& text, std::function<void()> onOk = {}, const QString& bold = {},
                           const QString& okLabel = {});
    static void systemMsg(const QString& text, std::function<void()> onOk = {}, const QString& okLabel = {});
    static void guest();
    static void noMoney(const QString& text = {});
    static void noAdmin();
    static void needMoreRec();
    static void openShop();
    static void aboutPro();
    static void salePromo();
    // A system line in the current room (nothing when there is none); the user's nick fills
    // the "%user%" placeholder.
    // The application's system-line hook: a line in the current room, false without one.
    static bool addSystemLine(const QString& text, QObject* user, QObject* toUser, QObject* pet, const QVariant& options);
    static void systemLine(const QString& text, ZTUser* user = nullptr);
    static void systemLineWithLink(const QString& text, const QString& linkText, std::function<void()> onClick,
                                   ZTUser* user = nullptr);
};

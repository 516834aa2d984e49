#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

// The shared popups and system lines, for every library of the client: each goes through the
// popup or chat line that its feature installed in AppHooks, and does nothing where none is
// installed (a library tested alone).
namespace SharedPopups {
// The system popup with the text of a key of "base".
void system(const QString& key);
void systemText(const QString& text, std::function<void()> onOk = {}, const QString& bold = {}, const QString& okLabel = {});
void systemMsg(const QString& text, std::function<void()> onOk = {}, const QString& okLabel = {});
void guest();
void noMoney(const QString& text = {});
void noAdmin();
void needMoreRec();
void openShop(QObject* user = nullptr);
void aboutPro();
void salePromo();
// A system line in the current room from `user` (none when null), whose nick fills the
// text's "%user%"; false without a current room.
bool systemLine(const QString& text, QObject* user = nullptr, QObject* toUser = nullptr, QObject* pet = nullptr,
                const QVariant& options = {});
// A system line with a link in place of "%link%".
bool systemLineWithLink(const QString& text, const QString& linkText, std::function<void()> onClick, QObject* user = nullptr);
} // namespace SharedPopups

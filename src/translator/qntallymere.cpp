/*
 * Posts outgoing messages to the message log and keeps the recent contacts both in memory and in a
 * local store. The contact list and its store name are static, so init() has to run before
 * addFamiliar() can save anything, and a later init() replaces the list with that instance's own.
 */
#include "translator/qntallymere.h"

#include "core/staticreset.h"
#include "core/appsettings.h"
#include "core/appcontext.h"
#include "core/ztconfig.h"
#include "platform/storage/localstore.h"
#include "core/jsonapi.h"
#include "user/ztuserme.h"

QStringList FamiliarManager::familiars;
QString FamiliarManager::s_store;

void QNTallymere::saveMessage(const QString& text, ZTUser* to, int type)
{
    AppContext* app = AppContext::get();
    if (text.isEmpty() || !app || app->config->sessionId().isEmpty())
        return;
    QVariantMap vars;
    // A recipient without a platform id is left out, nick included; the text is still logged.
    if (to && !to->zelvara_id().isEmpty()) {
        vars.insert(QStringLiteral("to"), to->zelvara_id());
        vars.insert(QStringLiteral("to_nick"), to->nick());
    }
    vars.insert(QStringLiteral("from"), app->me->zelvara_id());
    vars.insert(QStringLiteral("from_nick"), app->me->nick());
    vars.insert(QStringLiteral("text"), text);
    vars.insert(QStringLiteral("type"), QString::number(type));
    if (!ZTConfig::xid.isEmpty())
        vars.insert(QStringLiteral("xid"), ZTConfig::xid);
    // The log takes the sender from the session, which goes in a header.
    JSONAPI::load(AppSettings::get().messageLogWrite, {}, QStringLiteral("POST"), vars, false, {}, app->config->sessionId());
}

void FamiliarManager::init(const QString& instId)
{
    s_store = QStringLiteral("familiars_") + instId;
    QString error;
    const QVariant stored = LocalStore::get(s_store)->value(QStringLiteral("familiars"), &error);
    familiars.clear();
    for (const QVariant& v : stored.toList()) {
        const QString id = v.toString();
        // Only strings of exactly 32 characters are accepted; other stored entries are skipped. A
        // missing or non-list value leaves the list empty.
        if (v.typeId() == QMetaType::QString && id.size() == 32)
            familiars.append(id);
    }
}

void FamiliarManager::addFamiliar(ZTUser* user)
{
    if (!user)
        return;
    QStringList list = familiars;
    // Removing the id before prepending it moves a known contact to the front without a duplicate:
    // adding c to [a, b, c] gives [c, a, b]. The oldest entries fall off beyond MAX.
    list.removeAll(user->id());
    list.prepend(user->id());
    while (list.size() > MAX)
        list.removeLast();
    familiars = list;
    // Before init() the contact is remembered in memory only.
    if (s_store.isEmpty())
        return;
    QString error;
    // A failed save keeps the new list in memory and is recorded as the last error.
    if (!LocalStore::get(s_store)->setValue(QStringLiteral("familiars"), QVariant(list), &error))
        AppContext::setLastError(QStringLiteral("FamiliarManager.addFamiliar: ") + error);
}

void FamiliarManager::reset()
{
    familiars.clear();
    s_store.clear();
}

ZT_STATIC_RESET(FamiliarManager::reset)
ZT_STATIC_RESET(Statistic::reset)

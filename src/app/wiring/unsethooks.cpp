/*
 * Keeps the table of hook entries that may stay unset, each with its reason, and compares it with
 * the names found unset. The comparison runs both ways, so neither a forgotten hook nor an
 * outdated table entry passes unnoticed.
 */
#include "app/wiring/unsethooks.h"

namespace Wiring {

const QMap<QString, QString>& knownUnsetHooks()
{
    // Features not built yet go by the title of the issue that builds them.
    static const QString clientDefault = QStringLiteral("its default is all the client does: ");
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QMap<QString, QString> known = {
        {QStringLiteral("MessageRender::Services.trackEvent"), clientDefault + "the statistics' event counter"},
        {QStringLiteral("KindHooks.copyText"), clientDefault + "the system clipboard"},
        {QStringLiteral("SocialHooks.copyText"), clientDefault + "the system clipboard"},
        {QStringLiteral("SocialHooks.openUrl"), clientDefault + "the system browser"},
        {QStringLiteral("WebStagePanel::Hooks.cameraCount"), clientDefault + "AppHooks.cameraCount"},
        {QStringLiteral("WebStagePanel::Hooks.today"), clientDefault + "the device's date"},
    };
    return known;
}

QStringList hookListMismatches(const QStringList& unset, const QMap<QString, QString>& known)
{
    QStringList wrong;
    for (const QString& name : unset)
        if (!known.contains(name))
            wrong.append(name + QStringLiteral(": unset and not in the list of known unset hooks"));
    // Only absence from `unset` is tested, so a misspelt key is reported here too. With A known
    // and only B unset, the result is a line for B, then one for A.
    for (auto it = known.constBegin(); it != known.constEnd(); ++it)
        if (!unset.contains(it.key()))
            wrong.append(it.key() + QStringLiteral(": installed, but listed as unset (") + it.value() + ')');
    return wrong;
}

} // namespace Wiring

/*
 * Builds the wording of legion join and leave notices and formats coin amounts; the QML singleton
 * casts or converts its arguments and forwards them to the namespace functions.
 */
#include "layout/legions/pages/legionpages.h"

#include "core/appcontext.h"
#include "layout/legions/legionmodel.h"
#include "user/ztuserme.h"
#include "utils/str.h"

namespace LegionPageTexts {

QString notice(const LegionModel* legion, const ZTUser* user, bool joined)
{
    const AppContext* app = AppContext::get();
    // Two empty ids would compare equal, so a user without an id never counts as me.
    const bool mine = user && app && app->me && !user->id().isEmpty() && user->id() == app->me->id();
    const QString title = legion ? legion->title() : QString();
    if (mine)
        return Str::getBase(joined ? QStringLiteral("legion_in_me_p") : QStringLiteral("legion_out_me_p"), {title});
    return Str::getBase(joined ? QStringLiteral("legion_in_p") : QStringLiteral("legion_out_p"), {title});
}

QString price(qint64 coins)
{
    const QString digits = QString::number(coins < 0 ? -coins : coins);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes in where the digits left are a multiple of three: 1234567 breaks at i =
        // 1 and i = 4, giving 1 234 567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QChar(0x2009);
        out += digits.at(i);
    }
    return coins < 0 ? QStringLiteral("-") + out : out;
}

} // namespace LegionPageTexts

QString LegionTextsQml::notice(QObject* legion, QObject* user, bool joined) const
{
    return LegionPageTexts::notice(qobject_cast<LegionModel*>(legion), qobject_cast<ZTUser*>(user), joined);
}

QString LegionTextsQml::price(double coins) const { return LegionPageTexts::price(qint64(coins)); }

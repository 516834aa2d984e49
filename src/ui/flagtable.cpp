/*
 * Turns country and language codes into keys of flag pictures, and keys into picture addresses.
 * Both lookups cut the code to its first two letters and check it against one key list; a code
 * with no listed flag gives an empty string, which url() passes on as an empty address.
 */
#include "ui/flagtable.h"

#include <QSet>

const QStringList& FlagTable::keys()
{
    static const QStringList k = QStringLiteral(
                                     "af al dz ao ar am au at az by be bw br bg bf kh cm ca cf td cl zh co hr cu cy cz dk eg ee fi fr "
                                     "ge de gr el gl hk hn hu in id ir iq ie il it jm jp kz ke kg lv ly lt my mx md mc mn ma nl nz no kp "
                                     "pk pg py pe ph pl pt pr ro ru rw sa sg sk si za kr es sd se ch sy tw tj th tr tm ua ae gb uk en us "
                                     "uy uz ve vn")
                                     .split(QLatin1Char(' '));
    return k;
}

bool FlagTable::has(const QString& key)
{
    // Built once from keys(), so a lookup is a hash probe. The match is case-sensitive.
    static const QSet<QString> set(keys().begin(), keys().end());
    return set.contains(key);
}

QString FlagTable::getFlag(const QString& countryCode)
{
    const QString two = countryCode.left(2);
    // An empty code falls back to "ru", while an unknown one such as "xx" ends as an empty string.
    if (two.isEmpty())
        return QStringLiteral("ru");
    const QString lower = two.toLower();
    if (lower == QLatin1String("in"))
        return QStringLiteral("in");
    return has(lower) ? lower : QString();
}

QString FlagTable::getLangFlag(const QString& langCode)
{
    // The case is kept here, unlike in getFlag(). "en-GB" is cut to "en" and gives "us".
    const QString two = langCode.left(2);
    if (two == QLatin1String("in"))
        return QStringLiteral("in");
    if (two == QLatin1String("en"))
        return QStringLiteral("us");
    if (two == QLatin1String("ar"))
        return QStringLiteral("ae");
    if (two == QLatin1String("ko"))
        return QStringLiteral("kr");
    if (two == QLatin1String("ja"))
        return QStringLiteral("jp");
    return has(two) ? two : QString();
}

QString FlagTable::url(const QString& key)
{
    return key.isEmpty() ? QString() : QStringLiteral("qrc:/zt/flags/%1.png").arg(key);
}

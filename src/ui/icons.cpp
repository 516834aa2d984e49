/*
 * Keeps a fixed list of icon names, built on first use, and makes picture addresses only for names
 * found in it.
 */
#include "ui/icons.h"

const QStringList& Icons::names()
{
    static const QStringList n = [] {
        QStringList l{QStringLiteral("question_white"),    QStringLiteral("pet_chat_icon"),
                      QStringLiteral("cat_chat_icon"),     QStringLiteral("chat_moder_perm"),
                      QStringLiteral("chat_moder_sherif"), QStringLiteral("crown_18x16"),
                      QStringLiteral("king_18x16"),        QStringLiteral("chat_admin")};
        // The same range fameIcon() clamps to; the two bounds must change together.
        for (int i = 0; i < 14; ++i)
            l << QStringLiteral("fame_%1").arg(i);
        return l;
    }();
    return n;
}

bool Icons::has(const QString& name) { return names().contains(name); }

QString Icons::url(const QString& name)
{
    return has(name) ? QStringLiteral("qrc:/zt/icons/%1.png").arg(name) : QString();
}

// Level -3 gives "fame_0" and 20 gives "fame_13", so url() knows each result.
QString Icons::fameIcon(int level) { return QStringLiteral("fame_%1").arg(std::clamp(level, 0, 13)); }

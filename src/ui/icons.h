#pragma once

#include <QString>
#include <QStringList>

// The small pictures before nicks and in chat lines: roles, pets and the 14 fame levels
// ("fame_0" to "fame_13").
class Icons
{
public:
    static const QStringList& names();
    static bool has(const QString& name);
    // "qrc:/zt/icons/<name>.png", or empty for an unknown name.
    static QString url(const QString& name);
    static QString fameIcon(int level); // level clamped to 0..13
};

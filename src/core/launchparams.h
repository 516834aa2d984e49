#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Launch parameters as a page would pass them: key=value arguments. A key given with an
// empty value is present (and empty). Options ("--settings FILE") are kept apart.
struct LaunchParams
{
    QMap<QString, QString> values;
    QString settingsFile;

    bool has(const QString& key) const { return values.contains(key); }
    QString value(const QString& key) const { return values.value(key); }

    static LaunchParams parse(const QStringList& args); // args without the program name
};

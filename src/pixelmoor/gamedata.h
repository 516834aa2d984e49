#pragma once

#include "pixelmoor/core/coreplayer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

// The game of one console-game box: the ROM as received (never altered), the video standard
// and region from the stream name, the title, the system key and, once fetched and checked,
// the core module. `lastGame` is the game last set up in any box (the statistics read it to
// upload a local ROM); `lastFileURL` the ROM file last chosen from disk.
class GameData : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QByteArray data;
    bool ntsc = true;
    QString region = QStringLiteral("u");
    QString title;
    std::optional<CoreModule> core;
    QString module;

    // From a stream name "<owner id>:<system key>:<region letter>"; false when it is not one.
    bool setFromStreamName(const QString& streamName);

    static QPointer<GameData>& lastGame();
    static QString& lastFileURL();
    static void reset();
};

#pragma once

#include <QJsonArray>
#include <QMap>
#include <QString>

namespace standin {

struct Legion;

// The demo world's legions ("legions" of the world file): title, text, fame, level, bank, the
// members' figures and an emblem the stand-in draws from its "emblem" colours.
// Members are the users whose "legionId" names the legion.
void loadDemoLegions(const QJsonArray& source, QMap<QString, Legion>& into);

// A 154 x 154 emblem: a shield in two colours with a star on it, as PNG.
QByteArray drawDemoEmblem(const QString& base, const QString& stripe, const QString& mark);

} // namespace standin

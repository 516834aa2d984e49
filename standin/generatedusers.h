#pragma once

// A crowd of users made from a fixed seed, so that a search has pages to walk through: the
// world file names how many and the seed ("generatedUsers": {"count": 60, "seed": 36}).

#include "standin/world.h"

#include <QJsonObject>
#include <QMap>

namespace standin {

// Adds spec["count"] users (at most 1000) to `users`; the same seed makes the same users.
// `now` is the world's start (ms), whose UTC year the birth years count back from.
void addGeneratedUsers(QMap<QString, User>& users, const QJsonObject& spec, qint64 now);

} // namespace standin

#pragma once

#include <QString>

namespace standin {

// The control verb "endRound" {room}: ends that room's round now, by the usual rule (a win
// when the owner has his votes), and starts the next. False, with why, for no such room.
bool endRoundNow(const QString& roomId, QString* error);

} // namespace standin

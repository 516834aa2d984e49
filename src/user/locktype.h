#pragma once

// What every painter and line of a room's admission mode shares, and the ignore rule. Any
// lock value other than LockType::INVITES and LockType::FRIENDS reads as LockType::PUBLIC.

#include "user/ztuser.h"

namespace LockTypes {
// The lock colour (0xRRGGBB).
quint32 getColor(int lockType);
// The lock notice's view state: "public", "invites" or "friends".
QString stateOf(int lockType);
} // namespace LockTypes

// The ignore rule: a PRO addressee keeps away writers whose fame level is not above his
// ignore level. The chat input and the letter composer both ask it.
bool refusesWriter(const ZTUser* addressee, int writerFameLevel);

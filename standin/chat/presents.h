#pragma once

// Giving a present: shared by the call "sendPresent" and the demo world's users, so that a
// present line in a room always stands for a real present (coins moved, the present owned,
// the letter filed, both told).

#include "standin/chatservice.h"

namespace standin {

class PresentGiver : public ChatService
{
public:
    using ChatService::ChatService;

    // The codes the client names, and this server's own refusal.
    static constexpr int kCannotPay = 1;
    static constexpr int kGiven = 2;
    static constexpr int kRefused = 3; // no such kind or recipient, a letter that is no accepted character
    static constexpr int kGuest = 8;
    static constexpr int kMaxMessage = 500;

    // The price of a kind in the server's own table; 0 when it is not sold.
    qint64 priceOf(const QString& kind) const;
    // Gives `kind` from `fromId` to `toId`; `roomId` takes the present line when it is a room.
    int give(const QString& fromId, const QString& kind, const QString& toId, const QString& roomId,
             const QString& message, const QString& symbol);
    // One character a letter present may carry.
    static bool acceptedSymbol(const QString& symbol);
};

} // namespace standin

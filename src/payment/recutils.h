#pragma once

#include <QString>

class ZTUser;

// Praise and complaint. Pure rules (the word forms, the maximum reputation of a fame level,
// the step by which a giver's praise or complaint moves the shown reputation, the answer
// codes of "appendRec") beside the one call that gives a praise or complaint. Keeps no state:
// the counts live in the user records; the server decides and keeps them.
class RecUtils
{
public:
    // Who gives: the step grows with the giver's roles.
    struct Giver
    {
        bool admin = false;
        bool moderator = false;
        bool crowned = false; // the queen or the king
    };

    // The count, a blank and the word: "recommendation(s)" in English, the Russian plural
    // forms otherwise.
    static QString getRecWord(int n);
    // 200 + 50 x the fame level: 250 at level 1, 900 at level 14.
    static int getMaxRec(int fame);
    // The step a praise (isGood) or a complaint moves the target's reputation by.
    static int step(bool isGood, const Giver& giver, bool targetIsModerator);
    // The step the own user's praise or complaint takes locally: none (0) without
    // recommendations left, while banned, or towards a user who is not online.
    static int localStep(bool isGood, const ZTUser* me, const ZTUser* target);
    // The reputation after a successful step: unchanged where the sum leaves the bounds.
    static int stepped(int myrecs, int step, int maxRec);
    // Gives a praise or complaint: a guest gets the log-in prompt and nothing is sent.
    static void appendRec(bool isGood, ZTUser* user);
    // The answer to "appendRec": the refusal's prompt, or on success the step and the own
    // recommendations left (result - 100). True on success.
    static bool onAppendRecResult(int result, ZTUser* target, int step);
};

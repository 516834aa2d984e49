#pragma once

// Moderator kinds, the values of ServerState::moderators().
struct Moder
{
    static constexpr int TEMP = 100;
    static constexpr int PERM = 101;
    static constexpr int SHERIF = 102;
};

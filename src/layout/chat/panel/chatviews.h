#pragma once

// The views of the chat for the main layout's slots.

#include <QUrl>

namespace ChatViews {
// The chat panel: the current room's lines, the newest-line link, the ban and enchantment
// bars and the input (slot "chat").
QUrl chatView();
// The room tab bar with the own-user and application buttons (slot "bar").
QUrl barView();
// The room's user list (slot "users").
QUrl usersView();
} // namespace ChatViews

/*
 * Hands out the Qt resource addresses of the chat's three QML views, as constants without any
 * state.
 */
#include "layout/chat/panel/chatviews.h"

namespace ChatViews {
QUrl chatView() { return QUrl(QStringLiteral("qrc:/ZT/Chat/Panel/ChatPanelView.qml")); }
QUrl barView() { return QUrl(QStringLiteral("qrc:/ZT/Chat/Panel/ChatTabBarView.qml")); }
QUrl usersView() { return QUrl(QStringLiteral("qrc:/ZT/Chat/Panel/BoxChatUsersView.qml")); }
} // namespace ChatViews

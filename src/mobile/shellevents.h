#pragma once

#include "mobile/contract/contractevents.h"

#include <QString>
#include <QVariantMap>

// The client's side of the events between it and the mobile shell: the names as the client's
// code spells them and the senders its views use. The types themselves are the contract's.
namespace ShellEvents {
// client -> shell
inline const QString& SHOW_APP = ContractNames::SHOW_APP;
inline const QString& INIT_APP = ContractNames::INIT_APP;
inline const QString& PURCHASE_ITEM = PurchaseEvent::PURCHASE_ITEM;
inline const QString& AUTH_LOG_IN = AuthEvent::LOG_IN;
inline const QString& AUTH_LOG_OUT = AuthEvent::LOG_OUT;
inline const QString& OPEN_PROFILE = EventOpenProfile::OPEN_PROFILE;
inline const QString& CLOSE_PROFILE = EventOpenProfile::CLOSE_PROFILE;
// shell -> client
inline const QString& ON_ITEMS_SUCCESS = BillingItemsEvent::ON_ITEMS_SUCCESS;
inline const QString& ON_ITEMS_FAILED = BillingItemsEvent::ON_ITEMS_FAILED;
inline const QString& ON_AUTH_SUCCESS = AccountsEvent::ON_AUTH_SUCCESS;
inline const QString& ON_AUTH_FAILED = AccountsEvent::ON_AUTH_FAILED;
inline const QString& TRACKER = TrackerEvent::TRACKER;
inline const QString& ON_DEACTIVATE = ContractNames::ON_DEACTIVATE;

using BillingItem = ::BillingItem;

// The bubbling AuthEvent the application object sends for the shell ("social": the network).
void sendAuth(const QString& type, const QString& social = {});
// EventOpenProfile: "openProfile" with the address and offsets, or "closeProfile".
void sendOpenProfile(const QString& url, int x, int y);
void sendCloseProfile();
} // namespace ShellEvents

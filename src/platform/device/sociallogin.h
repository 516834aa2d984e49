#pragma once

#include <QObject>
#include <QString>

// One social network's login on the device ("gp" Google, "vk", "fb" Facebook). Each request
// answers later through a notice, never within the call.
class SocialLogin : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString network() const = 0; // "gp", "vk", "fb"
    // At start: a session the network still holds logs in without asking the user.
    virtual void startSilent() = 0;
    virtual void logIn() = 0;
    virtual void logOut() = 0;

signals:
    // email: the account's address where the network tells it (Google, VK), else empty.
    void loggedIn(const QString& accessToken, const QString& email);
    // silent: the failure of the start-up login (nothing stored, or no longer valid).
    void failed(bool silent, const QString& why);
    // Nothing for the user: an expired token, an initialisation error.
    void diagnostic(const QString& line);
};

#pragma once

#include "app/layout/popup/ztpopup.h"

#include <QUrl>

// The settings menu: log in or out, language, system sounds, server, and the pages and
// popups of search, black market, community, rules, police and support.
class PopupSettings : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("shown through the popup manager")
    Q_CLASSINFO("component", "qrc:/ZT/SettingsMenu/PopupSettings.qml")
    Q_PROPERTY(int minWidth READ minWidth CONSTANT)
    Q_PROPERTY(QString loginText READ getLoginText NOTIFY labelsChanged)
    Q_PROPERTY(bool soundsEnabled READ soundsEnabled NOTIFY labelsChanged)
    Q_PROPERTY(bool communityShown READ communityShown CONSTANT)
public:
    explicit PopupSettings(QObject* parent = nullptr);

    int minWidth() const { return 180; }
    QString getLoginText() const;
    bool soundsEnabled() const;
    bool communityShown() const;

    Q_INVOKABLE void loginClick();
    Q_INVOKABLE void languageClick();
    Q_INVOKABLE void soundsClick();
    Q_INVOKABLE void instanceClick();
    Q_INVOKABLE void showAdminka() {}
    Q_INVOKABLE void searchClick();
    Q_INVOKABLE void blackMarketClick();
    Q_INVOKABLE void communityClick();
    Q_INVOKABLE void rulesClick();
    Q_INVOKABLE void policeClick();
    Q_INVOKABLE void supportClick();

    // The addresses the entries open.
    static QUrl rulesUrl(bool english);
    static QUrl communityUrl(const QString& mode);
    static QUrl supportUrl();

signals:
    void labelsChanged();
};

// The social network to log in with, on phones: the shell does the log-in.
class PopupSelectSocial : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("shown by the portal bridge of the mobile shell")
    Q_CLASSINFO("component", "qrc:/ZT/SettingsMenu/PopupSelectSocial.qml")
    Q_PROPERTY(QString termsText READ termsText CONSTANT)
public:
    explicit PopupSelectSocial(QObject* parent = nullptr);
    // "fb", "vk" or "gp".
    Q_INVOKABLE void select(const QString& code);
    QString termsText() const;
    // A link of the terms; opened only when the address is allowed.
    Q_INVOKABLE void openLink(const QString& url);
};

namespace SettingsMenu {
// Registers the menu's popups with the navigator and the "gp" bridge.
void install();
}

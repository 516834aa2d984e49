#pragma once

#include "app/layout/popup/ztpopup.h"

#include <QMap>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The interface languages, the chat languages and the normalisation of any language code
// to an offered interface language.
class LangTable : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList langs READ langsList CONSTANT)
public:
    struct Row
    {
        QString id;
        QString title;
    };
    static inline const QString en_US = QStringLiteral("en");
    static inline const QString ru_RU = QStringLiteral("ru");
    static inline const QString es_ES = QStringLiteral("es-es");
    static inline const QString pt_PT = QStringLiteral("pt-pt");
    static inline const QString de_DE = QStringLiteral("de");
    static inline const QString it_IT = QStringLiteral("it");
    static inline const QString fr_FR = QStringLiteral("fr");
    static inline const QString tr_TR = QStringLiteral("tr");
    static inline const QString ar_AE = QStringLiteral("ar");
    static inline const QString es_LA = QStringLiteral("es");
    static inline const QString pt_BR = QStringLiteral("pt-br");
    static inline const QString ko_KR = QStringLiteral("ko");
    static inline const QString ja_JP = QStringLiteral("ja");
    static inline const QString th_TH = QStringLiteral("th");
    static inline const QString zh_CN = QStringLiteral("zh-cn");
    static inline const QString zh_TW = QStringLiteral("zh-tw");
    static inline const QString zh_HK = QStringLiteral("zh-hk");
    static inline const QString id_ID = QStringLiteral("id");

    static const QList<Row>& langs();
    static const QList<Row>& chats();
    static const QMap<QString, QString>& map();
    Q_INVOKABLE static QString correctLang(const QString& code);
    // Makes correctLang the normaliser of the interface language setting.
    static void install();

    static LangTable* create(QQmlEngine*, QJSEngine*);
    QVariantList langsList() const;

private:
    LangTable() = default;
};

// Two-letter country codes and ISO 3166-1 numeric codes, both ways.
class CountryTable
{
public:
    static const QMap<QString, int>& country2iso();
    static const QMap<int, QString>& iso2country();
    // The lower-case two-letter code; for 0 or an unknown code the device language code.
    static QString getCountryLang(int code);
    static QString (*deviceLanguage)();
};

// The interface-language chooser, opened from the settings menu.
class PopUpSelectLanguage : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened from the settings menu")
    Q_CLASSINFO("component", "qrc:/ZT/Lang/PopUpSelectLanguage.qml")
    Q_PROPERTY(QVariantList langs READ langs CONSTANT)
public:
    explicit PopUpSelectLanguage(QObject* parent = nullptr);
    QVariantList langs() const;
    // A row's click: the portal is told at once, the texts switch, every popup closes.
    Q_INVOKABLE void choose(const QString& id);
    // The portal bridge's changeLocale (none without a bridge).
    static std::function<void(const QString& id)> changeLocale;
};

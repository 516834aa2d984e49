#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ZTUserMe;

// The top bar's coin balance: the own coins, following every change the chat server sends,
// and a click that opens the shop. The static functions give the counted words for coins,
// votes and roubles in the interface language: English with two forms (singular for exactly
// 1), Russian with three.
class ZTMoney : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ZTMoneyModel)
    QML_UNCREATABLE("the top bar holds one")
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
    Q_PROPERTY(uint textColor READ textColor CONSTANT)
    Q_PROPERTY(QString textColorName READ textColorName CONSTANT)
public:
    explicit ZTMoney(QObject* parent = nullptr);

    // The own user whose coins the tab shows; by default the application's own user, once
    // there is one.
    void setUser(ZTUserMe* me);
    QString label() const;
    uint textColor() const { return 0xB33F00; }
    QString textColorName() const { return QColor(QRgb(textColor())).name(); }

    // The shop for the own user (a guest gets the log-in prompt).
    Q_INVOKABLE void click();

    Q_INVOKABLE static QString getMoneyStr(int n);
    Q_INVOKABLE static QString getMoneyStrDative(int n);
    Q_INVOKABLE static QString getMoneyStrFull(int n);
    Q_INVOKABLE static QString getMoneyStrFull2(int n);
    Q_INVOKABLE static QString getVotesStrFull(int n);
    Q_INVOKABLE static QString getRubleMoneyStrFull(int n);

signals:
    void labelChanged();

private:
    ZTUserMe* user() const;
    mutable QPointer<ZTUserMe> m_me;
    mutable QMetaObject::Connection m_watch;
};

// A change of coins beside the coin glyph: "+15" in green, "-15" in red, "0" in black.
class MoneyDelta : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MoneyDeltaModel)
    Q_PROPERTY(int money READ money WRITE setMoney NOTIFY moneyChanged)
    Q_PROPERTY(QString text READ text NOTIFY moneyChanged)
    Q_PROPERTY(QColor color READ color NOTIFY moneyChanged)
public:
    using QObject::QObject;
    int money() const { return m_money; }
    void setMoney(int money);
    QString text() const { return getText(m_money); }
    QColor color() const { return QColor(QRgb(getColor(m_money))); }

    static QString getText(int money);
    static uint getColor(int money);

signals:
    void moneyChanged();

private:
    int m_money = 0;
};

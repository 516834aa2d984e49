/*
 * Provides the text for the coin balance, for counted money words and for signed coin changes. The
 * balance label finds its user on demand and forwards that user's money signal as its own, with
 * one stored connection shared by the explicit and the automatic way of choosing the user. The
 * word functions all go through one helper that picks the language and then the form.
 */
#include "payment/ztmoney.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/wordutils.h"

namespace {
// The Russian forms go with counts such as 1, 2 and 5: 1 голос, 2 голоса, 5 голосов.
struct Forms
{
    const char* en1;
    const char* en2;
    const char* ru1;
    const char* ru2;
    const char* ru5;
};

QString word(int n, const Forms& f)
{
    if (Str::isEN())
        return WordUtils::getCorrectWord_EN(n, QString::fromUtf8(f.en1), QString::fromUtf8(f.en2));
    return WordUtils::getCorrectWord(n, {QString::fromUtf8(f.ru1), QString::fromUtf8(f.ru2), QString::fromUtf8(f.ru5)});
}

// The number as it stands, without grouping, then the form.
QString full(int n, const Forms& f) { return QString::number(n) + QLatin1Char(' ') + word(n, f); }

// The three coin sets differ only in the Russian form for one, the only place where the
// grammatical case shows here.
const Forms kCoins{"coin", "coins", "монету", "монеты", "монет"};
const Forms kCoinsDative{"coin", "coins", "монете", "монеты", "монет"};
const Forms kCoinsNominative{"coin", "coins", "монета", "монеты", "монет"};
const Forms kVotes{"vote", "votes", "голос", "голоса", "голосов"};
const Forms kRubles{"RUB", "RUB", "рубль", "рубля", "рублей"};
} // namespace

ZTMoney::ZTMoney(QObject* parent)
    : QObject(parent)
{}

void ZTMoney::setUser(ZTUserMe* me)
{
    if (m_me == me)
        return;
    // The former user must be cut off first, or its coin changes would go on refreshing this
    // label.
    disconnect(m_watch);
    m_me = me;
    if (me)
        m_watch = connect(me, &ZTUser::moneyChanged, this, &ZTMoney::labelChanged);
    emit labelChanged();
}

// Const because label() reads through it, hence the mutable members. The guarded pointer turns
// null when the user is destroyed, and after setUser(nullptr) too the next read falls back to the
// application's own user.
ZTUserMe* ZTMoney::user() const
{
    if (!m_me) {
        // The top bar is made before the application object is the context.
        AppContext* app = AppContext::get();
        if (app && app->me) {
            m_me = app->me;
            m_watch = connect(app->me, &ZTUser::moneyChanged, this, &ZTMoney::labelChanged);
        }
    }
    return m_me;
}

QString ZTMoney::label() const
{
    const ZTUserMe* me = user();
    return Str::formNum(me ? me->money() : 0);
}

void ZTMoney::click() { SharedPopups::openShop(); }

QString ZTMoney::getMoneyStr(int n) { return word(n, kCoins); }
QString ZTMoney::getMoneyStrDative(int n) { return word(n, kCoinsDative); }
QString ZTMoney::getMoneyStrFull(int n) { return full(n, kCoins); }
QString ZTMoney::getMoneyStrFull2(int n) { return full(n, kCoinsNominative); }
QString ZTMoney::getVotesStrFull(int n) { return full(n, kVotes); }
QString ZTMoney::getRubleMoneyStrFull(int n) { return full(n, kRubles); }

void MoneyDelta::setMoney(int money)
{
    if (m_money == money)
        return;
    // Stored before the signal, since bindings read the text and colour again when it fires.
    m_money = money;
    emit moneyChanged();
}

QString MoneyDelta::getText(int money)
{
    return money > 0 ? QLatin1Char('+') + QString::number(money) : QString::number(money);
}

uint MoneyDelta::getColor(int money)
{
    if (money > 0)
        return 0x336600;
    return money < 0 ? 0xCC0000 : 0x000000;
}

#pragma once

#include "app/layout/popup/ztpopup.h"
#include "platform/clock/timers.h"

#include <QVariantList>

class ZTUserMe;

// PRO for coins: the time the own PRO has left and the three terms. A term the own balance
// covers is asked of the chat server ("enable_pro") and shown as bought at once, extended
// from the end of a running PRO or from now; an answer of 0 puts the own PRO back as it was
// (unless the server's callbacks changed it meanwhile) and shows the not-enough-coins prompt.
// The coins are never taken here: the server sends the new balance.
class PopUpAboutPro : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Payment/PopUpAboutPro.qml")
    Q_PROPERTY(QString proTimer READ getProExpirationText NOTIFY proChanged)
    Q_PROPERTY(bool isPro READ isPro NOTIFY proChanged)
    Q_PROPERTY(QString endDate READ endDate NOTIFY proChanged)
    // {"days", "coins", "label"} per term, in button order.
    Q_PROPERTY(QVariantList terms READ terms CONSTANT)
public:
    struct Term
    {
        int days;
        qint64 coins; // the own balance needed at least
        qint64 ms; // added to the end
    };
    static constexpr int TERMS = 3;
    static const Term& term(int index);

    explicit PopUpAboutPro(QObject* parent = nullptr);
    ~PopUpAboutPro() override;

    // The time-left text: the largest non-zero unit of the seconds to the own PRO's end.
    static QString getProExpirationText();
    bool isPro() const;
    QString endDate() const;
    static QVariantList terms();

    // The button of term `index` (0: one day, 1: thirty, 2: a year).
    Q_INVOKABLE void buy(int index);

signals:
    void proChanged();

private:
    TimerId m_ticker = 0;
};

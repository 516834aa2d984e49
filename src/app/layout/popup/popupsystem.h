#pragma once

#include "app/layout/popup/ztpopup.h"

#include <QVariant>
#include <functional>

class PopUpSystem : public ZTPopup
{
    Q_OBJECT
public:
    explicit PopUpSystem(QObject* parent = nullptr);

    QString text;
    QString BoldText;
    QString okBtnText;
    QVariant price;
    bool isCatSad = false;
    std::function<void()> onOkClick;

    void okClick();
};

class PopUpSystemMsg : public ZTPopup
{
    Q_OBJECT
public:
    explicit PopUpSystemMsg(QObject* parent = nullptr);

    QString text;
    QString TitleText;
    QString okBtnText;
    std::function<void()> onOkClick;

    void okClick();
};

#include "payment/payment.h"

bool PopUpSalePromo::isShowedSalePromo = false;

QString ZTMoney::getMoneyStr(int) { return {}; }

#include "platform/device/billingstore.h"

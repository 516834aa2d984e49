#include "broadcast-kinds/broadcastkinds.h"

int PopUpBroadcatStats::newFame = 0;
int PopUpBroadcatStats::newMoney = 0;
int PopUpBroadcatStats::newLikes = 0;
QMap<QString, QObject*> PopUpBroadcatStats::newFans;

DisplayBoxYoutube::DisplayBoxYoutube(QObject* parent)
    : QObject(parent)
{
}

void DisplayBoxYoutube::update() {}

PageMyControlPanel::PageMyControlPanel(QObject* parent)
    : QObject(parent)
{
}

PopUpBroadcatStats::PopUpBroadcatStats(QObject* parent)
    : ZTPopup(parent)
{
}

PopUpStartLiveBroadcast::PopUpStartLiveBroadcast(QObject* parent)
    : ZTPopup(parent)
{
}

#pragma once

#include <QObject>

// The own legion page of the layout state "studio".
class BoxLegions : public QObject
{
    Q_OBJECT
public:
    explicit BoxLegions(QObject* parent = nullptr);
    bool initialized = false;
    void reload() {}
    void clearStats() {}
    void updateLegionStats(const QString&, int, int) {}
    void setStars(const QString&, int) {}
};

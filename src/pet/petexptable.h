#pragma once

#include <QList>
#include <QObject>
#include <QVariantList>

// The experience thresholds of pet levels 0 to 11.
class PetExpTable : public QObject
{
    Q_OBJECT
public:
    explicit PetExpTable(QObject* parent = nullptr);

    void importFromFMS(const QVariantList& values);
    QList<double> thresholds() const { return m_thresholds; }

private:
    QList<double> m_thresholds;
};

#pragma once

#include <QObject>
#include <QVariantList>

class ZTFameTable : public QObject
{
    Q_OBJECT
public:
    explicit ZTFameTable(QObject* parent = nullptr);

    void importFromFMS(const QVariantList& thresholds);
    int getLevel(int fame) const;

private:
    QList<int> m_thresholds;
};

#pragma once

#include <QObject>
#include <QVariantMap>

// The presents catalogue with prices.
class ZTPresentTable : public QObject
{
    Q_OBJECT
public:
    explicit ZTPresentTable(QObject* parent = nullptr);

    void importFromFMS(const QVariantMap& prices);
};

#pragma once

#include <QObject>

// The pet kinds for sale.
class PetTable : public QObject
{
    Q_OBJECT
public:
    explicit PetTable(QObject* parent = nullptr);
};

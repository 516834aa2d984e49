#pragma once

#include <QObject>

// The smile codes and their pictures.
class SmilesTable : public QObject
{
    Q_OBJECT
public:
    explicit SmilesTable(QObject* parent = nullptr);
};

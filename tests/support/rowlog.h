#pragma once

// Writes what an item model tells its views as short lines, in order, so that a test compares
// one list: "ins 2-3", "rem 0-0", "mov 1-1>4", "chg 2-2 text,type" (the role names; none when
// every role changed), "reset".

#include <QAbstractItemModel>
#include <QStringList>

namespace zt::test {

class RowLog : public QObject
{
public:
    explicit RowLog(QAbstractItemModel* model)
    {
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { lines << QString("ins %1-%2").arg(first).arg(last); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) { lines << QString("rem %1-%2").arg(first).arg(last); });
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
            lines << QString("mov %1-%2>%3").arg(first).arg(last).arg(to);
        });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this, model](const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) {
            QStringList names;
            for (int r : roles)
                names << QString::fromLatin1(model->roleNames().value(r));
            lines << QString("chg %1-%2 %3").arg(tl.row()).arg(br.row()).arg(names.join(',')).trimmed();
        });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { lines << QStringLiteral("reset"); });
    }

    QStringList lines;
};

} // namespace zt::test

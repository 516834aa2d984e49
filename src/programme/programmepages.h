#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The programme page of the layout state "timetable".
class PageTimeTable : public QObject
{
    Q_OBJECT
public:
    explicit PageTimeTable(QObject* parent = nullptr);
    void reload() {}
};

// The news feed page of the layout state "news".
class PageUserNews : public QObject
{
    Q_OBJECT
public:
    explicit PageUserNews(QObject* parent = nullptr);
    void removeReplay(const QString&) {}
};

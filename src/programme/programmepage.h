#pragma once

// The programme page: today's and the next six days' shows of the followed users, day by
// day, beside the top shows.
//
//   auto* page = new PageTimeTable(layout);  // the layout makes one per visit
//   page->reload();                          // from the show cache, which loads when absent
//   page->dayList()->at(0)->list()->at(0)->show();
//
// Days are calendar days of local time (today, tomorrow...), so a change to or from summer
// time neither skips nor repeats one. A failed load ends in the "error" state.

#include "programme/tvshowmodel.h"
#include "utils/objectlistmodel.h"
#include "utils/property.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

// One programme entry.
class ShowInfo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the programme page")
    Q_PROPERTY(TVShowModel* show READ show CONSTANT)
    Q_PROPERTY(bool online MEMBER online CONSTANT)
    Q_PROPERTY(int startLocaleTime MEMBER startLocaleTime CONSTANT)
    Q_PROPERTY(int rating MEMBER rating CONSTANT)
    Q_PROPERTY(QString startString READ startString CONSTANT)
public:
    using QObject::QObject;
    TVShowModel* show() const { return m_show; }
    QPointer<TVShowModel> m_show;
    bool online = false;
    int startLocaleTime = 0;
    int rating = 0;
    QString startString() const;
};

// One day's block: its heading and its entries in order.
class ShowDay : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the programme page")
    Q_PROPERTY(QDate date MEMBER date CONSTANT)
    Q_PROPERTY(QString weekName READ weekName CONSTANT)
    Q_PROPERTY(QString dayName READ dayName CONSTANT)
    Q_PROPERTY(QAbstractItemModel* list READ listModel CONSTANT)
public:
    explicit ShowDay(QObject* parent = nullptr);
    QDate date;
    ObjectListModel<ShowInfo>* list() const { return m_list; }
    // "week_long" and "mounths" of the locale texts: the weekday; the month and the day.
    QString weekName() const;
    QString dayName() const;

private:
    QAbstractItemModel* listModel() const { return m_list; }
    ObjectListModel<ShowInfo>* m_list;
};

namespace Programme {
struct Entry
{
    TVShowModel* show = nullptr;
    bool online = false;
    int startLocaleTime = 0;
    int rating = 0;
};
struct Day
{
    QDate date;
    QList<Entry> list;
};
// The days with entries, from today (local) on for seven days: a show is listed on each day
// it runs; today only while not over, and a running show only while its owner is online.
// Sorted by local start, then by rating, lowest first.
QList<Day> build(const QList<TVShowModel*>& shows, qint64 nowMs, const std::function<bool(const QString& uid)>& isOnline);
// The top shows, best rated first.
QList<TVShowModel*> sortTop(QList<TVShowModel*> shows);
} // namespace Programme

// The top shows panel, asked each time the page is shown.
class TVShowTop : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the programme page")
    Q_PROPERTY(QString viewState READ viewState NOTIFY viewStateChanged)
    Q_PROPERTY(QAbstractItemModel* showList READ showListModel CONSTANT)
public:
    explicit TVShowTop(QObject* parent = nullptr);
    QString viewState() const { return m_state; }
    ObjectListModel<TVShowModel>* showList() const { return m_list; }
    void load();
    Q_INVOKABLE void rowClick(int row);

signals:
    void viewStateChanged();

private:
    void setViewState(const QString& s);
    QAbstractItemModel* showListModel() const { return m_list; }
    QString m_state = QStringLiteral("load");
    ObjectListModel<TVShowModel>* m_list;
};

class PageTimeTable : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the main layout makes it")
    Q_PROPERTY(QString viewState READ viewState NOTIFY viewStateChanged)
    Q_PROPERTY(QAbstractItemModel* dayList READ dayListModel CONSTANT)
    Q_PROPERTY(TVShowTop* top READ top CONSTANT)
public:
    explicit PageTimeTable(QObject* parent = nullptr);
    ~PageTimeTable() override;
    // The page on show, if any.
    static PageTimeTable* shown();
    // Rebuilds the page on show.
    static void reloadShown();

    QString viewState() const { return m_state; }
    ObjectListModel<ShowDay>* dayList() const { return m_days; }
    TVShowTop* top() const { return m_top; }

    // The view is on the display: the programme and the top shows are built.
    Q_INVOKABLE void showed();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void addClick();
    Q_INVOKABLE void entryClick(QObject* show);

signals:
    void viewStateChanged();

private:
    void setViewState(const QString& s);
    void build(const ShowManager::Shows& shows);
    QAbstractItemModel* dayListModel() const { return m_days; }
    QString m_state = QStringLiteral("load");
    ObjectListModel<ShowDay>* m_days;
    TVShowTop* m_top;
};

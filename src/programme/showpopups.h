#pragma once

// The popups of weekly shows: the own shows with their editor and pickers, one user's time
// table and one show's details.
//
//   auto* editor = new PopUpShowCreate(popuper);   // a new show: now, rounded to the quarter hour
//   editor->setTitleText("Morning");  editor->save();   // "save_tvshow"; hides once the id is back
//   PopUpNavigator::open("PopUpTimeTable", {{"user", user}});   // the cached list, or the server's
//
// The editor changes its record only once the server has taken the save, so a failed save
// leaves every list as it was and keeps the editor open with the error. A delete leaves the
// lists only when the server confirms it.

#include "app/layout/popup/ztpopup.h"
#include "programme/tvservices.h"
#include "programme/tvshowmodel.h"
#include "ui/popups/uipopups.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <functional>

class PopUpShowCreate : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpShowCreate.qml")
    Q_PROPERTY(TVShowModel* tvshow READ tvshow WRITE setTvshow NOTIFY tvshowChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY tvshowChanged)
    Q_PROPERTY(QString titleText READ titleText WRITE setTitleText NOTIFY titleTextChanged)
    Q_PROPERTY(int showStartTime READ showStartTime NOTIFY timesChanged)
    Q_PROPERTY(int showDuration READ showDuration NOTIFY timesChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY timesChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY timesChanged)
    Q_PROPERTY(QVariantList days READ days NOTIFY daysChanged)
    Q_PROPERTY(QStringList dayNames READ dayNames CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY busyChanged)
public:
    static constexpr int DEFAULT_DURATION = 60;

    explicit PopUpShowCreate(QObject* parent = nullptr);

    // The start of a new show: now in UTC minutes of the day, less the local minutes past
    // the quarter hour.
    static int newShowStart(qint64 nowMs);
    // The UTC mask of a local one for a show starting at `utcMinute` (today's date).
    static QVariantList utcMaskOf(const QVariantList& localMask, int utcMinute);

    TVShowModel* tvshow() const { return m_show; }
    // A given record fills the fields; none: a new show.
    void setTvshow(TVShowModel* show);
    bool editing() const { return !m_show.isNull(); }
    QString titleText() const { return m_titleText; }
    // Line breaks become spaces: the title keeps to one line.
    void setTitleText(const QString& text);
    int showStartTime() const { return m_start; }
    int showDuration() const { return m_duration; }
    QString startText() const { return TVShowModel::getStartString(m_start); }
    QString durationText() const { return TVShowModel::getDurationString(m_duration); }
    QVariantList days() const { return m_days; }
    QStringList dayNames() const;
    bool busy() const { return m_busy; }
    QString errorText() const { return m_error; }

    Q_INVOKABLE void setDay(int day, bool on);
    Q_INVOKABLE void startClick();
    Q_INVOKABLE void durationClick();
    Q_INVOKABLE void onSelectTime(int minutes);
    Q_INVOKABLE void onSelectDuration(int minutes);
    Q_INVOKABLE void save();
    Q_INVOKABLE void remove();

    // Runs with the record once the server has taken a save.
    std::function<void(TVShowModel*)> onCreateShow;

    // An id the server may give: letters, digits, "_" and "-", at most 64.
    static bool isShowId(const QString& text);

signals:
    void tvshowChanged();
    void titleTextChanged();
    void timesChanged();
    void daysChanged();
    void busyChanged();

private:
    void fail(const QString& text);
    QPointer<TVShowModel> m_show;
    QString m_titleText;
    int m_start = 0;
    int m_duration = DEFAULT_DURATION;
    QVariantList m_days;
    bool m_busy = false;
    QString m_error;
    // Sent with the save of a new show: a save sent again after its answer was lost names the
    // show the first one made, and the server makes no second one.
    QString m_clientToken;
};

// The start picker: the 96 quarter hours of the UTC day, labelled in local time.
class PopUpShowSelectTime : public PopUpList
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpShowSelectTime.qml")
    Q_PROPERTY(int showStartTime MEMBER showStartTime CONSTANT)
    Q_PROPERTY(int startIndex READ startIndex CONSTANT)
public:
    explicit PopUpShowSelectTime(int start, QObject* parent = nullptr);
    int showStartTime = 0;
    // The entry scrolled to: the start's, or the first.
    int startIndex() const;
};

// The duration picker: 30 minutes to three and a half hours.
class PopUpShowSelectDuration : public PopUpList
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpShowSelectTime.qml")
    Q_PROPERTY(int showStartTime READ noStart CONSTANT)
    Q_PROPERTY(int startIndex READ noStart CONSTANT)
public:
    explicit PopUpShowSelectDuration(QObject* parent = nullptr);
    int noStart() const { return 0; }
};

// A popup whose rows are shows, with the spinner, the empty text and the rows.
class PopUpShowList : public PopUpLoadingList
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* showList READ showListModel NOTIFY showListChanged)
public:
    ShowManager::ShowList* showList() const { return m_list; }
    Q_INVOKABLE virtual void rowClick(int row) = 0;

signals:
    void showListChanged();

protected:
    using PopUpLoadingList::PopUpLoadingList;
    void setShowList(ShowManager::ShowList* list);

private:
    QAbstractItemModel* showListModel() const { return m_list; }
    QPointer<ShowManager::ShowList> m_list;
};

// The own shows, asked afresh at every opening; rows open the editor.
class PopUpTimeTableMe : public PopUpShowList
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpTimeTable.qml")
    Q_PROPERTY(bool own READ own CONSTANT)
public:
    explicit PopUpTimeTableMe(QObject* parent = nullptr);
    // The last one made, while it lives.
    static PopUpTimeTableMe* instance();
    bool own() const { return true; }
    Q_INVOKABLE void addClick();
    void rowClick(int row) override;
    void removeShow(TVShowModel* show);

protected:
    bool load() override;

private:
    ShowManager::ShowList* m_own;
};

// One user's shows, from the per-user cache; rows open the details.
class PopUpTimeTable : public PopUpShowList
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpTimeTable.qml")
    Q_PROPERTY(ZTUser* user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(bool own READ own CONSTANT)
public:
    explicit PopUpTimeTable(QObject* parent = nullptr);
    ZTUser* user() const { return m_user; }
    void setUser(ZTUser* user);
    bool own() const { return false; }
    void rowClick(int row) override;

signals:
    void userChanged();

protected:
    bool load() override;

private:
    QPointer<ZTUser> m_user;
};

// One show: its owner and times, and the way into the owner's room.
class PopUpTVShowAbout : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Programme/PopUpTVShowAbout.qml")
    Q_PROPERTY(TVShowModel* tvShow READ tvShow WRITE setTvShow NOTIFY tvShowChanged)
public:
    explicit PopUpTVShowAbout(QObject* parent = nullptr);
    TVShowModel* tvShow() const { return m_show; }
    void setTvShow(TVShowModel* show);
    Q_INVOKABLE void ownerClick();
    Q_INVOKABLE void enterClick();

signals:
    void tvShowChanged();

private:
    QPointer<TVShowModel> m_show;
};

namespace TVShows {
// The popups others open by class name ("PopUpShowCreate", "PopUpTVShowAbout",
// "PopUpTimeTable", "PopUpTimeTableMe").
QList<TVServices::PopupTarget> popupTargets();
// Opens a show: the editor for an own one, the details for another's.
void showAbout(TVShowModel* show);
void reset();
} // namespace TVShows

#pragma once

// Finding users by id, platform id or part of the nick, with sex, age-bracket, language
// and online filters.
//
//   auto* p = new PopUpSearch(popuper);     // made by class "PopUpSearch"
//   p->setInputNick("anna");  p->selectSex(2);  p->selectAge(3);
//   p->startSearch();                       // "loading", then "normal" or "empty"
//   p->usersList()->moreRow()->load();      // the next page of an offline search
//
// A typed id of 32 characters loads that user alone; a number is a platform id whose user
// heads the results; otherwise the online users known to the client are filtered and sorted
// here, or the cloud API's "search_users" is asked page by page, stepping to the next older
// birth-year bracket while a bracket has nothing further. Every search has a number of its
// own: answers to an older search are dropped. A search that gets no answer at all ends
// in "empty" with the text of "error" rather than loading for ever.

#include "app/layout/popup/ztpopup.h"
#include "platform/clock/timers.h"

#include <QPointer>
#include <QVariantList>
#include <functional>
#include <optional>

class PagedListModel;
class ZTUser;

// The search's rules as pure functions.
namespace SearchRules {
// The age picker for the UTC year `year`: {"label", "value"} records, "not_selected" first.
QVariantList ageList(int year);
// The lower-case hex letters and digits of `text` when exactly 32 of them are there; else empty.
QString extractId(const QString& text);
// `text` read as a number as the standard conversion reads it: decimal digits with an
// optional sign, point and exponent, or a "0x" hexadecimal literal; none unless finite.
std::optional<double> readNumber(const QString& text);
// The platform id a number stands for: its decimal digits, never an exponent.
QString platformId(double number);
// The online filter's form of a text: lower case, its first space removed.
QString onlineForm(const QString& text);
// Whether an online user passes the filters (sex 1 men, 2 women; no language counts as "ru").
bool onlineMatch(const ZTUser* user, const QString& form, int sex, const QString& lang);
// The online results' order: with a bracket, users with a birth date first, nearest to the
// year selectEra - 2; without one, by fame, highest first.
void sortOnline(QList<ZTUser*>& users, int selectEra);
} // namespace SearchRules

class PopUpSearch : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpSearch.qml")
    Q_PROPERTY(QString state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString labelText READ labelText NOTIFY stateChanged)
    Q_PROPERTY(QString inputNick READ inputNick WRITE setInputNick NOTIFY inputNickChanged)
    Q_PROPERTY(int sex READ sex NOTIFY filtersChanged)
    Q_PROPERTY(int selectEra READ selectEra NOTIFY filtersChanged)
    Q_PROPERTY(QString lang READ lang NOTIFY filtersChanged)
    Q_PROPERTY(bool onlineOnly READ onlineOnly WRITE setOnlineOnly NOTIFY filtersChanged)
    Q_PROPERTY(QString sexLabel READ sexLabel NOTIFY filtersChanged)
    Q_PROPERTY(QString ageLabel READ ageLabel NOTIFY filtersChanged)
    Q_PROPERTY(QString langLabel READ langLabel NOTIFY filtersChanged)
    Q_PROPERTY(QObject* usersList READ usersListObject NOTIFY usersListChanged)
public:
    static constexpr int FIRST_ERA = 1945; // the walk's last bracket is the one below it

    explicit PopUpSearch(QObject* parent = nullptr);
    ~PopUpSearch() override;

    QString state() const { return m_state; }
    QString labelText() const;
    QString inputNick() const { return m_inputNick; }
    void setInputNick(const QString& text);
    int sex() const { return m_sex; }
    int selectEra() const { return m_selectEra; }
    int era() const { return m_era; }
    QString lang() const { return m_lang; }
    bool onlineOnly() const { return m_onlineOnly; }
    void setOnlineOnly(bool on);
    QString sexLabel() const { return m_sexLabel; }
    QString ageLabel() const { return m_ageLabel; }
    QString langLabel() const { return m_langLabel; }
    PagedListModel* usersList() const { return m_rows; }
    QObject* usersListObject() const;
    int loadPages() const;
    int searchNumber() const { return m_search; }

    const QVariantList& sexList() const { return m_sexList; }
    const QVariantList& ageList() const { return m_ageList; }

    // The pickers: each opens over the search, and a choice sets the filter and its label.
    Q_INVOKABLE void openSexPicker();
    Q_INVOKABLE void openAgePicker();
    Q_INVOKABLE void openLangPicker();
    void selectSex(int index);
    void selectAge(int index);
    void selectLang(const QString& id, const QString& title);

    // A row's line under the nick: sex and age.
    Q_INVOKABLE QString details(QObject* user) const;

    Q_INVOKABLE void startSearch();
    // Enter in the field: a new search, in "normal" only.
    Q_INVOKABLE void enterPressed();

signals:
    void stateChanged();
    void inputNickChanged();
    void filtersChanged();
    void usersListChanged();

protected:
    void cleanUp() override;

private:
    void setState(const QString& s);
    // A request of the search: its number, with a deadline; an answer counts only while its
    // number is the last one asked.
    int ask();
    bool answered(int request);
    void reload();
    void realodOnline(const QList<ZTUser*>& carried);
    void reloadOffline(const QList<ZTUser*>& carried);
    void showRows(const QList<ZTUser*>& users, const QString& nextCursor);
    void failed();

    QString m_state = QStringLiteral("start");
    bool m_error = false;
    QString m_inputNick;
    int m_sex = 0;
    int m_selectEra = 0;
    int m_era = 0;
    QString m_lang = QStringLiteral("any");
    bool m_onlineOnly = false;
    QString m_startCursor;
    bool m_hasCursor = false;
    QString m_sexLabel;
    QString m_ageLabel;
    QString m_langLabel;
    QVariantList m_sexList;
    QVariantList m_ageList;
    PagedListModel* m_rows = nullptr;
    int m_search = 0;
    int m_request = 0;
    TimerId m_deadline = 0;
};

// The language picker of the search: "any", then the interface languages.
class PopUpSelectLanguageForSearch : public ZTPopup
{
    Q_OBJECT
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpSelectLanguageForSearch.qml")
    Q_PROPERTY(QVariantList langs READ langs CONSTANT)
public:
    explicit PopUpSelectLanguageForSearch(QObject* parent = nullptr);
    QVariantList langs() const { return m_langs; }
    std::function<void(const QString& id, const QString& title)> onSelect;
    // A row: the picker closes itself, then hands the entry over.
    Q_INVOKABLE void choose(int index);

private:
    QVariantList m_langs;
};

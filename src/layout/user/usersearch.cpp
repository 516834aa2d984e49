/*
 * Searches for users by id, platform number, nick, sex, age and language, among those online or in
 * the server's directory. startSearch() makes a fresh paged model whose fetch callback leads to
 * reload() for the first page and to reloadOffline() for later ones. Each question to a server
 * takes a number from ask(), and its reply counts only if answered() finds that number still
 * current, so a new search, a timeout or cleanUp() silences older replies. Results end in
 * showRows() and failures in failed(), which set the state the view shows. The rules that need no
 * popup are static functions.
 */
#include "layout/user/usersearch.h"

#include "app/lang/langtable.h"
#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/jsonapi.h"
#include "core/serverstate.h"
#include "core/ztconfig.h"
#include "platform/clock/timers.h"
#include "ui/pagedlistmodel.h"
#include "ui/popups/uipopups.h"
#include "user/userloadergae.h"
#include "user/ztuser.h"
#include "utils/str.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// However a request fails, the search says so rather than loading for ever.
constexpr qint64 kAnswerTimeoutMs = 120000;
// The width of one age bracket in years. The age list and the walk through older brackets in
// reloadOffline() both use it and must agree.
constexpr int kEraStep = 5;
// Enough steps to reach the "over 50" entry in any year. In 2025 the ages run 0, 5, 10 and so on,
// and 55 comes up at the twelfth step; in 2024 they start at 4 and 54 comes up at the eleventh.
constexpr int kAgeEntries = 12;

QString labelled(const QString& name, const QString& value) { return name + QStringLiteral(": ") + value; }

// Taken in UTC, so a birth date near New Year gives the same year whatever the local time zone.
int year(const QDateTime& t) { return t.toUTC().date().year(); }

} // namespace

// --- the rules --------------------------------------------------------------------------------

QVariantList SearchRules::ageList(int y)
{
    QVariantList out{QVariantMap{{QStringLiteral("label"), Str::getBase(QStringLiteral("not_selected"))},
                                 {QStringLiteral("value"), 0}}};
    // Rounds the year down to a multiple of the step, 2023 to 2020. The double remainder keeps the
    // result right for negative years too.
    int e = y - ((y % kEraStep) + kEraStep) % kEraStep;
    for (int i = 0; i < kAgeEntries; ++i, e -= kEraStep) {
        // The first bracket past 50 closes the list: in 2024 that is era 1970, with age 54.
        if (y - e > 50) {
            out.append(QVariantMap{{QStringLiteral("label"), Str::getBase(QStringLiteral("over_50"))},
                                   {QStringLiteral("value"), e}});
            break;
        }
        if (y - e > 18) {
            const int b = y - e;
            // A bracket spans five ages, but none starts below 16. In 2024 era 2005 gives "16 -
            // 19" and era 2000 gives "20 - 24".
            const int a = std::max(b - 4, 16);
            out.append(QVariantMap{{QStringLiteral("label"), QString::number(a) + QStringLiteral(" - ") + QString::number(b)},
                                   {QStringLiteral("value"), e}});
        }
    }
    return out;
}

QString SearchRules::extractId(const QString& text)
{
    QString id;
    // Characters outside a-f and 0-9 are skipped, so an id split by dashes or spaces is still
    // found. Capital letters are skipped too, not converted.
    for (QChar c : text)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('f')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            id.append(c);
    // Just the count decides: any text holding exactly 32 such characters is taken for an id.
    return id.size() == 32 ? id : QString();
}

std::optional<double> SearchRules::readNumber(const QString& text)
{
    // Takes forms such as "12", "12.", ".5" and "1e3", with an optional sign. The whole text must
    // fit, so a nick like "12ab" is no number.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    static const QRegularExpression hex(QStringLiteral("^0[xX]([0-9a-fA-F]+)$"));
    double v = 0;
    if (const auto m = hex.match(text); m.hasMatch()) {
        // Adds digit by digit in a double, so long input cannot overflow an integer: "0x1F" gives
        // 1 * 16 + 15 = 31.
        for (QChar c : m.captured(1))
            v = v * 16 + QString(c).toInt(nullptr, 16);
    } else if (decimal.match(text).hasMatch()) {
        bool ok = false;
        v = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Some hundreds of hex digits can push the sum to infinity, which no id can stand for.
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

QString SearchRules::platformId(double number)
{
    // Whole numbers are written without exponent or decimals, so "1e3" becomes "1000". The
    // comparison with 0 also catches negative zero, which would otherwise print as "-0".
    if (number == std::floor(number))
        return QString::number(number == 0 ? 0.0 : number, 'f', 0);
    return QString::number(number, 'f', QLocale::FloatingPointShortest);
}

QString SearchRules::onlineForm(const QString& text)
{
    QString f = text.toLower();
    // Just the first space goes: "Ann Lee B" becomes "annlee b". onlineMatch() treats the nick the
    // same way, so "ann lee" finds "AnnLee".
    const qsizetype space = f.indexOf(QLatin1Char(' '));
    if (space >= 0)
        f.remove(space, 1);
    return f;
}

bool SearchRules::onlineMatch(const ZTUser* u, const QString& form, int sex, const QString& lang)
{
    if (!u)
        return false;
    if (!form.isEmpty() && !onlineForm(u->nick()).contains(form))
        return false;
    // Rejects the opposite sex instead of requiring the chosen one, so a user whose sex is neither
    // value passes both filters.
    if (sex == 1 && u->sex() == ZTUser::GIRL)
        return false;
    if (sex == 2 && u->sex() == ZTUser::BOY)
        return false;
    if (lang != QLatin1String("any")) {
        // A user with no language set counts as "ru" and is found under that choice.
        const QString own = u->lang().isEmpty() ? QStringLiteral("ru") : u->lang();
        if (own != lang)
            return false;
    }
    return true;
}

void SearchRules::sortOnline(QList<ZTUser*>& users, int selectEra)
{
    if (selectEra != 0) {
        const int target = selectEra - 2;
        std::stable_sort(users.begin(), users.end(), [target](const ZTUser* a, const ZTUser* b) {
            // Users with a valid birth date come before those without. Two without one compare as
            // equal, which gives the sort a consistent order and leaves them as they were.
            const bool ha = a->dob().isValid(), hb = b->dob().isValid();
            if (ha != hb)
                return ha;
            if (!ha)
                return false;
            return std::abs(year(a->dob()) - target) < std::abs(year(b->dob()) - target);
        });
    } else {
        // With no age chosen the most famous come first, and users of equal fame keep their order.
        std::stable_sort(users.begin(), users.end(),
                         [](const ZTUser* a, const ZTUser* b) { return a->fame() > b->fame(); });
    }
}

// --- the popup -------------------------------------------------------------------------------

PopUpSearch::PopUpSearch(QObject* parent)
    : ZTPopup(parent)
    , m_rows(new PagedListModel(this))
{
    setTitle(Str::getBase(QStringLiteral("search_title")));
    // The values are the codes that onlineMatch() tests and the server request carries; 0 means no
    // choice.
    m_sexList = {QVariantMap{{QStringLiteral("label"), Str::getBase(QStringLiteral("search_sex_any"))},
                             {QStringLiteral("value"), 0}},
                 QVariantMap{{QStringLiteral("label"), Str::getBase(QStringLiteral("search_sex_men"))},
                             {QStringLiteral("value"), 1}},
                 QVariantMap{{QStringLiteral("label"), Str::getBase(QStringLiteral("search_sex_women"))},
                             {QStringLiteral("value"), 2}}};
    m_ageList = SearchRules::ageList(QDateTime::currentDateTimeUtc().date().year());
    m_sexLabel = labelled(Str::getBase(QStringLiteral("gender")), Str::getBase(QStringLiteral("not_selected")));
    m_ageLabel = labelled(Str::getBase(QStringLiteral("age")), Str::getBase(QStringLiteral("not_selected")));
    m_langLabel = Str::getBase(QStringLiteral("popup_setting_language"), {Str::getBase(QStringLiteral("not_selected"))});
}

PopUpSearch::~PopUpSearch() { Timers::cancel(m_deadline); }

void PopUpSearch::cleanUp()
{
    // Moving the number on makes answered() refuse the replies still under way.
    ++m_request;
    Timers::cancel(m_deadline);
}

QObject* PopUpSearch::usersListObject() const { return m_rows; }
int PopUpSearch::loadPages() const { return m_rows->loadPages(); }

QString PopUpSearch::labelText() const
{
    if (m_state == QLatin1String("start"))
        return Str::getBase(QStringLiteral("search_start"));
    if (m_state == QLatin1String("empty"))
        return m_error ? Str::getBase(QStringLiteral("error")) : Str::getBase(QStringLiteral("search_empty"));
    return {};
}

void PopUpSearch::setState(const QString& s)
{
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged();
}

void PopUpSearch::setInputNick(const QString& text)
{
    if (m_inputNick == text)
        return;
    m_inputNick = text;
    emit inputNickChanged();
}

void PopUpSearch::setOnlineOnly(bool on)
{
    if (m_onlineOnly == on)
        return;
    m_onlineOnly = on;
    emit filtersChanged();
}

void PopUpSearch::openSexPicker()
{
    ZTPopuper* p = holder();
    if (!p)
        return;
    auto* list = new PopUpList(p);
    list->setTitle(Str::getBase(QStringLiteral("select_sex")));
    list->dataProvider = m_sexList;
    list->height = PopUpList::heightFor(int(m_sexList.size()));
    QPointer<PopUpSearch> self(this);
    list->onSelect = [self](const QVariant& item) {
        // The picked entry is mapped back to its index by value. An entry that is not in the list
        // gives -1, which selectSex() ignores.
        if (self)
            self->selectSex(int(self->m_sexList.indexOf(item)));
    };
    p->show(list);
}

void PopUpSearch::openAgePicker()
{
    ZTPopuper* p = holder();
    if (!p)
        return;
    auto* list = new PopUpList(p);
    list->setTitle(Str::getBase(QStringLiteral("select_age")));
    list->dataProvider = m_ageList;
    list->height = PopUpList::heightFor(int(m_ageList.size()));
    // The search popup may be gone by the time the picker calls back.
    QPointer<PopUpSearch> self(this);
    list->onSelect = [self](const QVariant& item) {
        if (self)
            self->selectAge(int(self->m_ageList.indexOf(item)));
    };
    p->show(list);
}

void PopUpSearch::openLangPicker()
{
    ZTPopuper* p = holder();
    if (!p)
        return;
    auto* picker = new PopUpSelectLanguageForSearch(p);
    QPointer<PopUpSearch> self(this);
    picker->onSelect = [self](const QString& id, const QString& title) {
        if (self)
            self->selectLang(id, title);
    };
    p->show(picker);
}

void PopUpSearch::selectSex(int index)
{
    if (index < 0 || index >= m_sexList.size())
        return;
    const QVariantMap e = m_sexList.at(index).toMap();
    m_sex = e.value(QStringLiteral("value")).toInt();
    m_sexLabel = labelled(Str::getBase(QStringLiteral("gender")), e.value(QStringLiteral("label")).toString());
    emit filtersChanged();
}

void PopUpSearch::selectAge(int index)
{
    if (index < 0 || index >= m_ageList.size())
        return;
    const QVariantMap e = m_ageList.at(index).toMap();
    // Two copies are kept because m_era moves to older brackets while a directory search runs, and
    // m_selectEra preserves the choice for the next search.
    m_selectEra = m_era = e.value(QStringLiteral("value")).toInt();
    m_ageLabel = labelled(Str::getBase(QStringLiteral("age")), e.value(QStringLiteral("label")).toString());
    emit filtersChanged();
}

void PopUpSearch::selectLang(const QString& id, const QString& title)
{
    m_lang = id;
    m_langLabel = Str::getBase(QStringLiteral("popup_setting_language"), {title});
    emit filtersChanged();
}

QString PopUpSearch::details(QObject* user) const
{
    const auto* u = qobject_cast<ZTUser*>(user);
    return u ? ZTUser::getSexAgeStr(u->sex(), u->dob()) : QString();
}

void PopUpSearch::enterPressed()
{
    // Enter repeats a search while results are shown; in the other states it does nothing.
    if (m_state == QLatin1String("normal"))
        startSearch();
}

void PopUpSearch::startSearch()
{
    ++m_search;
    ++m_request; // whatever the last search still waits for is dropped
    Timers::cancel(m_deadline);
    // The last search may have left m_era in an older bracket, so the walk begins again at the
    // chosen one.
    m_era = m_selectEra;
    m_startCursor.clear();
    m_hasCursor = false;
    m_error = false;
    PagedListModel* old = m_rows;
    // A new model, not a cleared one, keeps the pages of the former search apart from this one.
    m_rows = new PagedListModel(this);
    QPointer<PopUpSearch> self(this);
    PagedListModel* rows = m_rows;
    m_rows->setFetch([self, rows](const QString&) {
        // A fetch from a model that has since been replaced must not start requests for the
        // current one.
        if (!self || self->m_rows != rows)
            return;
        if (rows->loadPages() == 0)
            self->reload();
        else
            self->reloadOffline({}); // the next page: the stored bracket and cursor
    });
    emit usersListChanged();
    // Deleted later, as the old model may still be in the middle of a call that led here.
    old->deleteLater();
    // Set before loading starts, because a search can end at once, for instance with nobody
    // online, and "loading" would then overwrite its result.
    setState(QStringLiteral("loading"));
    m_rows->loadFirst();
}

int PopUpSearch::ask()
{
    // Each question replaces the one before it, and its deadline starts afresh. A search made of
    // several requests therefore has the full time for each.
    const int req = ++m_request;
    Timers::cancel(m_deadline);
    m_deadline = Timers::after(
        kAnswerTimeoutMs,
        [this, req] {
        if (req == m_request) {
            // Retires the number before reporting: if question 7 times out the counter goes to 8,
            // and a late answer to 7 is dropped.
            ++m_request;
            failed();
        }
        },
        this);
    return req;
}

bool PopUpSearch::answered(int req)
{
    // An outdated reply returns before the cancel, so it cannot stop the deadline of the newer
    // question.
    if (req != m_request)
        return false;
    Timers::cancel(m_deadline);
    return true;
}

void PopUpSearch::reload()
{
    const QString text = m_inputNick.trimmed();
    QPointer<PopUpSearch> self(this);
    if (!text.isEmpty()) {
        // The id test comes before the number test, since an id made of 32 decimal digits would
        // also read as a number.
        const QString id = SearchRules::extractId(text);
        if (!id.isEmpty()) {
            const int req = ask();
            UserLoaderGAE::load(id, [self, req](ZTUser* u) {
                if (!self || !self->answered(req))
                    return;
                // An id names one user, so the filters are not applied, and a user that cannot be
                // loaded counts as a failure, not as an empty result.
                if (u)
                    self->showRows({u}, QString());
                else
                    self->failed();
            });
            return;
        }
        // A number may be a platform id or simply part of a nick. The user found by it is carried
        // into the ordinary search, which still runs with the same text.
        if (const auto number = SearchRules::readNumber(text)) {
            const int req = ask();
            auto carry = [self, req](const QList<ZTUser*>& carried) {
                if (!self || !self->answered(req))
                    return;
                if (self->m_onlineOnly)
                    self->realodOnline(carried);
                else
                    self->reloadOffline(carried);
            };
            // A guest, an unknown number and a failed lookup all carry nobody, and the nick search
            // goes on regardless.
            UserLoaderGAE::loadByZID(
                SearchRules::platformId(*number),
                [carry](ZTUser* u) { carry(u && !u->isGuest() ? QList<ZTUser*>{u} : QList<ZTUser*>{}); },
                [carry] { carry({}); });
            return;
        }
    }
    if (m_onlineOnly)
        realodOnline({});
    else
        reloadOffline({});
}

void PopUpSearch::realodOnline(const QList<ZTUser*>& carried)
{
    setState(QStringLiteral("loading"));
    const QStringList ids = ServerState::instance()->onlineUsers().keys();
    const int req = ask();
    QPointer<PopUpSearch> self(this);
    // Held weakly, as a carried user could be destroyed while the others load.
    const QList<QPointer<ZTUser>> kept(carried.begin(), carried.end());
    auto done = [self, req, kept](const QMap<QString, ZTUser*>& loaded) {
        if (!self || !self->answered(req))
            return;
        QList<ZTUser*> list;
        for (const auto& u : kept)
            if (u)
                list.append(u);
        const QString form = SearchRules::onlineForm(self->m_inputNick);
        // The carried users are in the list already and skip the filters; the check keeps them
        // from appearing twice.
        for (ZTUser* u : loaded)
            if (!list.contains(u) && SearchRules::onlineMatch(u, form, self->m_sex, self->m_lang))
                list.append(u);
        SearchRules::sortOnline(list, self->m_selectEra);
        // The online search has just one page, so there is no next cursor.
        self->showRows(list, QString());
    };
    // With nobody online there is nothing to load, but the same callback still runs, so the
    // carried users are shown and the deadline is cancelled.
    if (ids.isEmpty())
        done({});
    else
        UserLoaderGAE::loadUsers(ids, done);
}

void PopUpSearch::reloadOffline(const QList<ZTUser*>& carried)
{
    AppContext* app = AppContext::get();
    if (!app) {
        failed();
        return;
    }
    QVariantMap vars{{QStringLiteral("inst"), app->config->instId()},
                     {QStringLiteral("sex"), m_sex},
                     {QStringLiteral("era"), m_era},
                     {QStringLiteral("nick"), m_inputNick.trimmed()},
                     {QStringLiteral("lang"), m_lang}};
    // Without a cursor the request asks for the start of the bracket.
    if (m_hasCursor)
        vars.insert(QStringLiteral("start_cursor"), m_startCursor);
    const int req = ask();
    QPointer<PopUpSearch> self(this);
    const QList<QPointer<ZTUser>> kept(carried.begin(), carried.end());
    JSONAPI::POST(
        QStringLiteral("search_users"),
        [self, req, kept](const QVariant& reply) {
        if (!self || !self->answered(req))
            return;
        const QVariantMap m = reply.toMap();
        const QVariant cursor = m.value(QStringLiteral("next_curs"));
        // A missing or null cursor both mean none; its text alone could not tell that from an
        // empty one.
        self->m_hasCursor = !cursor.isNull() && cursor.isValid();
        self->m_startCursor = cursor.toString();
        // The reply carries this flag as the text "True". A JSON true would turn into "true" and
        // not match.
        const bool more = m.value(QStringLiteral("more")).toString() == QLatin1String("True");
        QList<ZTUser*> list;
        for (const auto& u : kept)
            if (u)
                list.append(u);
        for (const QVariant& v : m.value(QStringLiteral("users")).toList()) {
            const QVariantMap record = v.toMap();
            const QString id = record.value(QStringLiteral("id")).toString();
            // A record without an id cannot be turned into a user and is skipped; the others are
            // not affected.
            if (id.isEmpty())
                continue;
            ZTUser* u = ZTUser::createFromGAE(record, id);
            if (u && !list.contains(u))
                list.append(u);
        }
        // The page is shown when the bracket has more or when no older one is left to try. The
        // word "more" only tells the model that another page exists; the real cursor stays in
        // m_startCursor, and the fetch callback ignores its argument.
        if (more || self->m_era < FIRST_ERA) {
            self->showRows(list, more ? QStringLiteral("more") : QString());
            return;
        }
        // Nothing further in this bracket: on to the next older one, carrying what was found.
        self->m_era -= kEraStep;
        self->m_startCursor.clear();
        self->m_hasCursor = false;
        // Repeats with all users found so far, so the view gets one page even if several brackets
        // were needed to fill it.
        self->reloadOffline(list);
        },
        vars, true,
        [self, req] {
        if (self && self->answered(req))
            self->failed();
    });
}

void PopUpSearch::showRows(const QList<ZTUser*>& users, const QString& nextCursor)
{
    m_rows->addPage(QList<QObject*>(users.begin(), users.end()), nextCursor);
    // Judged by the whole model and not by this page, so an empty later page leaves the earlier
    // rows in view.
    setState(m_rows->count() > 0 ? QStringLiteral("normal") : QStringLiteral("empty"));
}

void PopUpSearch::failed()
{
    // Only a failed first page turns into the error text. When a later page fails, the rows found
    // so far and the state remain.
    const bool firstPage = m_rows->loadPages() == 0;
    m_rows->pageFailed();
    if (firstPage) {
        m_error = true;
        m_state.clear(); // "empty" anew, with the error text
        setState(QStringLiteral("empty"));
    }
}

// --- the language picker ------------------------------------------------------------------------

PopUpSelectLanguageForSearch::PopUpSelectLanguageForSearch(QObject* parent)
    : ZTPopup(parent)
{
    setTitle(Str::getBase(QStringLiteral("search_lang_title")));
    // The id "any" is the value that onlineMatch() takes as no language filter.
    m_langs.append(QVariantMap{{QStringLiteral("id"), QStringLiteral("any")},
                               {QStringLiteral("title"), Str::getBase(QStringLiteral("not_selected"))}});
    for (const LangTable::Row& r : LangTable::langs())
        m_langs.append(QVariantMap{{QStringLiteral("id"), r.id}, {QStringLiteral("title"), r.title}});
}

void PopUpSelectLanguageForSearch::choose(int index)
{
    if (index < 0 || index >= m_langs.size())
        return;
    const QVariantMap e = m_langs.at(index).toMap();
    // The callback and the entry are held in locals, so the choice still gets through if hide()
    // destroys the picker.
    auto select = onSelect;
    hide();
    if (select)
        select(e.value(QStringLiteral("id")).toString(), e.value(QStringLiteral("title")).toString());
}

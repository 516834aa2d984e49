#include "layout/user/profileedit.h"

#include "app/layout/popup/ztpopuper.h"
#include "layout/user/appparts.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "core/preloaderconfig.h"
#include "core/sharedpopups.h"
#include "core/ztconfig.h"
#include "layout/user/cityselect.h"
#include "layout/user/takephoto.h"
#include "platform/net/replylimits.h"
#include "platform/rtmp/endpoint.h"
#include "ui/popups/uipopups.h"
#include "user/userloadergae.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QTimeZone>
#include <algorithm>

namespace ProfileForm {

namespace {
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }
} // namespace

QString collapseNick(const QString& typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed) {
        if (c != u' ' || (!out.isEmpty() && !out.endsWith(u' ')))
            out.append(c);
    }
    return out;
}

QString trimNick(const QString& nick)
{
    qsizetype from = 0;
    qsizetype to = nick.size();
    while (from < to && isBlank(nick.at(from)))
        ++from;
    while (to > from && isBlank(nick.at(to - 1)))
        --to;
    return nick.mid(from, to - from);
}

int length(const QString& text) { return int(text.toUcs4().size()); }

QString encodeNick(const QString& nick)
{
    static const QByteArray kept = QByteArrayLiteral("-_.!~*'();/?:@&=+$,#");
    QString out;
    for (const char c : nick.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || kept.contains(c))
            out.append(QLatin1Char(c));
        else
            out.append(QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper());
    }
    return out;
}

int daysInMonth(int year, int month0) { return QDate(year, month0 + 1, 1).daysInMonth(); }

qint64 dobSeconds(int year, int month0, int day)
{
    const QDate first(year, month0 + 1, 1);
    return first.addDays(day - 1).startOfDay(QTimeZone::utc()).toMSecsSinceEpoch() / 1000;
}

bool isAdult(const QDate& dob, const QDate& today) { return dob.isValid() && dob.addYears(ADULT_YEARS) <= today; }

QDate todayUtc() { return QDateTime::currentDateTimeUtc().date(); }

QImage decodePicture(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > MAX_FILE_BYTES)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(DECODE_ALLOCATION_MB);
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "png")
        return {};
    const QSize size = reader.size();
    if (size.isEmpty() || size.width() > MAX_SIDE || size.height() > MAX_SIDE || qint64(size.width()) * size.height() > MAX_PIXELS)
        return {};
    return reader.read();
}

QImage cropAvatar(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const double w = picture.width();
    const double h = picture.height();
    PhotoFrame::Cut c;
    if (w / h > 1) {
        c.scale = AVATAR_SIDE / h;
        c.x = int((AVATAR_SIDE - w * c.scale) / 2);
    } else {
        c.scale = AVATAR_SIDE / w;
        c.y = int((AVATAR_SIDE - h * c.scale) / 2);
    }
    return PhotoFrame::draw(picture, c, {AVATAR_SIDE, AVATAR_SIDE});
}

QByteArray avatarJpeg(const QImage& avatar)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.write(avatar);
    return out;
}

QList<QPair<QString, QString>> formFields(const Fields& f)
{
    return {
        {QStringLiteral("sid"), f.sid},
        {QStringLiteral("nick"), encodeNick(f.nick)},
        {QStringLiteral("dob"), QString::number(f.dob)},
        {QStringLiteral("sex"), f.girl ? QStringLiteral("true") : QStringLiteral("false")},
        {QStringLiteral("inst"), f.inst},
        {QStringLiteral("city"), QString::number(f.city)},
        {QStringLiteral("country"), QString::number(f.country)},
    };
}

QByteArray formBody(const Fields& f, const QString& boundary)
{
    QList<std::tuple<QString, QByteArray, QString, QString>> files;
    if (!f.avatarJpeg.isEmpty())
        files.append(
            {QStringLiteral("avatar"), f.avatarJpeg, QStringLiteral("image/jpeg"), f.userId + QStringLiteral(".jpg")});
    return Multipart::build(boundary, formFields(f), files);
}

bool mayUploadTo(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString host = url.host().toLower();
    const QString scheme = url.scheme().toLower();
    const bool known = host == QUrl(AppSettings::get().cloudApiBase).host().toLower()
                       || AppSettings::get().uploadHosts.contains(host, Qt::CaseInsensitive);
    if (!known)
        return false;
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && rtmp::Endpoint::isLoopbackHost(host));
}

} // namespace ProfileForm

namespace {
using UserApp::me;
using UserApp::popuper;
} // namespace

PopUpProfileEdit::PopUpProfileEdit(QObject* parent)
    : ZTPopup(parent)
{
    if (ZTUserMe* m = me()) {
        m_cityId = m->city();
        m_cityName = m->cityName();
        m_countryId = m->country();
        m_nick = m->nick();
        m_girl = m->sex();
    }
    updateUploadURL();
    const QDateTime dob = me() ? me()->dob().toUTC() : QDateTime();
    const QDate d = dob.isValid() ? dob.date() : QDate(ProfileForm::todayUtc().year() - ProfileForm::ADULT_YEARS, 1, 1);
    m_month = d.month() - 1;
    m_day = d.day();
    m_year = d.year();
}

PopUpProfileEdit::~PopUpProfileEdit() { cleanUp(); }

void PopUpProfileEdit::cleanUp()
{
    if (m_urlRequest)
        m_urlRequest->cancel();
    m_urlRequest = nullptr;
}

QString PopUpProfileEdit::cityTitle() const { return UserGeoInfo::getPositionTitle(m_cityName, m_countryId); }

void PopUpProfileEdit::setNick(const QString& typed)
{
    const QString n = ProfileForm::collapseNick(typed);
    if (n == m_nick)
        return;
    m_nick = n;
    emit changed();
}

void PopUpProfileEdit::setGirl(bool girl)
{
    if (girl == m_girl)
        return;
    m_girl = girl;
    emit changed();
}

QString PopUpProfileEdit::mounthCaption() const { return monthNames().value(m_month); }

QString PopUpProfileEdit::avatarUrl() const { return me() ? me()->photo() : QString(); }

QStringList PopUpProfileEdit::monthNames()
{
    const QLocale locale(PreloaderConfig::LANG() == QLatin1String("ru") ? QLocale::Russian : QLocale::English);
    QStringList names;
    for (int m = 1; m <= 12; ++m) {
        QString name = locale.standaloneMonthName(m, QLocale::LongFormat);
        if (!name.isEmpty())
            name[0] = name.at(0).toUpper();
        names.append(name);
    }
    return names;
}

QVariantList PopUpProfileEdit::dayRows() const
{
    QVariantList rows;
    for (int d = 1; d <= ProfileForm::daysInMonth(m_year, m_month); ++d)
        rows.append(QVariantMap{{QStringLiteral("label"), QString::number(d)}, {QStringLiteral("value"), d}});
    return rows;
}

QVariantList PopUpProfileEdit::monthRows()
{
    QVariantList rows;
    const QStringList names = monthNames();
    for (int m = 0; m < names.size(); ++m)
        rows.append(QVariantMap{{QStringLiteral("label"), names.at(m)}, {QStringLiteral("value"), m}});
    return rows;
}

QVariantList PopUpProfileEdit::yearRows()
{
    QVariantList rows;
    for (int y = ProfileForm::FIRST_YEAR; y <= ProfileForm::todayUtc().year() - 1; ++y)
        rows.append(QVariantMap{{QStringLiteral("label"), QString::number(y)}, {QStringLiteral("value"), y}});
    return rows;
}

void PopUpProfileEdit::updateUploadURL()
{
    AppContext* a = AppContext::get();
    if (!a || !a->config || m_urlRequest)
        return;
    QPointer<PopUpProfileEdit> self(this);
    m_urlRequest = JSONAPI::GET(
        QStringLiteral("get_upload_profile_url"),
        [self](const QVariant& reply) {
        if (!self)
            return;
        self->m_urlRequest = nullptr;
        self->m_uploadURL = reply.toString().trimmed();
        emit self->changed();
        },
        {{QStringLiteral("sid"), a->config->sessionId()}}, false,
        [self] {
        if (self)
            self->m_urlRequest = nullptr;
    });
}

void PopUpProfileEdit::showList(const QString& title, const QVariantList& rows, int index,
                                std::function<void(const QVariant&)> chosen)
{
    ZTPopuper* p = popuper();
    if (!p)
        return;
    auto* list = new PopUpList(p);
    list->setTitle(title);
    list->dataProvider = rows;
    list->currentIndex = uint(qMax(0, index));
    QPointer<PopUpProfileEdit> self(this);
    list->onSelect = [self, chosen = std::move(chosen)](const QVariant& row) {
        if (self)
            chosen(row.toMap().value(QStringLiteral("value")));
    };
    p->show(list);
}

void PopUpProfileEdit::openDays()
{
    showList(Str::getBase(QStringLiteral("select_the_date")), dayRows(), m_day - 1,
             [this](const QVariant& v) { chooseDay(v.toInt()); });
}

void PopUpProfileEdit::openMonths()
{
    showList(Str::getBase(QStringLiteral("select_month")), monthRows(), m_month,
             [this](const QVariant& v) { chooseMonth(v.toInt()); });
}

void PopUpProfileEdit::openYears()
{
    showList(Str::getBase(QStringLiteral("select_year")), yearRows(), m_year - ProfileForm::FIRST_YEAR,
             [this](const QVariant& v) { chooseYear(v.toInt()); });
}

void PopUpProfileEdit::openCity()
{
    ZTPopuper* p = popuper();
    if (!p)
        return;
    auto* city = new PopUpSelectCity(p);
    city->setPlace(m_cityId, m_cityName, m_countryId);
    QPointer<PopUpProfileEdit> self(this);
    city->onSelect = [self](int id, const QString& name, int country) {
        if (self)
            self->chooseCity(id, name, country);
    };
    p->show(city);
}

void PopUpProfileEdit::openCamera()
{
    ZTPopuper* p = popuper();
    if (!p)
        return;
    auto* photo = new PopUpTakePhoto(p);
    photo->setPhotoSize(ProfileForm::AVATAR_SIDE, ProfileForm::AVATAR_SIDE);
    QPointer<PopUpProfileEdit> self(this);
    photo->onTakePhoto = [self](const QImage& picture) {
        if (self)
            self->setPicture(picture);
    };
    p->show(photo);
}

void PopUpProfileEdit::clampDay() { m_day = std::clamp(m_day, 1, ProfileForm::daysInMonth(m_year, m_month)); }

void PopUpProfileEdit::chooseDay(int day)
{
    m_day = day;
    clampDay();
    emit changed();
}

void PopUpProfileEdit::chooseMonth(int month0)
{
    if (month0 < 0 || month0 > 11)
        return;
    m_month = month0;
    clampDay();
    emit changed();
}

void PopUpProfileEdit::chooseYear(int year)
{
    if (year < ProfileForm::FIRST_YEAR || year >= ProfileForm::todayUtc().year())
        return;
    m_year = year;
    clampDay();
    emit changed();
}

void PopUpProfileEdit::chooseCity(int cityId, const QString& cityName, int countryId)
{
    m_cityId = cityId;
    m_cityName = cityName;
    m_countryId = countryId;
    emit changed();
}

void PopUpProfileEdit::fileChosen(const QUrl& file)
{
    const QString path = file.toLocalFile();
    if (path.isEmpty() || QFileInfo(path).size() > ProfileForm::MAX_FILE_BYTES)
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QImage picture = ProfileForm::decodePicture(f.read(ProfileForm::MAX_FILE_BYTES + 1));
    if (!picture.isNull())
        setPicture(ProfileForm::cropAvatar(picture));
}

void PopUpProfileEdit::setPicture(const QImage& picture)
{
    if (picture.isNull())
        return;
    m_avatar = picture.size() == QSize(ProfileForm::AVATAR_SIDE, ProfileForm::AVATAR_SIDE)
                   ? picture
                   : ProfileForm::cropAvatar(picture);
    m_isChangeAvatar = true;
    emit changed();
}

bool PopUpProfileEdit::save()
{
    AppContext* a = AppContext::get();
    ZTUserMe* m = me();
    if (!a || !m || !a->config)
        return false;
    const QString nick = ProfileForm::trimNick(m_nick);
    if (!ProfileForm::isAdult(QDate(m_year, m_month + 1, m_day), ProfileForm::todayUtc())) {
        SharedPopups::system(QStringLiteral("our_service_only_allowed_for_people_under_age_18_years"));
        return false;
    }
    if (nick.isEmpty()) {
        SharedPopups::system(QStringLiteral("you_forgot_enter_nickname"));
        return false;
    }
    if (ProfileForm::length(nick) < ProfileForm::MIN_NICK) {
        SharedPopups::system(QStringLiteral("nickname_must_contain_least_4_characters"));
        return false;
    }
    if (m_uploadURL.isEmpty()) {
        updateUploadURL();
        return false;
    }
    const QUrl url(m_uploadURL);
    if (!ProfileForm::mayUploadTo(url)) {
        AppContext::setLastError(QStringLiteral("PopUpProfileEdit.save: no upload to ") + url.host());
        // Asked for again at the next save.
        m_uploadURL.clear();
        emit changed();
        SharedPopups::system(QStringLiteral("error"));
        return false;
    }
    ProfileForm::Fields f;
    f.sid = a->config->sessionId();
    f.nick = nick;
    f.dob = ProfileForm::dobSeconds(m_year, m_month, m_day);
    f.girl = m_girl;
    f.inst = a->config->instId();
    f.city = m_cityId;
    f.country = m_countryId;
    f.userId = m->id();
    if (m_isChangeAvatar && !m_avatar.isNull())
        f.avatarJpeg = ProfileForm::avatarJpeg(m_avatar);

    Multipart form(url.toString());
    for (const auto& [name, value] : ProfileForm::formFields(f))
        form.addField(name, value);
    if (!f.avatarJpeg.isEmpty())
        form.addFile(QStringLiteral("avatar"), f.avatarJpeg, QStringLiteral("image/jpeg"), f.userId + QStringLiteral(".jpg"));
    const QNetworkRequest request = form.request();
    QNetworkReply* reply = JSONAPI::network()->post(request, form.body());
    ReplyLimits::apply(reply, ProfileForm::UPLOAD_TIMEOUT_MS, ProfileForm::MAX_REPLY_BYTES);
    const int cityId = m_cityId;
    const QString cityName = m_cityName;
    const int countryId = m_countryId;
    // The reply is handled after the popup has gone; it touches only the own record.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, cityId, cityName, countryId] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            AppContext::setLastError(QStringLiteral("PopUpProfileEdit.upload: ") + JSONAPI::stripQuery(reply->errorString()));
            SharedPopups::system(QStringLiteral("error"));
            return;
        }
        uploaded(reply->readAll(), cityId, cityName, countryId);
    });
    hide();
    return true;
}

void PopUpProfileEdit::uploaded(const QByteArray& body, int cityId, const QString& cityName, int countryId)
{
    AppContext* a = AppContext::get();
    ZTUserMe* m = me();
    if (!a || !m)
        return;
    const QVariantMap record = QJsonDocument::fromJson(body).object().toVariantMap();
    const QString id = record.value(QStringLiteral("uid"), record.value(QStringLiteral("id"))).toString();
    if (id.isEmpty() || id != m->id()) {
        AppContext::setLastError(QStringLiteral("PopUpProfileEdit.upload: the reply is not the own record"));
        SharedPopups::system(QStringLiteral("error"));
        return;
    }
    m->setCityName(cityName);
    m->setCity(cityId);
    m->setCountry(countryId);
    a->call(QStringLiteral("onChangeUserInfo"));
    m->importFromGAE(record);
    UserLoaderGAE::uncacheUser(m->id());
}

PopUpDescr::PopUpDescr(QObject* parent)
    : ZTPopup(parent)
{
    if (ZTUserMe* m = me())
        m_text = m->descr();
}

QString PopUpDescr::oneParagraph(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

QString PopUpDescr::edited(const QString& text)
{
    const QString t = oneParagraph(text);
    if (t != m_text) {
        m_text = t;
        emit textChanged();
    }
    return t;
}

void PopUpDescr::save(const QString& text)
{
    hide();
    m_text = oneParagraph(text).trimmed();
    emit textChanged();
    AppContext* a = AppContext::get();
    ZTUserMe* m = me();
    if (!a || !m || !a->config)
        return;
    m->setDescr(m_text);
    const QString id = m->id();
    JSONAPI::POST(QStringLiteral("save_user_description"), [id](const QVariant&) { UserLoaderGAE::uncacheUser(id); },
                  {{QStringLiteral("sid"), a->config->sessionId()},
                   {QStringLiteral("inst"), a->config->instId()},
                   {QStringLiteral("description"), m_text}});
}

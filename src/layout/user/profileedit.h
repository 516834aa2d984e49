#pragma once

#include "app/layout/popup/ztpopup.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class JSONAPI;

// The rules of the profile form, apart from any popup: what the nick field keeps while typing,
// the date of birth and the age gate, the nick's encoding, the avatar picture, the form body
// and where it may go.
namespace ProfileForm {
constexpr int AVATAR_SIDE = 100;
constexpr int MIN_NICK = 3;
constexpr int ADULT_YEARS = 18;
constexpr int FIRST_YEAR = 1900;
// A picked picture file is read only up to this size, and decoded only within these pixels.
constexpr qint64 MAX_FILE_BYTES = 10 * 1024 * 1024;
constexpr qint64 MAX_PIXELS = 40 * 1000 * 1000;
constexpr int MAX_SIDE = 12000;
constexpr int DECODE_ALLOCATION_MB = 256;
constexpr qint64 UPLOAD_TIMEOUT_MS = 60000;
constexpr qint64 MAX_REPLY_BYTES = 1024 * 1024;

// The nick as it stays after a keystroke: leading blanks go, a run of blanks becomes one.
QString collapseNick(const QString& typed);
// Blanks (space, tab, CR, LF, FF) cut from both ends.
QString trimNick(const QString& nick);
// Characters, not UTF-16 units.
int length(const QString& text);
// The nick as sent: RFC 2396's unreserved and reserved characters and "#" stay, everything
// else becomes the %XX bytes of its UTF-8 form.
QString encodeNick(const QString& nick);

int daysInMonth(int year, int month0);
// Seconds from 1970-01-01 UTC to 00:00 UTC of the date (negative before 1970); the month
// counts from 0. A day past the month's end rolls into the next month.
qint64 dobSeconds(int year, int month0, int day);
// From the 18th birthday (UTC) on; a birthday of 29 February comes on 28 February in a
// year without one.
bool isAdult(const QDate& dob, const QDate& todayUtc);
QDate todayUtc();

// A picture file's bytes as a picture: JPEG or PNG only, within the byte and pixel limits
// checked before decoding; a null image otherwise.
QImage decodePicture(const QByteArray& bytes);
// The 100 × 100 picture that fills the square from the picture's centre.
QImage cropAvatar(const QImage& picture);
QByteArray avatarJpeg(const QImage& avatar); // the encoder's default quality

struct Fields
{
    QString sid;
    QString nick; // trimmed, not yet encoded
    qint64 dob = 0; // seconds
    bool girl = false;
    QString inst;
    int city = 0;
    int country = 0;
    QString userId;
    QByteArray avatarJpeg; // empty: no avatar part
};
// Parts in the order sent, the "avatar" file part last and only with a picture.
QList<QPair<QString, QString>> formFields(const Fields& f);
QByteArray formBody(const Fields& f, const QString& boundary);

// The upload address that "get_upload_profile_url" gave is used only when it is https on the
// cloud API's host or on a host of the setting lists/upload_hosts; plain http only to
// loopback. The form carries the session, so any other address gets nothing.
bool mayUploadTo(const QUrl& url);
} // namespace ProfileForm

// The own profile's editor: nick, sex, date of birth, city and picture, sent together as one
// multipart form to the address the cloud API hands out at each opening.
//
//   auto* p = new PopUpProfileEdit(popuper);   // asks for the upload address
//   popuper->show(p);
//   p->setNick(text); p->setGirl(true); p->chooseDay(12); p->chooseMonth(4); p->chooseYear(1990);
//   p->save();                                  // checks, sends once, closes
//
// The day offered and kept is always a day of the chosen month and year. Nothing of the own
// record changes until the upload's reply is the own directory record; then the city, its
// name and the country are set together, the chat server is told ("onChangeUserInfo"), the
// record is imported and the directory's copy dropped. Any other reply, a failed upload or an
// upload address that may not carry the session shows "error" and changes nothing.
class PopUpProfileEdit : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened from the own info page")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpProfileEdit.qml")
    Q_PROPERTY(QString uploadURL READ uploadURL NOTIFY changed)
    Q_PROPERTY(int currentMounth READ currentMounth NOTIFY changed)
    Q_PROPERTY(bool isChangeAvatar READ isChangeAvatar NOTIFY changed)
    Q_PROPERTY(int cityId READ cityId NOTIFY changed)
    Q_PROPERTY(QString cityName READ cityName NOTIFY changed)
    Q_PROPERTY(int countryId READ countryId NOTIFY changed)
    Q_PROPERTY(QString cityTitle READ cityTitle NOTIFY changed)
    Q_PROPERTY(QString nick READ nick WRITE setNick NOTIFY changed)
    Q_PROPERTY(bool girl READ girl WRITE setGirl NOTIFY changed)
    Q_PROPERTY(QString dateCaption READ dateCaption NOTIFY changed)
    Q_PROPERTY(QString mounthCaption READ mounthCaption NOTIFY changed)
    Q_PROPERTY(QString yearCaption READ yearCaption NOTIFY changed)
    Q_PROPERTY(QImage avatarImg READ avatarImg NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
public:
    explicit PopUpProfileEdit(QObject* parent = nullptr);
    ~PopUpProfileEdit() override;

    QString uploadURL() const { return m_uploadURL; }
    int currentMounth() const { return m_month; }
    bool isChangeAvatar() const { return m_isChangeAvatar; }
    int cityId() const { return m_cityId; }
    QString cityName() const { return m_cityName; }
    int countryId() const { return m_countryId; }
    QString cityTitle() const;
    QString nick() const { return m_nick; }
    // A change the user made: the text is rebuilt as collapseNick says.
    void setNick(const QString& typed);
    bool girl() const { return m_girl; }
    void setGirl(bool girl);
    int day() const { return m_day; }
    int year() const { return m_year; }
    QString dateCaption() const { return QString::number(m_day); }
    QString mounthCaption() const;
    QString yearCaption() const { return QString::number(m_year); }
    QImage avatarImg() const { return m_avatar; }
    QString avatarUrl() const;

    // The twelve month names, January first, in the interface language.
    static QStringList monthNames();
    // The rows of the three lists: days of the chosen month and year, the months, and the
    // years from 1900 to the current UTC year minus one.
    QVariantList dayRows() const;
    static QVariantList monthRows();
    static QVariantList yearRows();

    Q_INVOKABLE void updateUploadURL();
    // The three date buttons and the city button open their lists; the camera button the snapshot.
    Q_INVOKABLE void openDays();
    Q_INVOKABLE void openMonths();
    Q_INVOKABLE void openYears();
    Q_INVOKABLE void openCity();
    Q_INVOKABLE void openCamera();
    // A row chosen (also what the lists call).
    Q_INVOKABLE void chooseDay(int day);
    Q_INVOKABLE void chooseMonth(int month0);
    Q_INVOKABLE void chooseYear(int year);
    void chooseCity(int cityId, const QString& cityName, int countryId);
    // The picture file the dialog chose, and a picture from the camera.
    Q_INVOKABLE void fileChosen(const QUrl& file);
    void setPicture(const QImage& picture);

    // The save button: true when the form went out.
    Q_INVOKABLE bool save();

    // The upload's reply for the own record, whether or not the popup is still there.
    static void uploaded(const QByteArray& body, int cityId, const QString& cityName, int countryId);

signals:
    void changed();

protected:
    void cleanUp() override;

private:
    void clampDay();
    void showList(const QString& title, const QVariantList& rows, int index, std::function<void(const QVariant&)> chosen);

    QString m_uploadURL;
    QPointer<JSONAPI> m_urlRequest;
    int m_day = 1;
    int m_month = 0;
    int m_year = 2000;
    bool m_isChangeAvatar = false;
    int m_cityId = 0;
    QString m_cityName;
    int m_countryId = 0;
    QString m_nick;
    bool m_girl = false;
    QImage m_avatar;
};

// The free-text description of the own profile, kept one paragraph and saved on its own.
class PopUpDescr : public ZTPopup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened from the own info page")
    Q_CLASSINFO("component", "qrc:/ZT/Layout/User/PopUpDescr.qml")
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    static constexpr int WIDTH = 360;
    explicit PopUpDescr(QObject* parent = nullptr);

    QString text() const { return m_text; }
    // Line breaks become spaces: a CR LF pair two of them. Returns the text the area shows.
    static QString oneParagraph(const QString& text);
    // The area finished an update; returns what it is to show.
    Q_INVOKABLE QString edited(const QString& text);
    // The save button with the area's text.
    Q_INVOKABLE void save(const QString& text);

signals:
    void textChanged();

private:
    QString m_text;
};

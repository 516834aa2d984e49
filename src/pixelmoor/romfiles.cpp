/*
 * Takes a console game from a ROM file to a running broadcast, and the game's state and ROM back
 * to files. A chosen file passes parseName and checkRom, then the title popup calls publish, which
 * leaves the bytes and the file name in shared static state before it calls the server. That file
 * name also marks a game that came from disk: localGameUpload needs it set, and it is cleared when
 * the upload is posted or the start fails. The settings popup reaches the emulator and the game
 * through weak pointers, as either may go away while it is open.
 */
#include "pixelmoor/romfiles.h"

#include "app/layout/popup/ztpopuper.h"
#include "core/appcontext.h"
#include "core/appsettings.h"
#include "core/jsonapi.h"
#include "core/ztconfig.h"
#include "layout/display/broadcast.h"
#include "layout/display/previewer.h"
#include "platform/net/replylimits.h"
#include "platform/rtmp/endpoint.h"
#include "core/roomnavigator.h"
#include "core/staticreset.h"
#include "pixelmoor/catalogue.h"
#include "pixelmoor/core/coreplayer.h"
#include "pixelmoor/gamedata.h"
#include "platform/clock/timers.h"
#include "user/ztuserme.h"
#include "utils/str.h"
#include "utils/timeutils.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <memory>

namespace {
// The storage behind LOADED_NES_ROM(). It lives outside the popup because publish fills it after
// the file popup has been hidden.
QByteArray g_loadedRom;
void resetRom() { g_loadedRom.clear(); }

// Creates or truncates the file and reports success only when the count of bytes taken equals
// bytes.size(). A URL that is not local is refused before anything is opened. Empty bytes leave an
// empty file and count as success.
bool writeFile(const QUrl& url, const QByteArray& bytes)
{
    if (!url.isLocalFile())
        return false;
    QFile f(url.toLocalFile());
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

void systemPopup(const QString& text) { AppHooks::get().systemPopup(text, {}, {}, {}, false, {}); }
} // namespace

ZT_STATIC_RESET(resetRom)

namespace RomFiles {

const QStringList& systemKeys()
{
    static const QStringList keys = {QStringLiteral("nes"), QStringLiteral("smc"), QStringLiteral("gen"),
                                     QStringLiteral("bin"), QStringLiteral("gb"),  QStringLiteral("gbc"),
                                     QStringLiteral("gba")};
    return keys;
}

QString systemKey(const QString& raw)
{
    // "GBA" gives "gba" and "zip" gives an empty string, so callers test the result for empty
    // instead of asking the list again.
    const QString key = raw.toLower();
    return systemKeys().contains(key) ? key : QString();
}

RomName parseName(const QString& fileName)
{
    RomName n;
    const QStringList pieces = fileName.split(QLatin1Char('.'));
    // A name without a dot has no key, and the whole name becomes the title. "Super_Game (E).SMC"
    // gives key "smc", region "e" and title "Super Game (E)": the region mark stays in the title,
    // and inner dots survive because only the last piece is dropped.
    n.key = pieces.size() > 1 ? systemKey(pieces.last()) : QString();
    const QString lower = fileName.toLower();
    n.region = QStringLiteral("u");
    // The order of the letters decides when a name carries several marks: "(e)" wins over "(u)"
    // and "(u)" over "(j)", wherever they stand in the name.
    for (const char* r : {"e", "u", "j"}) {
        if (lower.contains(QStringLiteral("(%1)").arg(QLatin1String(r)))) {
            n.region = QLatin1String(r);
            break;
        }
    }
    n.title = (pieces.size() > 1 ? pieces.mid(0, pieces.size() - 1) : pieces).join(QLatin1Char('.'));
    n.title.replace(QLatin1Char('_'), QLatin1Char(' '));
    return n;
}

QString checkRom(const QByteArray& rom, const QString& key)
{
    if (rom.isEmpty())
        return Str::getBase(QStringLiteral("nesgame_rom_empty"));
    if (rom.size() > MAX_ROM_BYTES)
        return Str::getBase(QStringLiteral("nesgame_rom_too_large"));
    // The signature is asked of "nes" alone, and the key is compared as given, so it must arrive
    // lower-cased, as parseName leaves it.
    if (key == QLatin1String("nes") && !rom.startsWith(QByteArrayLiteral("NES\x1a")))
        return Str::getBase(QStringLiteral("nesgame_rom_not_nes"));
    if (systemKey(key).isEmpty())
        return Str::getBase(QStringLiteral("nesgame_not_playable"));
    return {};
}

QString saveName(const QString& title, const QString& extension)
{
    QString name;
    // Unwanted characters are dropped, not replaced, so "A/B" becomes "AB". Leading dots go after
    // the trim. From the title "../" nothing remains, and with the extension "save" the result is
    // "game.save".
    for (const QChar c : title)
        if (!c.isNull() && c.category() != QChar::Other_Control && c != QLatin1Char('/') && c != QLatin1Char('\\'))
            name += c;
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("game");
    return name + QLatin1Char('.') + extension;
}

void publish(const QByteArray& rom, const QString& key, const QString& region, const QString& title,
             const QString& fileName, QObject* context, std::function<void(bool)> done)
{
    // Without an own user, done(false) runs before this function returns, and the shared ROM and
    // file name keep what they held.
    AppContext* a = AppContext::get();
    if (!a || !a->me) {
        done(false);
        return;
    }
    PopUpNesLoadRom::LOADED_NES_ROM() = rom;
    GameData::lastFileURL() = fileName;
    // The answer, the failure and the timer all lead to end(), and the first to arrive wins. The
    // flag sits behind a shared pointer because each of the three callbacks holds its own copy of
    // end and all must see the same flag.
    auto finished = std::make_shared<bool>(false);
    auto end = [finished, done, rom](bool answered) {
        if (*finished)
            return;
        *finished = true;
        if (!answered) {
            // Only what this start left there: a later start's ROM stays.
            if (PopUpNesLoadRom::LOADED_NES_ROM() == rom)
                PopUpNesLoadRom::LOADED_NES_ROM().clear();
            GameData::lastFileURL().clear();
        }
        done(answered);
    };
    // An answer or failure that arrives after the context object is gone is dropped, so done is
    // not called from it on behalf of a closed popup.
    QPointer<QObject> guard(context);
    // User id, system key and region joined by colons: user 42 with a NES game of region "u" gives
    // "42:nes:u".
    const QString stream = a->me->id() + QLatin1Char(':') + key + QLatin1Char(':') + region;
    a->call(
        QStringLiteral("publishNesGame"),
        [end, guard](const QVariant&) {
        if (guard)
            end(true);
        },
        {QStringLiteral("nesgame"), stream, double(TimeUtils::serverTime()), 0, title, QLocale::system().name().left(2), rom},
        [end, guard](const QVariant&) {
        if (guard)
            end(false);
    });
    Timers::after(
        START_TIMEOUT_MS, [end] { end(false); }, context);
}

} // namespace RomFiles

// ---- file popup

PopUpNesLoadRom::PopUpNesLoadRom(QObject* parent)
    : ZTPopup(parent)
{
    setTitle(Str::getBase(QStringLiteral("nesgame_load_title")));
}

QByteArray& PopUpNesLoadRom::LOADED_NES_ROM() { return g_loadedRom; }

QString PopUpNesLoadRom::romPage() const { return AppSettings::get().romPage; }

void PopUpNesLoadRom::openRomPage()
{
    // Only web pages are handed to the desktop. A valid URL with another scheme, such as file:, is
    // ignored without a message.
    const QUrl url(romPage());
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        QDesktopServices::openUrl(url);
}

void PopUpNesLoadRom::fileChosen(const QUrl& file)
{
    // A URL that is not local leaves the path empty, then the name, then the key, so it ends at
    // the "not playable" text before a file is opened.
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    const QString name = QFileInfo(path).fileName();
    const RomFiles::RomName parsed = RomFiles::parseName(name);
    if (parsed.key.isEmpty()) {
        setErrorText(Str::getBase(QStringLiteral("nesgame_not_playable")));
        return;
    }
    QFile f(path);
    // The size is tested before readAll(), so a file over the limit is not pulled into memory. The
    // same test then picks between the two error texts.
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly) || f.size() > RomFiles::MAX_ROM_BYTES) {
        setErrorText(Str::getBase(f.size() > RomFiles::MAX_ROM_BYTES ? QStringLiteral("nesgame_rom_too_large")
                                                                     : QStringLiteral("nesgame_rom_unreadable")));
        return;
    }
    const QByteArray rom = f.readAll();
    if (const QString why = RomFiles::checkRom(rom, parsed.key); !why.isEmpty()) {
        setErrorText(why);
        return;
    }
    // The holder is taken before hide(), because the title popup is created as its child and shown
    // through it afterwards.
    ZTPopuper* p = holder();
    hide();
    if (!p)
        return;
    auto* start = new PopUpStartNesGame(p);
    start->setGameTitle(parsed.title);
    start->setGameType(parsed.key);
    start->setGameRegion(parsed.region);
    start->rom = rom;
    start->fileName = name;
    p->show(start);
}

// ---- title popup

PopUpStartNesGame::PopUpStartNesGame(QObject* parent)
    : ZTPopup(parent)
{
    setTitle(Str::getBase(QStringLiteral("nesgame_start_title")));
}

void PopUpStartNesGame::start(const QString& title)
{
    // The state leaves "normal" once an upload begins, so a second press cannot publish twice. A
    // blank title returns before the state changes, and the user can correct it and press again.
    if (viewState() != QLatin1String("normal"))
        return;
    const QString t = title.trimmed();
    if (t.isEmpty()) {
        systemPopup(Str::getBase(QStringLiteral("you_forgot_game_name")));
        return;
    }
    setViewState(QStringLiteral("upload"));
    setHard(true);
    setHideCloseBut(true);
    // The callback can run at once, when there is no own user, or much later, so it holds a weak
    // pointer and does nothing once the popup is gone.
    QPointer<PopUpStartNesGame> self(this);
    RomFiles::publish(rom, gameType(), gameRegion(), t, fileName, this, [self](bool answered) {
        if (!self)
            return;
        self->hide();
        if (!answered) {
            systemPopup(Str::getBase(QStringLiteral("nesgame_start_failed")));
            return;
        }
        TVGameModel::lastGameId().clear();
        RoomNavigator::showMyRoom();
    });
}

// ---- settings popup

PopUpNesGameSetting::PopUpNesGameSetting(CorePlayerBase* emulator, GameData* game, QObject* parent)
    : ZTPopup(parent)
    , m_emulator(emulator)
    , m_game(game)
{
    setTitle(QStringLiteral("Настройки"));
}

QString PopUpNesGameSetting::stateFileName() const
{
    return RomFiles::saveName(m_game ? m_game->title : QString(), QStringLiteral("save"));
}

QString PopUpNesGameSetting::romFileName() const
{
    return RomFiles::saveName(m_game ? m_game->title : QString(), m_game ? m_game->module : QStringLiteral("rom"));
}

bool PopUpNesGameSetting::saveState(const QUrl& file)
{
    // The popup closes whether or not the save works; the result tells the view. An emulator that
    // has gone away gives false.
    hide();
    return m_emulator && writeFile(file, m_emulator->save());
}

bool PopUpNesGameSetting::saveRom(const QUrl& file)
{
    hide();
    return m_game && writeFile(file, m_game->data);
}

bool PopUpNesGameSetting::loadState(const QUrl& file)
{
    // Unlike the two saves, this hides the popup only after the state went to the emulator, so a
    // refused file leaves it open for another try.
    if (!isAllowLoad() || !m_emulator || !file.isLocalFile())
        return false;
    QFile f(file.toLocalFile());
    if (!f.open(QIODevice::ReadOnly) || f.size() > RomFiles::MAX_ROM_BYTES)
        return false;
    // A state starting with 0x78 0x9C passes the header test: the low four bits of 0x78 are 8, the
    // deflate method, and 0x789C is 30876 = 31 * 996. An empty file skips the test and is handed
    // to load() as it is.
    const QByteArray state = f.readAll();
    // A zlib stream starts with a header whose two bytes are a multiple of 31; anything else
    // is not a state and the game goes on.
    if (!state.isEmpty()
        && (state.size() < 2 || (quint8(state[0]) & 0x0f) != 8 || ((quint8(state[0]) << 8) | quint8(state[1])) % 31 != 0))
        return false;
    m_emulator->load(state);
    hide();
    return true;
}

namespace RomFiles {

namespace {
bool mayUploadTo(const QUrl& url)
{
    // The host must be the cloud API's or a listed one, compared without regard to case, and the
    // scheme must be https. Plain http is accepted only for a loopback host. A URL that carries a
    // user name or password is refused whatever its host.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString host = url.host().toLower();
    const QString scheme = url.scheme().toLower();
    const bool known = host == QUrl(AppSettings::get().cloudApiBase).host().toLower()
                       || AppSettings::get().uploadHosts.contains(host, Qt::CaseInsensitive);
    return known
           && (scheme == QLatin1String("https")
               || (scheme == QLatin1String("http") && rtmp::Endpoint::isLoopbackHost(host)));
}
} // namespace

std::function<void()> localGameUpload(Broadcast* b)
{
    AppContext* a = AppContext::get();
    // The empty function returned here must be tested by the caller, since calling an empty
    // std::function throws.
    if (!b || !a || !a->config || GameData::lastFileURL().isEmpty())
        return {};
    // The reply may come after this function has returned, so the address is shared by the reply
    // handler and the returned closure. If the closure runs first, it finds the address empty and
    // does nothing, and the file name stays remembered.
    auto address = std::make_shared<QString>();
    JSONAPI::GET(
        QStringLiteral("get_upload_game_url"),
        [address](const QVariant& reply) { *address = reply.toString().trimmed(); },
        {{QStringLiteral("sid"), a->config->sessionId()}}, false);
    // Copied now, so the closure does not depend on the broadcast still existing when it runs.
    const QString title = b->title();
    return [address, title] {
        AppContext* a = AppContext::get();
        GameData* game = GameData::lastGame();
        const QString file = GameData::lastFileURL();
        if (!a || !a->config || address->isEmpty() || file.isEmpty() || !game)
            return;
        const QUrl url(*address);
        if (!mayUploadTo(url)) {
            AppContext::setLastError(QStringLiteral("game upload: no upload to ") + url.host());
            return;
        }
        // The id is the MD5 of the file name alone, not of the ROM, so the same name gives the
        // same id on each upload. It also names the preview image.
        const QString gameId = QString::fromLatin1(QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Md5).toHex());
        const QJsonObject data{{QStringLiteral("system"), game->module},
                               {QStringLiteral("title"), title},
                               {QStringLiteral("region"), game->region}};
        Multipart form(url.toString());
        form.addField(QStringLiteral("sid"), a->config->sessionId());
        form.addField(QStringLiteral("gameId"), gameId);
        form.addField(QStringLiteral("inst"), a->config->instId());
        form.addField(QStringLiteral("data"), QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
        form.addFile(QStringLiteral("preview"), Previewer::encodeJpeg(Previewer::bdPreview(), 80),
                     QStringLiteral("image/jpeg"), gameId + QStringLiteral(".jpg"));
        form.addFile(QStringLiteral("rom"), game->data, QStringLiteral("application/octet-stream"), file);
        const QNetworkRequest request = form.request();
        QNetworkReply* reply = JSONAPI::network()->post(request, form.body());
        ReplyLimits::apply(reply, UPLOAD_TIMEOUT_MS, 64 * 1024);
        // Nothing here looks at the answer, so the reply only has to delete itself. The file name
        // is forgotten once the request is posted, not when it finishes, so a second run of the
        // closure finds nothing to send.
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        GameData::lastFileURL().clear();
    };
}

} // namespace RomFiles

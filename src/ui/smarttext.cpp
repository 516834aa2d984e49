/*
 * Builds a block of chat text from a list of elements (text runs, links and pictures), wraps it to
 * a width and finds where its links and pictures lie. The add functions append elements, some
 * after parsing templates or chat markup; the first layout closes the list, and later additions
 * are ignored. From then on elements are only rewritten in place, when a nick arrives or a user's
 * presence changes, and touch() marks the block for another render. render() keeps just the
 * height, while layoutInto() fills a layout for drawing and hit testing. Clicks reach the
 * application through the replaceable functions in services().
 */
#include "ui/smarttext.h"

#include "assets/assets.h"
#include "core/appcontext.h"
#include "core/serverstate.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "ui/linkmodel.h"
#include "ui/packedpictures.h"
#include "ui/uicontext.h"
#include "user/poolusers.h"
#include "user/ztuser.h"
#include "user/ztuserme.h"
#include "utils/screendensity.h"
#include "utils/smallutils.h"
#include "utils/str.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextLine>
#include <QTextOption>
#include <cmath>

namespace {

// A picture stands in the text as one zero-width space whose letter spacing is the picture's
// width: the line breaker then gives it its room, and a line may break after it.
constexpr QChar kPictureChar(0x200B);
// Pictures sit on the baseline, shifted this far down.
constexpr qreal kPictureDrop = 3;
// Every line is this much taller than its text (the gap is below it).
constexpr qreal kLineGap = 4;

// Shown for a user whose nick is not known yet; nickArrived() puts the real one in its place.
const QString kNickPlaceholder = QStringLiteral("\u2026");

// The format of a picture's placeholder character. Formats are shared by font size and picture
// width: the size fills the upper 32 bits of the key and the width the lower ones, so 18 px
// pictures at sizes 13 and 14 have separate entries.
QTextCharFormat pictureFormat(int width)
{
    static QHash<quint64, QTextCharFormat> cache;
    const int size = SmartText::getFontSize();
    const quint64 key = (quint64(size) << 32) | quint32(width);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QTextCharFormat f = SmartText::baseFormat()->charFormat();
        QFont font = f.font();
        // Shaped, so that the letter spacing gives the placeholder its width.
        font.setStyleStrategy(QFont::PreferDefault);
        font.setLetterSpacing(QFont::AbsoluteSpacing, width);
        f.setFont(font, QTextCharFormat::FontPropertiesAll);
        it = cache.insert(key, f);
    }
    return *it;
}

// Pets are recognised by having both a "title" and a "type" property, not by class. Users and
// links are ruled out first, so similar properties of theirs cannot make them pass for pets.
bool isPet(const QObject* o)
{
    if (!o || qobject_cast<const ZTUser*>(o) || qobject_cast<const LinkModel*>(o))
        return false;
    const QMetaObject* mo = o->metaObject();
    return mo->indexOfProperty("title") >= 0 && mo->indexOfProperty("type") >= 0;
}

QObject* objectOf(const QVariant& v)
{
    if (v.metaType().flags() & QMetaType::PointerToQObject)
        return v.value<QObject*>();
    return nullptr;
}

// A number as a template shows it: whole numbers without a fraction.
bool numberText(const QVariant& v, QString* out)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        *out = QString::number(v.toLongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // NaN and infinity are refused, and addSmartText() then prints the placeholder's name
        // instead.
        if (!std::isfinite(d))
            return false;
        *out = d == std::floor(d) && std::fabs(d) < 9e15 ? QString::number(qint64(d)) : QString::number(d);
        return true;
    }
    default:
        return false;
    }
}

ZTUser* ownUser()
{
    AppContext* app = AppContext::get();
    return app ? app->me : nullptr;
}

// The first match wins: a moderator who is also the queen gets the moderator's icon, and the
// user's own icon is the last resort. The empty id is ruled out for queen and king because it
// would equal an unset queen or king id.
QString nickIcon(const ZTUser* user)
{
    const QString id = user->id();
    const ServerState* state = ServerState::instance();
    if (user->isAnonim())
        return QStringLiteral("question_white");
    if (state->isModerator(id))
        return state->isSherif(id) ? QStringLiteral("chat_moder_sherif") : QStringLiteral("chat_moder_perm");
    if (!id.isEmpty() && id == state->queenId())
        return QStringLiteral("crown_18x16");
    if (!id.isEmpty() && id == state->kingId())
        return QStringLiteral("king_18x16");
    return user->icon();
}

const SmartTextFormat* nickFormat(const ZTUser* user)
{
    if (user->admin())
        return SmartText::adminFormat();
    const ZTUser* me = ownUser();
    // Compared by id as well as by address, since another object may stand for the same user. Two
    // empty ids do not count as a match.
    if (user == me || (me && !me->id().isEmpty() && user->id() == me->id()))
        return SmartText::meFormat();
    return user->online() ? SmartText::onlineUserFormat() : SmartText::offlineUserFormat();
}

// An anonymous user counts as known: the nick shown is a fixed word, so there is nothing to load.
bool nickKnown(const ZTUser* user) { return user->isAnonim() || user->nick() != ZTUser::UNKNOWN_NICK; }

QString nickName(const ZTUser* user)
{
    if (user->isAnonim())
        return Str::getBase(QStringLiteral("somebody"));
    // A nick sits beside other users' text: no control of its own may reorder that text.
    return nickKnown(user) ? TextFilter::dropControls(user->nick()) : kNickPlaceholder;
}

SmartText::Services defaultServices() { return {}; }

} // namespace

// --- formats ---------------------------------------------------------------------------------

SmartTextFormat::SmartTextFormat(QColor color, bool italic, QString family, int size)
    : m_color(color)
    , m_italic(italic)
    , m_family(std::move(family))
    , m_size(size)
{}

QFont SmartTextFormat::font() const
{
    QFont f(m_family.isEmpty() ? SmartText::fontFamily() : m_family);
    f.setPixelSize(m_size > 0 ? m_size : SmartText::getFontSize());
    f.setItalic(m_italic);
    f.setWeight(QFont::Normal);
    // Kerning and ligatures are cosmetic in the scripts chat is written in (scripts that need
    // shaping still get it), and chat lines are laid out by the thousand. The icon font keeps
    // its shaping: its glyphs sit at private-use code points.
    if (m_family.isEmpty())
        f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// The format is built on first use and again whenever the global font size differs from the one it
// was built for. The colour is part of it, so it serves for drawing as well as measuring.
QTextCharFormat SmartTextFormat::charFormat() const
{
    const int size = SmartText::getFontSize();
    if (m_charFontSize != size) {
        m_char = QTextCharFormat();
        m_char.setFont(font(), QTextCharFormat::FontPropertiesAll);
        m_char.setForeground(m_color);
        m_charFontSize = size;
    }
    return m_char;
}

// One format for each pair of colour and size, kept for the life of the program, so elements may
// hold the plain pointer. The alpha bits are masked off: colours that differ only in alpha share
// an entry. A size of 0 means the global font size.
const SmartTextFormat* SmartTextFormat::icon(QRgb colour, int size)
{
    static QHash<quint64, SmartTextFormat*> formats;
    const quint64 key = (quint64(quint32(size)) << 32) | (colour & 0xFFFFFF);
    auto it = formats.find(key);
    if (it == formats.end())
        it = formats.insert(key, new SmartTextFormat(QColor(colour & 0xFFFFFF), false, SmartText::fontelloFamily(), size));
    return *it;
}

// Each function returns the address of its single static object, made on the first call. Formats
// can therefore be told apart by pointer, which nickArrived() and refreshPresence() rely on; a
// copy of a format would not be recognised there.
#define ZT_SMART_FORMAT(name, ...)                                     \
    const SmartTextFormat* SmartText::name()                           \
    {                                                                  \
        static const SmartTextFormat f = SmartTextFormat(__VA_ARGS__); \
        return &f;                                                     \
    }
ZT_SMART_FORMAT(baseFormat, QColor(Qt::black))
ZT_SMART_FORMAT(linkFormat, QColor(0x428BCA))
ZT_SMART_FORMAT(onlineUserFormat, QColor(0x3A7200))
ZT_SMART_FORMAT(offlineUserFormat, QColor(0xB33F00))
ZT_SMART_FORMAT(pinkFormat, QColor(0xB52F7B))
ZT_SMART_FORMAT(petFormat, QColor(0x01709E))
ZT_SMART_FORMAT(adminFormat, QColor(0x00449F))
ZT_SMART_FORMAT(meFormat, QColor(0x770077))
ZT_SMART_FORMAT(mentionFormat, QColor(0x4A5D8C), true)
ZT_SMART_FORMAT(privateFormat, QColor(0x770077))
ZT_SMART_FORMAT(systemFormat, QColor(0x7E4136))
ZT_SMART_FORMAT(systemFormatItalic, QColor(0x7E4136), true)
ZT_SMART_FORMAT(effectFormat, QColor(0x456000))
ZT_SMART_FORMAT(queenFormat, QColor(0xEC1318))
ZT_SMART_FORMAT(victorinaFormat, QColor(0x456000))
ZT_SMART_FORMAT(shoutFormat, QColor(0x00449F))
ZT_SMART_FORMAT(greenFormat, QColor(0x336600))
ZT_SMART_FORMAT(redFormat, QColor(0xCC0000))
#undef ZT_SMART_FORMAT

int SmartText::getFontSize()
{
    // The limits themselves fall to the smaller size: 250 dpi gives 14 and 120 dpi gives 13.
    const double dpi = ScreenDensity::screenDpi();
    return dpi > 250 ? 15 : dpi > 120 ? 14 : 13;
}

QString SmartText::fontFamily() { return QString::fromLatin1(Assets::textFontFamily); }
QString SmartText::fontelloFamily() { return QString::fromLatin1(Assets::iconFontFamily); }

// --- pictures and elements -------------------------------------------------------------------

SmartPicture SmartPicture::packed(const QString& name)
{
    const PackedPictures::Info info = PackedPictures::info(name);
    return info.isValid() ? SmartPicture{name, info.size} : SmartPicture{};
}

SmartPicture SmartPicture::icon(const QString& name)
{
    // One source text per icon, shared by every line that shows it.
    static QHash<QString, SmartPicture> icons;
    auto it = icons.find(name);
    if (it == icons.end()) {
        const QString source = QStringLiteral("icon:") + name;
        const QSize size = PictureItem::naturalSize(source);
        // An icon without a valid size is remembered too, as an invalid picture, so it is not
        // looked up again for each line.
        it = icons.insert(name, size.isValid() ? SmartPicture{source, size} : SmartPicture{});
    }
    return *it;
}

SmartPicture SmartPicture::address(const QString& url, QSize size) { return {url, size}; }

// Each action checks what it needs first, so a click on an element whose target is null, or whose
// callback or service is not set, does nothing.
void SmartElement::click() const
{
    switch (action) {
    case Callback:
        if (onClick && *onClick)
            (*onClick)();
        break;
    case UserActions:
        if (target)
            UiContext::showUserActions(target);
        break;
    case PetMenu:
        if (target && SmartText::services().showPet)
            SmartText::services().showPet(target);
        break;
    case NoAction:
        break;
    }
}

// Picture links are listed in links too, so they are found here as well. The result is an index
// into the block's elements, or -1 when the point is on no link. Only a layout made for drawing
// has these regions.
int SmartTextLayout::elementAt(const QPointF& p) const
{
    for (const Region& r : links) {
        if (r.rect.contains(p))
            return r.element;
    }
    return -1;
}

const SmartTextLayout::Region* SmartTextLayout::pictureRegion(int element) const
{
    for (const Region& r : pictures) {
        if (r.element == element)
            return &r;
    }
    return nullptr;
}

// --- the block ---------------------------------------------------------------------------------

SmartText::Services& SmartText::services()
{
    static Services s = defaultServices();
    return s;
}

// Puts back a default set, dropping the functions installed so far. Callers test each function
// before using it, so an empty one is allowed.
void SmartText::resetServices() { services() = defaultServices(); }

ZT_STATIC_RESET(SmartText::resetServices)

SmartText::SmartText(int type, QObject* parent)
    : QObject(parent)
    , m_type(type)
{}

SmartText::~SmartText() = default;

const SmartTextFormat* SmartText::defaultFormat() const { return m_type == SYSTEM ? systemFormat() : baseFormat(); }

// The list is open until layoutInto() first runs. After that the add functions return without a
// word, so a block has to be filled completely before it is measured or drawn.
bool SmartText::accepts() const { return !m_fixed; }

// Whether one more markup picture stays within the limits on count and total area. The area may
// reach its limit exactly, but the count must still be below its own before the picture is added.
bool SmartText::pictureFits(QSize size) const
{
    return !markupFull() && m_markupPictures < MAX_PICTURES
           && m_markupArea + qint64(size.width()) * size.height() <= MAX_PICTURE_AREA;
}

// Once m_markupCapped is set it stays set for the block, so after one picture that did not fit,
// smaller ones that follow stay text too.
bool SmartText::markupFull() const { return m_markupCapped || m_markupItems >= MAX_MARKUP; }

void SmartText::setNeedReRender(bool on)
{
    if (m_needReRender == on)
        return;
    m_needReRender = on;
    emit needReRenderChanged();
}

// The revision and the flag change before contentChanged goes out, so a listener that calls
// render() at once gets a new layout and not the old height.
void SmartText::touch()
{
    ++m_revision;
    setNeedReRender(true);
    emit contentChanged();
}

void SmartText::addElement(const SmartElement& element)
{
    if (accepts())
        m_elements.append(element);
}

void SmartText::addText(const QString& text, const SmartTextFormat* format)
{
    if (text.isEmpty() || !accepts())
        return;
    SmartElement e;
    e.format = format ? format : defaultFormat();
    e.text = text;
    m_elements.append(std::move(e));
}

void SmartText::addGraphic(const SmartPicture& picture)
{
    if (!picture.isValid() || !accepts())
        return;
    SmartElement e;
    e.kind = SmartElement::Picture;
    e.format = baseFormat();
    e.text = picture.source;
    e.setSize(picture.size);
    m_elements.append(std::move(e));
}

// The counted way in for pictures that come from chat markup. Pictures added through addGraphic()
// directly use up none of the limits. The caller checks pictureFits() beforehand; here the picture
// is only added to the totals.
void SmartText::addMarkupPicture(const SmartPicture& picture)
{
    if (!picture.isValid() || !accepts())
        return;
    ++m_markupPictures;
    ++m_markupItems;
    m_markupArea += picture.size.width() * picture.size.height();
    addGraphic(picture);
}

void SmartText::addGraphicLink(const SmartPicture& picture, std::function<void()> onClick)
{
    if (!picture.isValid() || !accepts())
        return;
    SmartElement e;
    e.kind = SmartElement::PictureLink;
    e.action = SmartElement::Callback;
    e.format = baseFormat();
    e.text = picture.source;
    e.setSize(picture.size);
    // The callback is held by shared pointer, so copies of the element share one function object.
    e.onClick = std::make_shared<const std::function<void()>>(std::move(onClick));
    m_elements.append(std::move(e));
}

// Returns the index of the new element for setUserData(), or -1 when nothing was added.
// setUserData() ignores -1, so the result can be passed on unchecked.
int SmartText::addLink(const QString& text, std::function<void()> onClick, const SmartTextFormat* format)
{
    if (text.isEmpty() || !accepts())
        return -1;
    SmartElement e;
    e.kind = SmartElement::Link;
    e.action = SmartElement::Callback;
    e.format = format ? format : linkFormat();
    e.text = text;
    e.onClick = std::make_shared<const std::function<void()>>(std::move(onClick));
    m_elements.append(std::move(e));
    return int(m_elements.size()) - 1;
}

void SmartText::setUserData(int element, const QString& data)
{
    if (element >= 0 && element < m_elements.size())
        m_elements[element].userData = data;
}

void SmartText::addFontelloIcon(const QString& glyph, QRgb colour, int size)
{
    addText(glyph, SmartTextFormat::icon(colour, size));
}

// Appends the icon, when there is one, and the nick as two elements with the same target and user
// data, so a click on either opens the same actions. A Pro user also gets a space and a glyph in
// the nick's colour; those are plain text and not clickable.
void SmartText::addNick(ZTUser* user)
{
    if (!user || !accepts())
        return;
    const SmartPicture picture = SmartPicture::icon(nickIcon(user));
    if (picture.isValid()) {
        SmartElement p;
        p.kind = SmartElement::PictureLink;
        p.action = SmartElement::UserActions;
        p.format = baseFormat();
        p.text = picture.source;
        p.setSize(picture.size);
        p.target = user;
        p.userData = user->id();
        m_elements.append(std::move(p));
    }
    const SmartTextFormat* format = nickFormat(user);
    SmartElement n;
    n.kind = SmartElement::Link;
    n.action = SmartElement::UserActions;
    n.format = format;
    n.text = nickName(user);
    n.target = user;
    n.userData = user->id();
    m_elements.append(std::move(n));
    if (user->isPro()) {
        addText(QStringLiteral(" "), format);
        addFontelloIcon(ICON_PRO, format->color().rgb());
    }
    if (!nickKnown(user) && !user->id().isEmpty()) {
        // The nick comes from the directory, never from what a line says it is.
        QPointer<ZTUser> who(user);
        // The user may be gone when the answer comes, so it is held through a QPointer and checked
        // again.
        UiContext::loadUser(user->id(), this, [this, who](QObject*) {
            if (who)
                nickArrived(who);
        });
    }
}

// A lighter form of addNick(): an "@" and the nick, with no icon and no Pro glyph. The mention
// format is also what marks the element as a mention when the nick arrives later.
void SmartText::addMention(ZTUser* user)
{
    if (!user || !accepts())
        return;
    SmartElement n;
    n.kind = SmartElement::Link;
    n.action = SmartElement::UserActions;
    n.format = mentionFormat();
    n.text = QStringLiteral("@") + nickName(user);
    n.target = user;
    n.userData = user->id();
    m_elements.append(std::move(n));
    if (!nickKnown(user) && !user->id().isEmpty()) {
        QPointer<ZTUser> who(user);
        UiContext::loadUser(user->id(), this, [this, who](QObject*) {
            if (who)
                nickArrived(who);
        });
    }
}

// Rewrites the elements of this user once the nick is known. Nothing is appended, so it works on a
// block that is already laid out; touch() then asks for a new layout, because the real nick is
// rarely as wide as the placeholder.
void SmartText::nickArrived(ZTUser* user)
{
    if (!nickKnown(user))
        return;
    bool changed = false;
    for (SmartElement& e : m_elements) {
        if (e.target != user || e.action != SmartElement::UserActions)
            continue;
        // Both kinds are links to the same user, so the format decides: a mention keeps its "@"
        // and its format, while a nick takes a new format from the loaded record.
        if (e.kind == SmartElement::Link && e.format == mentionFormat()) {
            e.text = QStringLiteral("@") + nickName(user);
            changed = true;
        } else if (e.kind == SmartElement::Link) {
            e.text = nickName(user);
            e.format = nickFormat(user);
            changed = true;
        } else if (e.kind == SmartElement::PictureLink) {
            // The icon depends on the record as well, so it is chosen again. If the new one is not
            // valid, the old picture stays.
            const SmartPicture picture = SmartPicture::icon(nickIcon(user));
            if (picture.isValid()) {
                e.text = picture.source;
                e.setSize(picture.size);
                changed = true;
            }
        }
    }
    if (changed)
        touch();
}

void SmartText::addPet(QObject* pet)
{
    if (!pet || !accepts())
        return;
    const bool isCat = pet->property("type").toString() == QLatin1String("cat_1");
    // The icon is added before the title is checked, so a pet without a title still shows its
    // icon, but has no link.
    addGraphic(SmartPicture::icon(isCat ? QStringLiteral("cat_chat_icon") : QStringLiteral("pet_chat_icon")));
    SmartElement n;
    n.kind = SmartElement::Link;
    n.action = SmartElement::PetMenu;
    n.format = petFormat();
    n.text = pet->property("title").toString();
    n.target = pet;
    if (!n.text.isEmpty())
        m_elements.append(std::move(n));
}

// A pink glyph and a link of a no-break space and a text (the gift and watch links).
void SmartText::addPinkLink(const QString& glyph, const QString& text, std::function<void()> onClick)
{
    addFontelloIcon(glyph, PINK);
    // The no-break space keeps word wrapping from parting the glyph and the text. Only this part
    // is the link; the glyph before it is plain text.
    addLink(QStringLiteral("\u00a0") + text, std::move(onClick), pinkFormat());
}

void SmartText::addGiftLink(ZTUser* user)
{
    QPointer<ZTUser> who(user);
    // The service is looked up at the click, not now, so one installed after the line was built is
    // still used. The click does nothing once the user object is gone.
    addPinkLink(ICON_GIFT, Str::getBase(QStringLiteral("to_present_a_gift")), [who] {
        if (who && services().openGift)
            services().openGift(who);
    });
}

void SmartText::addWatchShowLink(QObject* show)
{
    QPointer<QObject> what(show);
    addPinkLink(ICON_WATCH, Str::getBase(QStringLiteral("watch")), [what] {
        if (what && services().openShow)
            services().openShow(what);
    });
}

void SmartText::addWatchLink(QObject* broadcast, const QString& uid)
{
    QPointer<QObject> given(broadcast);
    // Remembered apart from the pointer, since a null pointer at the click has two meanings. A
    // broadcast that was given and is now gone has ended; one that was never given is looked up by
    // uid at that moment.
    const bool hadBroadcast = broadcast != nullptr;
    addPinkLink(ICON_WATCH, Str::getBase(QStringLiteral("watch")), [given, hadBroadcast, uid] {
        QObject* b = given.data();
        if (!hadBroadcast && services().publicBroadcastOf)
            b = services().publicBroadcastOf(uid);
        if (!b) {
            SharedPopups::system(QStringLiteral("this_broadcast_ended"));
            return;
        }
        if (services().openWatch)
            services().openWatch(b);
    });
}

// A template is cut at every "%"; each piece is looked up among the values: a user shows as
// a nick, a pet as a pet link, a LinkModel as a link, a text and a number as themselves.
// Anything else, the words between the placeholders included, is literal text.
void SmartText::addSmartText(const QString& text, const QVariantMap& values, const SmartTextFormat* format)
{
    if (!accepts())
        return;
    const SmartTextFormat* f = format ? format : defaultFormat();
    // "Hello, %who%!" is cut into "Hello, ", "who" and "!". If "who" holds a user, the middle
    // piece becomes a nick; if it is absent or null, the word "who" itself is printed. Empty
    // pieces, as before a leading placeholder, are dropped by addText().
    for (const QString& piece : text.split(QLatin1Char('%'))) {
        const auto it = values.constFind(piece);
        if (it == values.constEnd() || !it->isValid() || it->isNull()) {
            addText(piece, f);
            continue;
        }
        const QVariant& v = *it;
        if (QObject* o = objectOf(v)) {
            if (auto* u = qobject_cast<ZTUser*>(o)) {
                addNick(u);
            } else if (auto* link = qobject_cast<LinkModel*>(o)) {
                const SmartTextFormat* lf = link->format() ? link->format() : linkFormat();
                const std::function<void()> onClick = link->onClick();
                if (!link->icon().isEmpty()) {
                    // The glyph takes the link's colour but is not clickable; the space that parts
                    // it from the text belongs to the link.
                    addFontelloIcon(link->icon(), lf->color().rgb());
                    addLink(QStringLiteral(" ") + link->text(), onClick, lf);
                } else {
                    addLink(link->text(), onClick, lf);
                }
            } else if (isPet(o)) {
                addPet(o);
            } else {
                addText(piece, f);
            }
            continue;
        }
        QString number;
        if (v.typeId() == QMetaType::QString)
            addText(v.toString(), f);
        else if (numberText(v, &number))
            addText(number, f);
        else
            addText(piece, f);
    }
}

// Placeholders take the items in order, whatever number follows their name: "%nick1% and %nick2%"
// uses items 0 and 1. A placeholder uses up its item even when that is of the wrong type and
// nothing is drawn, so the later ones still match. With no items left, a placeholder leaves no
// text.
void SmartText::addNicksAt(const QList<QObject*>& items, const QString& text, const SmartTextFormat* format)
{
    if (!accepts())
        return;
    const SmartTextFormat* f = format ? format : defaultFormat();
    int next = 0;
    for (const QString& piece : text.split(QLatin1Char('%'))) {
        if (piece.startsWith(QLatin1String("nick")) || piece == QLatin1String("from")) {
            if (next < items.size())
                addNick(qobject_cast<ZTUser*>(items.at(next++)));
        } else if (piece.startsWith(QLatin1String("pet"))) {
            if (next < items.size()) {
                QObject* item = items.at(next++);
                if (isPet(item))
                    addPet(item);
            }
        } else {
            addText(piece, f);
        }
    }
}

// The chat markup. The text is cut at every "*"; a segment that is exactly a smile code, a
// watch link ("c" and 32 characters), a nick token or holds a sticker code between bars is
// drawn as such and the asterisks around it go; any other asterisk is given back as text.
void SmartText::createBaseText(const QString& text, const SmartTextFormat* format)
{
    if (!accepts())
        return;
    const SmartTextFormat* f = format ? format : defaultFormat();
    // Plain segments gather in pending, and separator holds the asterisk owed before the next one.
    // "a*b" gives "a", then "a*b", added as one run. In "hi *X* you", with X a smile code, "hi "
    // is flushed, the picture is added and the separator is cleared, so " you" follows without an
    // asterisk.
    QString pending;
    QString separator;
    auto flush = [&] {
        if (!pending.isEmpty()) {
            addText(pending, f);
            pending.clear();
        }
    };
    static const QRegularExpression nickTail(QStringLiteral(", [0-9]{1,2}[a-z0-9]{32}"));
    const Services& s = services();
    for (const QString& g : text.split(QLatin1Char('*'))) {
        const QString smile = s.smilePicture && !g.isEmpty() ? s.smilePicture(g) : QString();
        const SmartPicture smilePicture = !smile.isEmpty() && PackedPictures::has(smile) ? SmartPicture::packed(smile)
                                                                                         : SmartPicture{};
        // A smile has to be known to the service and present among the packed pictures; otherwise
        // the segment goes on to the tests below.
        if (smilePicture.isValid() && pictureFits(smilePicture.size)) {
            flush();
            separator.clear();
            addMarkupPicture(smilePicture);
        } else if (smilePicture.isValid()) {
            // Set for the whole block, so the codes after this one stay text as well and the line
            // does not mix pictures and codes from here on.
            m_markupCapped = true;
            pending += separator + g; // over the cap: the code as it was typed
            separator = QStringLiteral("*");
        } else if (!markupFull() && g.size() == 33 && g.startsWith(QLatin1Char('c'))) {
            flush();
            separator.clear();
            ++m_markupItems;
            // No broadcast is given, so the link looks one up by the 32 characters after the "c"
            // when it is clicked.
            addWatchLink(nullptr, g.mid(1));
        } else if (!markupFull() && g.size() >= 33 && g.size() < 60 && nickTail.match(g.right(36)).hasMatch()) {
            flush();
            separator.clear();
            ++m_markupItems;
            addNickToken(g);
        } else if (!markupFull() && g.count(QLatin1Char('|')) >= 2) {
            flush();
            separator.clear();
            checkStickers(g, f);
        } else {
            pending += separator + g;
            separator = QStringLiteral("*");
        }
    }
    flush();
}

// A nick token names a user by id: the nick and level written before the id are not read,
// so a line cannot make anybody look like somebody else. The nick comes from the record, and
// it is drawn as a mention: a line wrapped so that the token starts a row must not look like
// a line of that user's own.
void SmartText::addNickToken(const QString& segment)
{
    // "Ann, 12" followed by the id splits at the comma and space; the last part is "12" and the
    // id, and its right 32 characters drop the level. A nick that itself holds a comma and a space
    // does no harm, since only the last part is used.
    const QString levelAndId = segment.split(QStringLiteral(", ")).last();
    const QString id = levelAndId.right(32);
    ZTUser* me = ownUser();
    addMention(me && id == me->id() ? me : PoolUsers::getUserById(id));
}

// Draws the sticker codes of one segment and gives the rest back as text. In "a|S|b", with S a
// sticker code, "a" is flushed, the picture follows and "b" comes without a bar. If S is no
// sticker, the runs are "a", "|S" and "|b", which read as typed.
void SmartText::checkStickers(const QString& segment, const SmartTextFormat* format)
{
    if (!accepts())
        return;
    const SmartTextFormat* f = format ? format : defaultFormat();
    const Services& s = services();
    QString pending;
    QString separator;
    // Over the cap the rest of the segment is one run of text, not a run per code.
    bool capped = false;
    for (const QString& piece : segment.split(QLatin1Char('|'))) {
        if (!pending.isEmpty() && !capped) {
            addText(pending, f);
            pending.clear();
        }
        const QString sticker = s.stickerPicture && !piece.isEmpty() ? s.stickerPicture(piece) : QString();
        const SmartPicture picture = !sticker.isEmpty() && PackedPictures::has(sticker) ? SmartPicture::packed(sticker)
                                                                                        : SmartPicture{};
        if (!capped && picture.isValid() && pictureFits(picture.size)) {
            separator.clear();
            addMarkupPicture(picture);
        } else {
            // Only a real sticker that did not fit sets the cap; an ordinary word between bars
            // does not. From then on the pieces are joined to pending, which is added once after
            // the loop.
            capped = capped || picture.isValid();
            m_markupCapped = m_markupCapped || capped;
            if (capped)
                pending += separator + piece;
            else
                pending = separator + piece;
            separator = QStringLiteral("|");
        }
    }
    if (!pending.isEmpty())
        addText(pending, f);
}

// --- layout ----------------------------------------------------------------------------------

void SmartText::layoutInto(SmartTextLayout& out, int width, bool forDrawing) const
{
    if (!m_fixed) {
        m_fixed = true;
        // No more elements will come, so the list gives back its spare capacity.
        const_cast<QList<SmartElement>&>(m_elements).squeeze();
    }
    out.width = width;
    out.lines.clear();
    out.links.clear();
    out.pictures.clear();

    QString text;
    QList<QTextLayout::FormatRange> ranges;
    // The offset in the joined text at which each element begins. "Hi", a picture and "ok" begin
    // at 0, 2 and 3, because a picture takes one character.
    QVarLengthArray<int, 16> starts(m_elements.size());
    ranges.reserve(m_elements.size());
    for (int i = 0; i < m_elements.size(); ++i) {
        const SmartElement& e = m_elements.at(i);
        starts[i] = int(text.size());
        if (e.isPicture()) {
            text += kPictureChar;
            ranges.append({starts[i], 1, pictureFormat(e.width)});
        } else if (!e.text.isEmpty()) {
            text += e.text;
            // Colours do not move line breaks: runs in the text font need no format to measure.
            if (forDrawing || e.format->changesFont())
                ranges.append({starts[i], int(e.text.size()), e.format->charFormat()});
        }
    }
    static QFont textFont;
    static int textFontSize = -1;
    // The font is shared by all blocks and made anew only when the global font size changes.
    if (textFontSize != getFontSize()) {
        textFont = baseFormat()->font();
        textFontSize = getFontSize();
    }
    out.text.setText(text);
    out.text.setFont(textFont);
    out.text.setFormats(ranges);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out.text.setTextOption(option);
    out.text.setCacheEnabled(true);

    qreal y = 0;
    out.text.beginLayout();
    for (;;) {
        QTextLine line = out.text.createLine();
        if (!line.isValid())
            break;
        // At least 1, so a zero or negative width still gives the line breaker something to work
        // with.
        line.setLineWidth(qMax(1, width));
        SmartTextLayout::Line l;
        l.start = line.textStart();
        l.length = line.textLength();
        l.ascent = line.ascent();
        l.descent = line.descent();
        for (int i = 0; i < m_elements.size(); ++i) {
            const SmartElement& e = m_elements.at(i);
            // QTextLine knows the placeholder's width but not the picture's height, so the line is
            // raised here for each picture that falls in it. One 24 px high needs 21 above the
            // baseline and 3 below.
            if (e.isPicture() && starts[i] >= l.start && starts[i] < l.start + l.length) {
                l.ascent = qMax(l.ascent, e.height - kPictureDrop);
                l.descent = qMax(l.descent, kPictureDrop);
            }
        }
        // The line's box starts at the running total; its text sits at the top of it, so the
        // gap lies below and descenders stay inside the block.
        l.baseline = y + l.ascent;
        y += l.ascent + l.descent + kLineGap;
        // Moves the text down when a picture made the line taller. With a text ascent of 12 and a
        // line ascent of 21, the first line's baseline is at 21 and its text starts at 9.
        line.setPosition(QPointF(0, l.baseline - line.ascent()));
        out.lines.append(l);
        // Checked after the line is added, so there is at least one line if there is text, and the
        // height may pass the limit by part of a line.
        if (y >= MAX_HEIGHT_PX)
            break; // the rest of a hostile line is not laid out
    }
    out.text.endLayout();
    // Rounded up, so that a fraction of a pixel is not cut off the last line.
    out.height = int(std::ceil(y));
    if (!forDrawing)
        return;

    // Where the links and pictures are.
    for (int li = 0; li < out.lines.size(); ++li) {
        const SmartTextLayout::Line& l = out.lines.at(li);
        const QTextLine line = out.text.lineAt(li);
        const int lineEnd = l.start + l.length;
        for (int i = 0; i < m_elements.size(); ++i) {
            const SmartElement& e = m_elements.at(i);
            const int start = starts[i];
            const int end = start + (e.isPicture() ? 1 : int(e.text.size()));
            // Skips elements that have no part in this line, and empty ones. A link that wraps
            // passes this test on each line it touches and gets a separate region there, all with
            // the same element index.
            if (end <= l.start || start >= lineEnd || end == start)
                continue;
            if (e.isPicture()) {
                const qreal x = line.cursorToX(start);
                // The bottom edge lies kPictureDrop below the baseline, which matches the room
                // made for the picture above.
                const QRectF r(x, l.baseline + kPictureDrop - e.height, e.width, e.height);
                out.pictures.append({i, r});
                if (e.kind == SmartElement::PictureLink)
                    out.links.append({i, r});
            } else if (e.kind == SmartElement::Link) {
                // Cut to the part of the link on this line. In right-to-left text the end can lie
                // left of the start, hence the smaller x and the absolute width below.
                const qreal x1 = line.cursorToX(qMax(start, l.start));
                const qreal x2 = line.cursorToX(qMin(end, lineEnd));
                // The text's own ascent, not the line's: a tall picture beside a link does not
                // make the link's clickable area taller.
                const qreal a = line.ascent();
                out.links.append({i, QRectF(qMin(x1, x2), l.baseline - a, std::fabs(x2 - x1), a + line.descent())});
            }
        }
    }
}

// Gives the height for a width, and lays out only if the width changed or the content was touched
// since the last call. The layout is made for measuring and thrown away. The first one closes the
// element list, so render() belongs after the last add call.
int SmartText::render(int width)
{
    if (width == m_contentWidth && !m_needReRender)
        return m_height;
    m_contentWidth = width;
    setNeedReRender(false);
    SmartTextLayout layout;
    layoutInto(layout, width, false);
    m_height = layout.height;
    emit laidOut();
    return m_height;
}

// Empty until the block has been laid out once. Pictures leave nothing behind, and the Pro glyph,
// which would be unreadable outside the icon font, becomes "[PRO]".
QString SmartText::getText() const
{
    if (!m_fixed)
        return {};
    QString out;
    for (const SmartElement& e : m_elements) {
        if (!e.isPicture())
            out += e.text;
    }
    out.replace(ICON_PRO, QStringLiteral("[PRO]"));
    return out;
}

// Recolours the nicks whose users went online or offline and tells whether any changed. Colour
// alone moves no line break, but touch() is still what makes the views draw again.
bool SmartText::refreshPresence()
{
    bool changed = false;
    for (SmartElement& e : m_elements) {
        // Only nicks in the two presence formats take part, so admins, the own nick, mentions and
        // icons keep theirs.
        if (e.userData.isEmpty() || (e.format != onlineUserFormat() && e.format != offlineUserFormat()))
            continue;
        auto* user = qobject_cast<ZTUser*>(e.target.data());
        // If the user object is gone, the id kept in userData still answers.
        const bool online = user ? user->online() : ZTUser::isOnline(e.userData);
        const SmartTextFormat* want = online ? onlineUserFormat() : offlineUserFormat();
        if (e.format != want) {
            e.format = want;
            changed = true;
        }
    }
    if (changed)
        touch();
    return changed;
}

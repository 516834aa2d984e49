#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class ZTUser;

// A format of a run of rich text: colour, font family, pixel size and posture. The shared
// formats of the chat are static objects of this class (SmartText::baseFormat() and the
// others), and their identity matters: the presence update tells nick runs by the identity
// of onlineUserFormat() and offlineUserFormat(). Formats live for the whole run.
class SmartTextFormat
{
public:
    // An empty family is the client's text font; a size of 0 is the chat font size.
    explicit SmartTextFormat(QColor color, bool italic = false, QString family = {}, int size = 0);

    QColor color() const { return m_color; }
    bool italic() const { return m_italic; }
    QString family() const { return m_family; }
    int size() const { return m_size; }
    QFont font() const;
    QTextCharFormat charFormat() const;
    // True when the format's font is not the text font (another family, size or posture).
    bool changesFont() const { return !m_family.isEmpty() || m_size > 0 || m_italic; }

    // A format of the icon font in that colour and size (one object per pair, for the run).
    static const SmartTextFormat* icon(QRgb colour, int size = 0);

private:
    QColor m_color;
    bool m_italic;
    QString m_family;
    int m_size;
    mutable QTextCharFormat m_char;
    mutable int m_charFontSize = -1;
};

// A picture inside a line: a packed picture by name (a smile, a sticker, a punishment clip),
// a nick icon ("icon:<name>") or an address, at its own size.
struct SmartPicture
{
    QString source;
    QSize size;
    bool isValid() const { return !source.isEmpty() && size.isValid(); }
    static SmartPicture packed(const QString& name); // invalid for an unknown name
    static SmartPicture icon(const QString& name); // an Icons picture
    static SmartPicture address(const QString& url, QSize size);
};

// One element of a block, in the order it was added.
struct SmartElement
{
    enum Kind : quint8 {
        Text, // a run of plain text
        Link, // a run that reacts to the pointer and calls back on click (it stops the click)
        Picture, // an inline picture
        PictureLink // a picture that calls back on click (and lets the click go on below it)
    };
    enum Action : quint8 {
        NoAction,
        Callback, // onClick
        UserActions, // the chat actions of `target` (a user)
        PetMenu, // the menu of `target` (a pet)
    };
    Kind kind = Text;
    Action action = NoAction;
    qint16 width = 0; // a picture's size
    qint16 height = 0;
    const SmartTextFormat* format = nullptr;
    QString text; // the run's text; for a picture its source
    QPointer<QObject> target;
    std::shared_ptr<const std::function<void()>> onClick;
    QString userData; // a nick run: the user's id

    bool isPicture() const { return kind == Picture || kind == PictureLink; }
    QSize size() const { return {width, height}; }
    void setSize(QSize s)
    {
        width = qint16(qBound(0, s.width(), 4096));
        height = qint16(qBound(0, s.height(), 4096));
    }
    bool isClickable() const { return kind == Link || kind == PictureLink; }
    void click() const;
};

// The laid-out form of a block at one width: the text layout (its lines placed) and where
// each link and picture sits. Built on demand by whoever draws the block; the block itself
// keeps only its width and height.
struct SmartTextLayout
{
    struct Line
    {
        int start = 0;
        int length = 0;
        qreal baseline = 0;
        qreal ascent = 0;
        qreal descent = 0;
    };
    // A link's part on one line, or a picture.
    struct Region
    {
        int element = -1;
        QRectF rect;
    };
    QTextLayout text;
    QList<Line> lines;
    QList<Region> links; // one per link and line it covers, and one per picture link
    QList<Region> pictures; // one per picture
    int width = 0;
    int height = 0;

    // The clickable element at a point, -1 for none.
    int elementAt(const QPointF& p) const;
    const Region* pictureRegion(int element) const;
};

// One block of rich text: a chat line, a notice, a log line, a letter's text. An ordered list
// of elements (plain text runs, links, nicks, icon glyphs and inline pictures) laid out into
// lines for a width. The block holds no layout of its own beyond its width and height, so a
// room can hold many; SmartTextItem draws it.
//
//   auto* line = new SmartText(SmartText::SYSTEM);
//   line->addSmartText(Str::getBase("user_is_your_fan"), {{"user", QVariant::fromValue<QObject*>(fan)}});
//   line->createBaseText(" " + typed, SmartText::privateFormat()); // the chat markup of a message
//   int h = line->render(300);                                        // height at 300 px
//   SmartTextItem { block: line; width: 300 }                         // on screen
//
// Runs are plain text: nothing a user typed is ever read as HTML or as a text format, only as
// the chat markup of createBaseText (smiles, stickers, watch links, nick tokens).
//
// Content: elements are added before the first layout; the first layout fixes the content and
// later additions are ignored. render(width) lays out again only when the width differs from
// the last one or isNeedReRender is set (a caller changed formats in place), and returns the
// height: each line counts its ascent, descent and 4 px, the 4 px below the last line too.
class SmartText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("blocks are built in C++")
    // Rooms hold many blocks in models that follow every notifying property of a row, so the
    // block's changing state is read through functions and signals, not properties.
    Q_PROPERTY(int type READ type CONSTANT)
public:
    enum Kind { NONE = 0, NORMAL = 1, SYSTEM = 2 };
    Q_ENUM(Kind)

    // What the block asks of the features it cannot see, installed by the composition root.
    // Each default is harmless: no smiles or stickers are known, the links do nothing.
    struct Services
    {
        std::function<QString(const QString& code)> smilePicture; // the picture of a smile code, "" for none
        std::function<QString(const QString& code)> stickerPicture; // the picture of a sticker code, "" for none
        std::function<QObject*(const QString& userId)> publicBroadcastOf; // a watch link without a broadcast
        std::function<void(QObject* broadcast)> openWatch; // the broadcast's preview card
        std::function<void(QObject* show)> openShow; // a show's details
        std::function<void(QObject* user)> openGift; // the present shop for a user
        std::function<void(QObject* pet)> showPet; // a pet's menu
    };
    static Services& services();
    static void resetServices();

    explicit SmartText(int type = NONE, QObject* parent = nullptr);
    ~SmartText() override;

    int type() const { return m_type; }
    Q_INVOKABLE int contentWidth() const { return m_contentWidth; }
    Q_INVOKABLE int textHeight() const { return m_height; }
    Q_INVOKABLE bool isNeedReRender() const { return m_needReRender; }
    Q_INVOKABLE void setNeedReRender(bool on);
    bool isFixed() const { return m_fixed; }
    const QList<SmartElement>& elements() const { return m_elements; }
    // Counts every change of what the block shows (formats swapped, a nick arrived).
    int revision() const { return m_revision; }

    // Building.
    void addText(const QString& text, const SmartTextFormat* format = nullptr);
    void addGraphic(const SmartPicture& picture);
    void addGraphicLink(const SmartPicture& picture, std::function<void()> onClick);
    void addElement(const SmartElement& element);
    // Returns the run's index, so the caller can give it user data (setUserData).
    int addLink(const QString& text, std::function<void()> onClick, const SmartTextFormat* format = nullptr);
    void setUserData(int element, const QString& data);
    void addFontelloIcon(const QString& glyph, QRgb colour, int size = 0);
    void addNick(ZTUser* user);
    // A user named inside a body: "@" and the nick in mentionFormat, with no fame or role
    // picture, so it never reads as the start of that user's own line.
    void addMention(ZTUser* user);
    void addPet(QObject* pet);
    void addGiftLink(ZTUser* user);
    void addWatchShowLink(QObject* show);
    void addWatchLink(QObject* broadcast, const QString& uid = {});
    // Templates: the text is cut at every "%" and each piece looked up (see the .cpp).
    void addSmartText(const QString& text, const QVariantMap& values = {}, const SmartTextFormat* format = nullptr);
    void addNicksAt(const QList<QObject*>& items, const QString& text, const SmartTextFormat* format = nullptr);
    // The chat markup parser and its sticker scan.
    void createBaseText(const QString& text, const SmartTextFormat* format = nullptr);
    void checkStickers(const QString& segment, const SmartTextFormat* format = nullptr);

    // Layout and reading.
    Q_INVOKABLE int render(int width);
    Q_INVOKABLE QString getText() const;
    // Builds the layout at a width (the first call fixes the content). Without `forDrawing`
    // only what decides the line breaks is set (runs whose font differs from the text font,
    // pictures), and no regions are made: the lines and the height are the same.
    void layoutInto(SmartTextLayout& out, int width, bool forDrawing = true) const;

    // Nick runs take the online or offline format by their user's presence now; true (and
    // isNeedReRender set) when one changed.
    bool refreshPresence();

    // The chat font size by the screen's density: 15 above 250 dpi, 14 above 120, else 13.
    static int getFontSize();
    static QString fontFamily();
    static QString fontelloFamily();

    // The shared formats.
    static const SmartTextFormat* baseFormat();
    static const SmartTextFormat* linkFormat();
    static const SmartTextFormat* onlineUserFormat();
    static const SmartTextFormat* offlineUserFormat();
    static const SmartTextFormat* pinkFormat();
    static const SmartTextFormat* petFormat();
    static const SmartTextFormat* adminFormat();
    static const SmartTextFormat* meFormat();
    static const SmartTextFormat* mentionFormat();
    static const SmartTextFormat* privateFormat();
    static const SmartTextFormat* systemFormat();
    static const SmartTextFormat* systemFormatItalic();
    static const SmartTextFormat* effectFormat();
    static const SmartTextFormat* queenFormat();
    static const SmartTextFormat* victorinaFormat();
    static const SmartTextFormat* shoutFormat();
    static const SmartTextFormat* greenFormat();
    static const SmartTextFormat* redFormat();

    // Icon glyphs of the chat.
    static inline const QString ICON_PRO = QStringLiteral("\ue843");
    static inline const QString ICON_GIFT = QStringLiteral("\ue81b");
    static inline const QString ICON_WATCH = QStringLiteral("\ue804");
    static inline const QString ICON_QUIZ = QStringLiteral("\ue818");
    static inline const QString ICON_LETTER = QStringLiteral("\ue81c");
    static inline const QString ICON_CAMERA = QStringLiteral("\ue803");
    static constexpr QRgb PINK = 0xB52F7B;

    // What one block may hold, whatever a line says: the markup draws at most this many
    // pictures, of at most this much area in all, and this many markup items (pictures,
    // watch links, mentions) in all, and gives the codes after them back as text; the layout
    // stops making lines below this height. A line of dozens of stickers or thousands of
    // smiles stays a line.
    static constexpr int MAX_PICTURES = 24;
    static constexpr int MAX_PICTURE_AREA = 40000;
    static constexpr int MAX_MARKUP = 48;
    static constexpr int MAX_HEIGHT_PX = 600;

signals:
    void laidOut();
    void needReRenderChanged();
    // What the block shows changed in place (a format, a nick); views draw it again.
    void contentChanged();

protected:
    const SmartTextFormat* defaultFormat() const;
    void touch();

private:
    void addPinkLink(const QString& glyph, const QString& text, std::function<void()> onClick);
    void addNickToken(const QString& segment);
    void addMarkupPicture(const SmartPicture& picture);
    void nickArrived(ZTUser* user);
    bool accepts() const;
    bool pictureFits(QSize size) const;
    bool markupFull() const;

    QList<SmartElement> m_elements;
    int m_type = NONE;
    int m_contentWidth = 0;
    int m_height = 0;
    int m_revision = 0;
    int m_markupPictures = 0;
    int m_markupArea = 0;
    int m_markupItems = 0;
    bool m_markupCapped = false; // a picture was refused: the rest of the markup is text
    bool m_needReRender = false;
    mutable bool m_fixed = false;
};

/*
 * Draws the legion emblems, the preview of a chosen emblem and the row of rank stars, and carries
 * their clicks onward. An emblem's id leads to a load request, then to a decode, and the finished
 * image lands in m_image, which the subclasses paint. Both the emblems and the preview number
 * their requests, and a result whose number is no longer current is dropped. The stars change at
 * once on a click and go back if the server refuses. Links to a legion leave through LegionHooks,
 * whose functions may be unset and are tested before use.
 */
#include "layout/legions/legionwidgets.h"

#include "core/appcontext.h"
#include "core/sharedpopups.h"
#include "core/staticreset.h"
#include "layout/display/prevloader.h"
#include "payment/ztmoney.h"
#include "platform/picture/picturedecoder.h"
#include "user/ztuserme.h"
#include "utils/str.h"

#include <QBuffer>
#include <QCursor>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
// Each use below tests the result for null, so the widgets also work where no application context
// exists.
AppContext* app() { return AppContext::get(); }

QImage embedded(const QString& name)
{
    return QImage(QStringLiteral(":/zt/legions/") + name + QStringLiteral(".png"));
}

// The picture fitted into `box`, centred, keeping its proportions (the ellipse is filled).
QRectF cover(const QSizeF& picture, const QRectF& box)
{
    // An empty picture would divide by zero below. The caller gets the box itself.
    if (picture.isEmpty())
        return box;
    // The larger ratio makes the picture cover the box, with the excess spilling over two opposite
    // sides. A 200 x 100 picture in the large emblem's 70 x 70 mask at (10, 10) scales by 0.7 to
    // 140 x 70 and starts at x = -25, y = 10. The clip path in LegionEmblema::paint cuts off the
    // spill.
    const qreal scale = qMax(box.width() / picture.width(), box.height() / picture.height());
    const QSizeF s = picture * scale;
    return QRectF(box.center().x() - s.width() / 2, box.center().y() - s.height() / 2, s.width(), s.height());
}
} // namespace

LegionHooks& LegionHooks::get()
{
    static LegionHooks hooks;
    return hooks;
}

// Assigns a fresh table into the one static object, so references from get() stay valid while both
// functions become empty again.
void LegionHooks::reset() { get() = LegionHooks{}; }
ZT_STATIC_RESET(LegionHooks::reset)
ZT_REGISTER_HOOK_TABLE(LegionHooks, LegionHooks::get(), LegionHooks{})

// --- the emblem's picture -------------------------------------------------------------------

LegionEmblemBase::LegionEmblemBase(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// The request is withdrawn under the same pair it was made with, the legion id and this item, so
// the loader is not left holding a request for a destroyed item.
LegionEmblemBase::~LegionEmblemBase()
{
    if (AppContext* a = app(); a && a->emblemLoader && !m_legionId.isEmpty())
        a->emblemLoader->stopLoadPrev(m_legionId, this);
}

void LegionEmblemBase::setLegionId(const QString& id)
{
    if (id == m_legionId)
        return;
    // This must run before m_legionId is overwritten, since the loader is told to stop by the old
    // id.
    if (AppContext* a = app(); a && a->emblemLoader && !m_legionId.isEmpty())
        a->emblemLoader->stopLoadPrev(m_legionId, this);
    m_legionId = id;
    emit legionIdChanged();
    // Another legion's picture never stays while this one's loads.
    setImage({});
    updateEmblem();
}

void LegionEmblemBase::updateEmblem()
{
    // The number goes up even when nothing will be loaded. Clearing the id therefore also
    // invalidates a decode already running for the former legion.
    const quint64 generation = ++m_generation;
    AppContext* a = app();
    if (m_legionId.isEmpty() || !a || !a->emblemLoader) {
        setImage({});
        return;
    }
    QPointer<LegionEmblemBase> self(this);
    // A repeated call for the same id leaves the present picture up until the new answer arrives.
    // An empty answer clears it.
    a->emblemLoader->loadPrev(m_legionId, this, [self, generation](const QByteArray& bytes) {
        if (!self || self->m_generation != generation)
            return;
        if (bytes.isEmpty()) {
            self->setImage({});
            return;
        }
        // Decoding is a second wait, during which the item may die or be asked for another
        // picture, so both checks are made again inside. A failed decode hands over a null image,
        // which clears the emblem.
        picture::decodeAsync(bytes, picture::Limits::preview(), self, [self, generation](const QImage& image) {
            if (self && self->m_generation == generation)
                self->setImage(image);
        });
    });
}

void LegionEmblemBase::setImage(const QImage& image)
{
    // Only null after null is skipped. Images are not compared, so a reload of an equal picture
    // still signals and repaints.
    if (image.isNull() && m_image.isNull())
        return;
    m_image = image;
    emit imageChanged();
    QQuickPaintedItem::update();
}

// --- LegionEmblema --------------------------------------------------------------------------

LegionEmblema::LegionEmblema(QQuickItem* parent)
    : LegionEmblemBase(parent)
{
    setImplicitSize(LARGE_SIZE, LARGE_SIZE);
    // m_stars starts at OWNER_RANK, so an emblem without a user wears the owner's frame,
    // "studio_005_l" in the large set.
    m_frame = embedded(framePicture(m_stars, m_isSmall));
}

QString LegionEmblema::framePicture(int rank, bool small)
{
    // Ranks outside 1 to 6 are clamped, then counted from zero. Rank 3 in the small set gives
    // "studio_002", and rank 0 shares "studio_000" with rank 1.
    const int index = qBound(1, rank, OWNER_RANK) - 1;
    return QStringLiteral("studio_00%1%2").arg(index).arg(small ? QString() : QStringLiteral("_l"));
}

void LegionEmblema::setIsSmall(bool small)
{
    if (small == m_isSmall)
        return;
    m_isSmall = small;
    setImplicitSize(small ? SMALL_SIZE : LARGE_SIZE, small ? SMALL_SIZE : LARGE_SIZE);
    m_frame = embedded(framePicture(m_stars, m_isSmall));
    emit isSmallChanged();
    QQuickPaintedItem::update();
}

void LegionEmblema::setUser(ZTUser* user)
{
    // Drops every connection from the former user to this item. Without it his later star changes
    // would still reach this emblem, and setting the same user twice would connect him twice.
    if (m_user)
        disconnect(m_user, nullptr, this, nullptr);
    m_user = user;
    // The user's legion is taken only while no id is set, so an id given explicitly, or taken from
    // an earlier user, is kept.
    if (user && legionId().isEmpty())
        setLegionId(user->legionId());
    // A legion whose id equals the user's own id is the one he owns, which gives the owner's frame
    // whatever his stars. The lambda reads m_user and the legion id when it runs, so a star change
    // is judged by the values of that moment.
    const auto rank = [this] {
        if (!m_user || legionId() == m_user->id())
            return OWNER_RANK;
        return m_user->stars();
    };
    setStarsShown(rank());
    if (user)
        connect(user, &ZTUser::starsChanged, this, [this, rank] { setStarsShown(rank()); });
    emit userChanged();
}

void LegionEmblema::setStarsShown(int stars)
{
    if (stars == m_stars)
        return;
    m_stars = stars;
    m_frame = embedded(framePicture(m_stars, m_isSmall));
    emit starsChanged();
    QQuickPaintedItem::update();
}

QRectF LegionEmblema::elMask() const
{
    // The frames leave a ring of a ninth of their size around the picture.
    const qreal side = m_isSmall ? SMALL_SIZE : LARGE_SIZE;
    // The large set gives an inset of 10 and a 70 x 70 mask. The small one gives about 4.9 and
    // 34.2.
    const qreal inset = side / 9.0;
    return QRectF(inset, inset, side - 2 * inset, side - 2 * inset);
}

void LegionEmblema::paint(QPainter* painter)
{
    const qreal side = m_isSmall ? SMALL_SIZE : LARGE_SIZE;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // From here on coordinates are the frame's own pixels, 90 or 44 to a side, whatever size the
    // item was given. A large emblem laid out 180 wide is drawn at scale 2.
    painter->scale(width() / side, height() / side);
    const QRectF mask = elMask();
    QPainterPath ellipse;
    ellipse.addEllipse(mask);
    // The clip is held between save and restore, because the frame drawn afterwards must reach
    // outside the ellipse.
    painter->save();
    painter->setClipPath(ellipse);
    // The fill shows while no picture is loaded and through the transparent parts of one that is.
    painter->fillPath(ellipse, QColor(0xE8E4DC));
    if (!m_image.isNull())
        painter->drawImage(cover(m_image.size(), mask), m_image);
    painter->restore();
    if (!m_frame.isNull())
        painter->drawImage(QRectF(0, 0, side, side), m_frame);
}

// --- LegionEmblemaSimple --------------------------------------------------------------------

LegionEmblemaSimple::LegionEmblemaSimple(QQuickItem* parent)
    : LegionEmblemBase(parent)
{
    setImplicitSize(30, 30);
    // A QQuickItem receives neither hover events nor mouse buttons unless it asks for them.
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setCursor(Qt::PointingHandCursor);
}

// The order of the tests is the priority: disabled hides a press, and a press hides the hover.
QString LegionEmblemaSimple::butState() const
{
    if (!isEnabled())
        return QStringLiteral("disable");
    if (m_down)
        return QStringLiteral("down");
    return m_over ? QStringLiteral("over") : QStringLiteral("normal");
}

void LegionEmblemaSimple::paint(QPainter* painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        painter->setOpacity(0.5);
    else if (m_down)
        painter->setOpacity(0.8);
    QSizeF s = m_image.size();
    // Here the whole picture stays visible, unlike in the framed emblem. A 200 x 100 picture in
    // the 30 x 30 item becomes 30 x 15 and starts at y = 7.5.
    s.scale(width(), height(), Qt::KeepAspectRatio);
    painter->drawImage(QRectF((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()), m_image);
    if (m_over && !m_down && isEnabled())
        painter->fillRect(QRectF(0, 0, width(), height()), QColor(255, 255, 255, 40));
}

void LegionEmblemaSimple::hoverEnterEvent(QHoverEvent*)
{
    m_over = true;
    emit butStateChanged();
    QQuickPaintedItem::update();
}

void LegionEmblemaSimple::hoverLeaveEvent(QHoverEvent*)
{
    m_over = false;
    // Leaving also ends the pressed look, so the button does not stay down after the pointer has
    // gone.
    m_down = false;
    emit butStateChanged();
    QQuickPaintedItem::update();
}

void LegionEmblemaSimple::mousePressEvent(QMouseEvent* event)
{
    m_down = true;
    // An accepted press makes this item the mouse grabber, so the release comes here even when the
    // pointer has moved off.
    event->accept();
    emit butStateChanged();
    QQuickPaintedItem::update();
}

void LegionEmblemaSimple::mouseReleaseEvent(QMouseEvent* event)
{
    // The click is decided by where the release lands, so dragging off the button and letting go
    // cancels it. The signal is emitted last, when butState no longer says "down".
    const bool inside = contains(event->position());
    m_down = false;
    event->accept();
    emit butStateChanged();
    QQuickPaintedItem::update();
    if (inside && isEnabled())
        emit clicked();
}

void LegionEmblemaSimple::itemChange(ItemChange change, const ItemChangeData& value)
{
    // butState depends on the enabled flag, which changes outside this class, so its notification
    // has to be raised here.
    if (change == ItemEnabledHasChanged)
        emit butStateChanged();
    LegionEmblemBase::itemChange(change, value);
}

// --- EmblemaPrev ----------------------------------------------------------------------------

EmblemaPrev::EmblemaPrev(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(BOX, BOX);
    // An explicit size stops the item from following its implicit size. That is why setSource sets
    // both when a picture arrives.
    setSize(QSizeF(BOX, BOX));
}

QSize EmblemaPrev::fit(int w, int h, int hardWidth, int hardHeight)
{
    // The default QSize is invalid (-1 x -1), not 0 x 0.
    if (w <= 0 || h <= 0)
        return {};
    qreal sx = 0;
    qreal sy = 0;
    // Both hard sizes must be positive, otherwise the box rule below applies. The width is scaled
    // to hardWidth and the height follows it unless hardHeight caps it: 300 x 100 into 150 x 100
    // gives 150 x 50, while 200 x 400 into 100 x 100 gives 100 x 100.
    if (hardWidth > 0 && hardHeight > 0) {
        sx = qreal(hardWidth) / w;
        sy = qMin(sx, qreal(hardHeight) / h);
    } else {
        // The 1 in the list prevents enlarging. A 308 x 100 picture scales by 0.5 to 154 x 50, and
        // a 100 x 50 one keeps its size.
        sx = sy = std::min({qreal(BOX) / w, qreal(BOX) / h, qreal(1)});
    }
    // A very flat picture keeps at least one pixel: 3080 x 10 scales by 0.05 to a height of 0.5,
    // which would otherwise truncate to 0.
    return QSize(qMax(1, int(w * sx)), qMax(1, int(h * sy)));
}

void EmblemaPrev::setSource(const QByteArray& bytes)
{
    if (bytes == m_source)
        return;
    m_source = bytes;
    emit sourceChanged();
    // Counted before the empty case returns, so clearing the source also discards a decode still
    // running.
    const quint64 generation = ++m_generation;
    if (bytes.isEmpty()) {
        m_image = {};
        if (m_isLoad) {
            m_isLoad = false;
            emit isLoadChanged();
        }
        QQuickPaintedItem::update();
        return;
    }
    // isLoad is false from here until the new bytes are decoded, and stays false if they cannot
    // be. m_image is not touched meanwhile, so isLoad is what tells whether the current source has
    // been loaded.
    if (m_isLoad) {
        m_isLoad = false;
        emit isLoadChanged();
    }
    // The chosen file is outside input like any emblem: JPEG or PNG within the same limits.
    QPointer<EmblemaPrev> self(this);
    picture::decodeAsync(bytes, picture::Limits::preview(), this, [self, generation](const QImage& image) {
        if (!self || self->m_generation != generation)
            return;
        if (image.isNull()) {
            emit self->failed();
            return;
        }
        self->m_image = image;
        // The hard size is read when decoding ends, so it has to be set before then to affect this
        // picture.
        const QSize s = fit(image.width(), image.height(), self->m_hardWidth, self->m_hardHeight);
        self->setImplicitSize(s.width(), s.height());
        self->setSize(s);
        // Picture and size are in place before the signals go out, so a handler of loaded can call
        // getBitmapData at once.
        self->m_isLoad = true;
        emit self->isLoadChanged();
        emit self->loaded();
        self->QQuickPaintedItem::update();
    });
}

void EmblemaPrev::setShowed(bool on)
{
    if (on == isVisible())
        return;
    setVisible(on);
    emit showedChanged();
}

// Affects the next picture that finishes decoding. The one already shown is not refitted.
void EmblemaPrev::setHardSize(int w, int h)
{
    m_hardWidth = w;
    m_hardHeight = h;
    emit hardSizeChanged();
}

void EmblemaPrev::paint(QPainter* painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretches to the item's size, so the proportions are those setSource gave the item through
    // fit.
    painter->drawImage(QRectF(0, 0, width(), height()), m_image);
}

QImage EmblemaPrev::getBitmapData() const
{
    const int w = int(width());
    const int h = int(height());
    if (w <= 0 || h <= 0)
        return {};
    QImage out(w, h, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels. With a size but no picture the result is this
    // transparent bitmap, not a null image.
    out.fill(Qt::transparent);
    if (!m_image.isNull()) {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, w, h), m_image);
    }
    return out;
}

QByteArray EmblemaPrev::getPngData() const
{
    const QImage image = getBitmapData();
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// --- LegionStatusIndikator ------------------------------------------------------------------

LegionStatusIndikator::LegionStatusIndikator(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_lit(embedded(QStringLiteral("star_activ")))
    , m_unlit(embedded(QStringLiteral("star_passiv")))
{
    // Five stars and the four gaps between them: 5 * 16 + 4 * 2 = 88 wide.
    setImplicitSize(5 * STAR_SIZE + 4 * STAR_GAP, STAR_SIZE);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
}

void LegionStatusIndikator::setStars(int stars)
{
    if (stars == m_stars)
        return;
    m_stars = stars;
    emit starsChanged();
    QQuickPaintedItem::update();
}

void LegionStatusIndikator::setEdit(bool edit)
{
    if (edit == m_edit)
        return;
    m_edit = edit;
    setCursor(edit ? Qt::PointingHandCursor : Qt::ArrowCursor);
    emit editChanged();
}

void LegionStatusIndikator::setHideTooltip(bool hide)
{
    if (hide == m_hideTooltip)
        return;
    m_hideTooltip = hide;
    emit hideTooltipChanged();
    // The tooltip property notifies through hoveredRankChanged, so its text would go stale in a
    // binding without this second signal.
    emit hoveredRankChanged();
}

void LegionStatusIndikator::setUserId(const QString& id)
{
    if (id == m_userId)
        return;
    m_userId = id;
    emit userIdChanged();
}

int LegionStatusIndikator::rankAt(const QPointF& pos) const
{
    if (pos.y() < 0 || pos.y() > height() || pos.x() < 0 || width() <= 0)
        return 0;
    // The item is cut into five equal cells, so a gap belongs to the star on its left. At 88 wide
    // a cell is 17.6: x = 40 gives 2 + 1 = 3, and x = 88, the right edge, gives 6 and so 0.
    const int rank = int(pos.x() / (width() / 5)) + 1;
    return rank >= 1 && rank <= 5 ? rank : 0;
}

void LegionStatusIndikator::changeStars(int rank)
{
    if (!m_edit || rank < 1 || rank > 5)
        return;
    // The former rank is kept for the refusal, because the new one is shown before the server has
    // answered. From 2 stars a click on the fourth shows 4, and reply 1 or 2 brings back 2. If a
    // push set 3 meanwhile, the 3 stays.
    const int before = m_stars;
    setStars(rank);
    AppContext* a = app();
    if (!a)
        return;
    // The reply may arrive after the widget is gone. The notice is still shown then, and only the
    // rollback is skipped.
    QPointer<LegionStatusIndikator> self(this);
    a->call(
        QStringLiteral("setStars"),
        [self, before, rank](const QVariant& reply) {
        const int code = reply.toInt();
        if (code == 1)
            SharedPopups::system(QStringLiteral("you_are_not_a_studio_owner"));
        else if (code == 2)
            SharedPopups::system(QStringLiteral("this_player_not_in_your_studio"));
        else
            return;
        // Refused: the widget shows the rank it had, unless something set another since.
        if (self && self->m_stars == rank)
            self->setStars(before);
        },
        {m_userId, rank});
}

QString LegionStatusIndikator::getTooltip(int rank, bool hide)
{
    if (hide || rank < 1)
        return {};
    return ZTUser::getStarTitle(rank) + QLatin1Char(' ') + ZTMoney::getMoneyStrFull(ZTUser::getStarPrice(rank))
           + QLatin1Char(' ') + Str::getBase(QStringLiteral("per_hour"));
}

void LegionStatusIndikator::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal step = width() / 5;
    // Each star is drawn at the left of its cell with the gap in proportion, so the drawing
    // matches rankAt at any width. At 88 x 16 the side is 17.6 * 16 / 18, about 15.6, and it never
    // exceeds the item's height.
    const qreal side = qMin(height(), step * STAR_SIZE / (STAR_SIZE + STAR_GAP));
    for (int rank = 1; rank <= 5; ++rank) {
        const QImage& star = rank <= m_stars ? m_lit : m_unlit;
        painter->drawImage(QRectF((rank - 1) * step, (height() - side) / 2, side, side), star);
    }
}

// Every press is taken here, so the row beneath never opens the member's card.
void LegionStatusIndikator::mousePressEvent(QMouseEvent* event) { event->accept(); }

// The rank comes from the point of release, not of the press. A release outside the stars gives 0
// and does nothing, and changeStars itself ignores the click unless edit is on.
void LegionStatusIndikator::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (const int rank = rankAt(event->position()))
        changeStars(rank);
}

void LegionStatusIndikator::hoverMoveEvent(QHoverEvent* event) { setHovered(rankAt(event->position())); }

void LegionStatusIndikator::hoverLeaveEvent(QHoverEvent*) { setHovered(0); }

void LegionStatusIndikator::setHovered(int rank)
{
    // Moving within one star's cell gives the same rank, so the tooltip is rebuilt only when the
    // pointer crosses into another cell or leaves.
    if (rank == m_hovered)
        return;
    m_hovered = rank;
    emit hoveredRankChanged();
}

// --- FameDeltaModel, LegionActions ----------------------------------------------------------

void FameDeltaModel::setFame(int fame)
{
    if (fame == m_fame)
        return;
    m_fame = fame;
    emit fameChanged();
}

QString FameDeltaModel::text() const { return MoneyDelta::getText(m_fame); }

// Constructing from a QRgb ignores its alpha bits, so the colour is opaque.
QColor FameDeltaModel::color() const { return QColor(QRgb(MoneyDelta::getColor(m_fame))); }

void LegionActions::openLegion(LegionModel* legion)
{
    if (!legion)
        return;
    AppContext* a = app();
    ZTUserMe* me = a ? a->me : nullptr;
    if (me && !legion->id().isEmpty() && legion->id() == me->legionId()) {
        if (LegionHooks::get().openOwnLegionPage)
            LegionHooks::get().openOwnLegionPage();
    } else if (LegionHooks::get().openPopup) {
        // The model travels as a QObject pointer inside the variant, under the name of the popup's
        // field.
        LegionHooks::get().openPopup(QStringLiteral("PopUpLegionInfo"),
                                     {{QStringLiteral("legion"), QVariant::fromValue<QObject*>(legion)}});
    }
}

void LegionActions::openLegionId(const QString& legionId)
{
    // An empty id starts no load. A null model would be caught by openLegion's own check.
    if (!legionId.isEmpty())
        openLegion(LegionModel::loadFromGAE(legionId));
}

QString LegionActions::starTitle(int stars) { return ZTUser::getStarTitle(stars); }

#pragma once

// The effect clips whose pieces move by themselves: falling petals and diamonds, and the
// snowball that lands at a random place each time it flies. The motion is plain C++ (FallModel,
// SnowballModel) stepped by the stage's frame clock and drawn by small Quick items from the
// packed pictures; every random draw comes from an EffectRandom, which tests seed.

#include "ui/packedpictures.h"

#include <QHash>
#include <QMetaObject>
#include <QQuickPaintedItem>
#include <QString>
#include <QTransform>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <random>
#include <vector>

// The random source of the effect clips: uniform draws from one seedable generator.
class EffectRandom
{
public:
    explicit EffectRandom(quint64 seed = std::random_device{}());
    // The clips' shared source; seed() makes every draw after it repeatable.
    static EffectRandom& shared();
    void seed(quint64 s);
    double uniform(); // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); } // [lo, hi)
    int index(int n); // [0, n)

private:
    std::mt19937_64 m_gen;
};

// A piece of a fall, in the clip's own coordinates (a 500 x 500 stage).
struct FallPiece
{
    double x = 0, y = 0;
    double scale = 1;
    double rotation = 0; // degrees
    double spin = 0; // [-1, 1)
    double drift = 0; // px per frame
    double speed = 0; // px per frame
    double opacity = 1;
    int blur = 0; // the pre-rendered blur level, 0 to 5
    int frame = 0; // the picture's frame
    int sparkleFrame = 0; // diamonds: the sparkle's frame when placed
    double height = 0; // at its scale
};

// Petals or diamonds falling: StartFall places `count` pieces, every step moves them and
// places again those that left the stage at the bottom; StopFall takes them away.
class FallModel
{
public:
    enum Kind { Petals, Diamonds };
    struct Params
    {
        double maxScale, minScale, focusScale, speed, drift;
        int count;
        double speedSpread; // the random part of the speed
        int frames; // of the piece's picture
        int sparkleFrames; // diamonds
        double naturalHeight; // the picture's height at scale 1
    };
    static Params paramsFor(Kind kind);

    explicit FallModel(Kind kind, EffectRandom* random = &EffectRandom::shared());

    Kind kind() const { return m_kind; }
    const Params& params() const { return m_p; }
    void startFall();
    void stopFall();
    void step();
    void place(FallPiece& piece, bool first);
    const std::vector<FallPiece>& pieces() const { return m_pieces; }
    bool falling() const { return !m_pieces.empty(); }

    static constexpr double STAGE = 500;
    static constexpr int BLUR_LEVELS = 6;

private:
    Kind m_kind;
    Params m_p;
    EffectRandom* m_random;
    std::vector<FallPiece> m_pieces;
};

// The snowball: each time its animation starts it faces right or left with even odds and
// takes a random place (the clip's own 600 x 600 coordinates).
class SnowballModel
{
public:
    explicit SnowballModel(EffectRandom* random = &EffectRandom::shared())
        : m_random(random)
    {}
    void restart();
    bool facingLeft = false;
    double x = 0, y = 0;
    static constexpr double STAGE = 600;

private:
    EffectRandom* m_random;
};

// Falling petals ("petals") or diamonds ("diamonds") over the clip's square; starts on its
// first frame on the stage and moves on every frame of the frame clock.
class EffectFallItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(int pieceCount READ pieceCount NOTIFY stepped)
public:
    explicit EffectFallItem(QQuickItem* parent = nullptr);
    ~EffectFallItem() override;

    QString kind() const { return m_kind; }
    void setKind(const QString& kind);
    int pieceCount() const { return m_model ? int(m_model->pieces().size()) : 0; }
    FallModel* model() const { return m_model.get(); }

    void paint(QPainter* painter) override;
    // A piece as drawn: where (in the item), from which picture and part of it.
    struct Draw
    {
        QTransform at;
        QImage picture;
        QRect source;
        QRectF target;
        double opacity = 1; // of the piece, under the painter's own
    };
    static void drawAll(QPainter* painter, const std::vector<Draw>& draws);
    // Draws the pieces straight into the painter's picture where the painter paints a picture
    // of 32-bit premultiplied pixels (the software scene graph's window, a painted item's
    // picture) at no rotation of its own; false, drawing nothing, where not.
    static bool drawDirectly(QPainter* painter, const std::vector<Draw>& draws);
    // Tests: the loop to draw directly with, to compare them; by default the widest the
    // processor has (a narrower one is taken where it lacks the one asked for).
    enum class Loop { Widest, EightLanes, Plain };
    static void useLoop(Loop loop);
    // The name of the strip a piece is drawn from.
    static QString stripName(FallModel::Kind kind, const FallPiece& piece);

signals:
    void kindChanged();
    void stepped();

protected:
    void componentComplete() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    void onFrame();
    // The pieces in view this frame.
    void collect(std::vector<Draw>& out);
    struct Strip
    {
        PackedPictures::Info info;
        std::shared_ptr<const QImage> image; // as packed
        // The frames at the largest piece's size in this box (the packed ones where that is
        // no smaller): the draws then read a small picture, not scattered rows of a large one.
        QImage drawn;
        QSize frame; // of a frame in `drawn`
        // Each frame's part that is not clear, in `drawn`: a draw reads and covers only that.
        std::vector<QRect> shown;
    };
    // The strips by picture frame and blur level, held while the fall lives so no frame
    // decodes a picture or names one.
    Strip& stripOf(const FallPiece& piece);
    QString m_kind;
    std::unique_ptr<FallModel> m_model;
    std::vector<Strip> m_strips;
    double m_drawnWidth = 0; // the width the strips were made for
    QMetaObject::Connection m_ticks;
    quint64 m_startFrame = 0;
};

// The snowball clip: plays its strip from its first frame, re-placed at each new run.
class EffectSnowballItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool facingLeft READ facingLeft NOTIFY placed)
    Q_PROPERTY(double ballX READ ballX NOTIFY placed)
    Q_PROPERTY(double ballY READ ballY NOTIFY placed)
public:
    explicit EffectSnowballItem(QQuickItem* parent = nullptr);
    ~EffectSnowballItem() override;
    bool facingLeft() const { return m_model.facingLeft; }
    double ballX() const { return m_model.x; }
    double ballY() const { return m_model.y; }
    void paint(QPainter* painter) override;

signals:
    void placed();

protected:
    void componentComplete() override;

private:
    void onFrame();
    SnowballModel m_model;
    PackedPictures::Info m_info;
    std::shared_ptr<const QImage> m_strip;
    QMetaObject::Connection m_ticks;
    qint64 m_start = -1;
    int m_frame = 0;
    qint64 m_run = -1;
};

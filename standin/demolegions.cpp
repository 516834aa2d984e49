/*
 * Turns the world file's legion entries into Legion records in the caller's map. loadDemoLegions()
 * reads one entry at a time, filling gaps with defaults, and has drawDemoEmblem() paint a PNG for
 * an entry that carries emblem colours. Neither function keeps state between calls.
 */
#include "standin/demolegions.h"

#include "standin/world.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace standin {

QByteArray drawDemoEmblem(const QString& base, const QString& stripe, const QString& mark)
{
    constexpr int kSide = 154;
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, so the area around the shield has to be cleared.
    image.fill(Qt::transparent);
    {
        // The painter has its own block so that it is finished with the image before save() reads
        // it.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shield;
        shield.moveTo(20, 16);
        shield.lineTo(134, 16);
        shield.lineTo(134, 78);
        shield.cubicTo(134, 112, 104, 132, 77, 142);
        shield.cubicTo(50, 132, 20, 112, 20, 78);
        shield.closeSubpath();
        p.fillPath(shield, QColor(base));
        // The clip is undone before the outline is drawn: the 5 wide pen straddles the path, and
        // its outer half would be cut off.
        p.save();
        p.setClipPath(shield);
        p.fillRect(QRectF(62, 0, 30, kSide), QColor(stripe));
        p.restore();
        p.setPen(QPen(QColor(0x2b, 0x2b, 0x33), 5));
        p.drawPath(shield);
        // A five-pointed star drawn as a path: no fonts, so it draws without a GUI application.
        QPolygonF star;
        // Ten points 36 degrees apart alternate between radius 40 and 17. Point 0 is the top tip
        // at (77, 32), as y grows downwards and the sine is subtracted; point 1 is a notch near
        // (67, 58).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 17 : 40;
            const double a = M_PI / 2 + i * M_PI / 5;
            star << QPointF(77 + r * std::cos(a), 72 - r * std::sin(a));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(mark));
        p.drawPolygon(star);
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return png;
}

void loadDemoLegions(const QJsonArray& source, QMap<QString, Legion>& into)
{
    for (const auto& v : source) {
        const QJsonObject o = v.toObject();
        Legion l;
        l.id = o.value("id").toString();
        // An entry without a valid id is skipped whole.
        if (!World::isUserId(l.id))
            continue;
        l.title = o.value("title").toString();
        l.text = o.value("text").toString();
        l.fame = qint64(o.value("fame").toDouble());
        l.level = o.value("level").toInt(1);
        l.bank = qint64(o.value("bank").toDouble());
        const QJsonObject stats = o.value("stats").toObject();
        for (auto it = stats.begin(); it != stats.end(); ++it) {
            // Figures are [money, fame]: [120, 30] stores 120 and 30 under the member's key, and a
            // missing figure reads as 0.
            const QJsonArray figures = it.value().toArray();
            l.statsMoney.insert(it.key(), qint64(figures.at(0).toDouble()));
            l.statsFame.insert(it.key(), qint64(figures.at(1).toDouble()));
        }
        const QJsonObject emblem = o.value("emblem").toObject();
        if (!emblem.isEmpty())
            l.emblem = drawDemoEmblem(emblem.value("base").toString("#3b5998"), emblem.value("stripe").toString("#f0a34a"),
                                      emblem.value("mark").toString("#ffffff"));
        // A later entry with the same id replaces the earlier one.
        into.insert(l.id, l);
    }
}

} // namespace standin

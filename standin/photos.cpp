/*
 * Paints a simple cartoon face and returns it as PNG bytes. The MD5 of the seed supplies the
 * numbers for the colours and the smile, so equal arguments give the same picture without anything
 * being stored. Shapes are laid out on a 100 by 100 grid that the painter scales to the wanted
 * size, and they are painted from back to front.
 */
#include "standin/photos.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace standin {

QByteArray drawPortrait(const QString& seed, bool female, int size)
{
    const QByteArray h = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5);
    // The cast matters where char is signed: a negative value would give an invalid hue.
    auto byte = [&](int i) { return quint8(h.at(i % h.size())); };
    const qreal s = size / 100.0;

    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // Scales a byte to a hue below 360: 128 gives 180 and 255 gives 358.
    img.fill(QColor::fromHsv(byte(0) * 360 / 256, 90 + byte(1) % 60, 200 + byte(2) % 55));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(s, s);

    const QColor skin = QColor::fromHsv(20 + byte(3) % 15, 60 + byte(4) % 80, 150 + byte(5) % 100);
    const QColor hair = QColor::fromHsv(byte(6) % 40, 120 + byte(7) % 120, 40 + byte(8) % 140);
    const QColor shirt = QColor::fromHsv(byte(9) * 360 / 256, 150, 170);

    // Shoulders.
    p.setPen(Qt::NoPen);
    p.setBrush(shirt);
    p.drawEllipse(QRectF(15, 72, 70, 60));
    // Long hair behind the head.
    p.setBrush(hair);
    if (female)
        p.drawRoundedRect(QRectF(24, 26, 52, 58), 22, 22);
    // Head.
    p.setBrush(skin);
    p.drawEllipse(QRectF(30, 22, 40, 48));
    // Hair on top.
    p.setBrush(hair);
    QPainterPath top;
    top.moveTo(28, 44);
    top.cubicTo(26, 14, 74, 12, 72, 44);
    top.cubicTo(64, 30, 40, 28, 28, 44);
    p.drawPath(top);
    // Eyes and mouth.
    p.setBrush(QColor(40, 40, 50));
    p.drawEllipse(QRectF(40, 44, 5, 5));
    p.drawEllipse(QRectF(55, 44, 5, 5));
    QPen mouth(QColor(150, 50, 60), 2.2);
    mouth.setCapStyle(Qt::RoundCap);
    p.setPen(mouth);
    p.setBrush(Qt::NoBrush);
    // Ranges from 2 to 6. The curve passes halfway to its control point, so the mouth dips by 1 to
    // 3 units.
    const qreal smile = 2 + byte(10) % 5;
    QPainterPath m;
    m.moveTo(43, 57);
    m.quadTo(50, 57 + smile, 57, 57);
    p.drawPath(m);
    p.end();

    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

} // namespace standin

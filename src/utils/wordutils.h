#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// Counted words: Russian (one, few, many) and English (singular, plural).
class WordUtils
{
public:
    static const QString numbers;
    static const QString nowhite;
    static const QString baseSimbols;

    static QString getCorrectWord(int count, const QStringList& forms);
    static QString getFullCorrectWord(int count, const QStringList& forms);
    static QString getCorrectWord_EN(int count, const QString& singular, const QString& plural);
    static QString getFullCorrectWord_EN(int count, const QString& singular, const QString& plural);

    // The arc as a polyline: the first point is the move, each further point a line to it.
    static QList<QPointF> draw_arc(double cx, double cy, double r, double a0, double a1, double stepsPerRadian);
};

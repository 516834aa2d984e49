#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// The smile codes of chat text and the pictures they show: a smile is its code between two
// asterisks ("*kiss*"). The application makes one table with its main object and never
// replaces it; nothing changes the table afterwards.
//
//   app->smilesTable->pictureOf("air_kiss")  // "smile_air_kiss", a packed clip
//   app->smilesTable->codes()                // the 56 codes in the picker's order
//
// A code matches only whole and in the same case: "Kiss" and "kiss " are no smiles.
class SmilesTable : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList codes READ codes CONSTANT)
public:
    static constexpr int COUNT = 56;

    explicit SmilesTable(QObject* parent = nullptr);

    // Code -> picture name ("smile_" and the code).
    const QMap<QString, QString>& hash() const { return m_hash; }
    // The picture of a code; empty when it is no smile.
    Q_INVOKABLE QString pictureOf(const QString& code) const { return m_hash.value(code); }
    QStringList codes() const { return m_hash.keys(); }

private:
    QMap<QString, QString> m_hash;
};

#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// One fame level: it ends (exclusive) at `count`.
struct ZTFameSlot
{
    Q_GADGET
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(int level MEMBER level)
    Q_PROPERTY(QString title MEMBER title)
public:
    int count = 0;
    QString icon;
    int level = 0;
    QString title;
};

// Fame points to one of 14 levels; the thresholds come with the server's init.
class ZTFameTable : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by ZT")
public:
    static constexpr int LEVELS = 14;

    explicit ZTFameTable(QObject* parent = nullptr);

    void importFromFMS(const QVariantList& counts);
    Q_INVOKABLE int getLevel(int fame) const;
    Q_INVOKABLE QString getIconByFame(int fame) const;
    ZTFameSlot getSlotByFame(int fame) const;
    Q_INVOKABLE int getNextFame(int fame) const;
    Q_INVOKABLE double getRate(int fame) const;
    Q_INVOKABLE int getFameByLevel(int level) const;
    Q_INVOKABLE int getLevelDiff(int fame) const;

    const QList<ZTFameSlot>& table() const { return m_table; }

private:
    int firstAbove(int fame) const; // -1 when no count is above the fame
    QList<ZTFameSlot> m_table;
};

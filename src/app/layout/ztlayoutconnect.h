#pragma once

#include <QObject>
#include <QString>

class ZTLayoutConnect : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(double scaleFactor READ scaleFactor CONSTANT)
public:
    explicit ZTLayoutConnect(QObject* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    double scaleFactor() const;
    static double scaleFactorForDpi(double dpi);

signals:
    void titleChanged();

private:
    QString m_title;
};

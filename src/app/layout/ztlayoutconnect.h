#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The screen of the state connect: the preloader graphic with a status title. It also
// gives the display scale of the whole application by the screen's density class.
class ZTLayoutConnect : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application object makes the connect screen")
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(double scaleFactor READ scaleFactor NOTIFY scaleFactorChanged)
public:
    explicit ZTLayoutConnect(QObject* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    double scaleFactor() const;
    static double scaleFactorForDpi(double dpi);

signals:
    void titleChanged();
    void scaleFactorChanged();

private:
    QString m_title;
};

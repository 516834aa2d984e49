#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The seek bar's behaviour: the played and buffered shares, the playhead and its drag.
// Shares go out through the three signals; PlayLine.qml draws and feeds pointer events.
class PlayLineLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY geometryChanged)
    Q_PROPERTY(double rightInset MEMBER m_rightInset NOTIFY geometryChanged)
    Q_PROPERTY(double percent READ percent WRITE setPercent NOTIFY percentChanged)
    Q_PROPERTY(double bufferPercent READ bufferPercent WRITE setBufferPercent NOTIFY bufferChanged)
    Q_PROPERTY(bool isDragging READ isDragging NOTIFY draggingChanged)
    Q_PROPERTY(double playheadX READ playheadX NOTIFY playheadChanged)
    Q_PROPERTY(bool bufferVisible READ bufferVisible NOTIFY bufferChanged)
    Q_PROPERTY(double bufferX READ bufferX NOTIFY bufferChanged)
    Q_PROPERTY(double bufferWidth READ bufferWidth NOTIFY bufferChanged)
public:
    explicit PlayLineLogic(QObject* parent = nullptr);

    double width() const { return m_width; }
    void setWidth(double w);
    double percent() const { return m_percent; }
    void setPercent(double v);
    double bufferPercent() const { return m_bufferPercent; }
    void setBufferPercent(double v);
    bool isDragging() const { return m_dragging; }
    double playheadX() const { return m_playheadX; }
    bool bufferVisible() const { return m_bufferVisible; }
    double bufferX() const { return m_bufferX; }
    double bufferWidth() const { return m_bufferWidth; }

    // Pointer down on the playhead; moves (x within the line) and the release anywhere.
    Q_INVOKABLE void pressPlayhead();
    Q_INVOKABLE void dragTo(double x);
    Q_INVOKABLE void release();
    // A click on the line at x; a click on the playhead itself is ignored.
    Q_INVOKABLE void click(double x, bool onPlayhead = false);

signals:
    void startChange();
    void preChangePercent(double share);
    void changePercent(double share);
    void percentChanged();
    void bufferChanged();
    void draggingChanged();
    void playheadChanged();
    void geometryChanged();

private:
    double shareAt(double x) const;
    void setPlayhead(double x);
    void redrawBuffer();

    double m_width = 0;
    double m_rightInset = 0;
    double m_percent = 0;
    double m_bufferPercent = 0;
    bool m_dragging = false;
    double m_playheadX = 0;
    bool m_bufferVisible = false;
    double m_bufferX = 0;
    double m_bufferWidth = 0;
};

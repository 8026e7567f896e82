#pragma once

#include <QPainterPath>
#include <QWidget>

class Models;

// Stands in for the notch's root view until that exists: a black rectangle of
// the shape's current size at the top centre, opening on a click.
class PlaceholderRootView final : public QWidget {
    Q_OBJECT

public:
    explicit PlaceholderRootView(Models& models, QWidget* parent = nullptr);

    // In widget coordinates, ears included.
    QPainterPath currentOutline() const;

signals:
    void outlineChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void sync();

    Models& m_models;
    QPainterPath m_outline;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the notch's own costs: the least a Qt Widgets program can
// do to show the same thing, a frameless translucent 800 × 340 window at the
// top centre of the screen with a black 185 × 24 block in it. With --animate
// it also repaints an area the size of the notch's level bars at their rate.

#include <array>
#include <cmath>

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int barsPerSecond = 24;
const QRect barsArea(470, 5, 18, 14);

class BareWindow final : public QWidget {
public:
    explicit BareWindow(bool animate)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFixedSize(800, 340);
        if (!animate)
            return;
        m_timer.setInterval(1000 / barsPerSecond);
        connect(&m_timer, &QTimer::timeout, this, [this] { update(barsArea); });
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF((width() - 185) / 2.0, -8, 185, 32), 8, 8);
        painter.fillPath(shape, Qt::black);
        if (!m_timer.isActive())
            return;
        const double t = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        for (int i = 0; i < 4; ++i) {
            const double height = 14 * (0.3 + 0.7 * std::abs(std::sin(t * (3 + i) + i)));
            painter.fillRect(QRectF(barsArea.x() + i * 5, barsArea.bottom() + 1 - height, 2.5, height),
                             QColor(255, 176, 32));
        }
    }

private:
    QTimer m_timer;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const bool animate = QCoreApplication::arguments().contains(QStringLiteral("--animate"));
    BareWindow window(animate);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.move(screen.center().x() - 400, screen.top());
    window.show();
    return QApplication::exec();
}

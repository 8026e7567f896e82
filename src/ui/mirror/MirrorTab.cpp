// SPDX-License-Identifier: GPL-3.0-or-later
#include "MirrorTab.h"

#include "core/Models.h"
#include "core/mirror/MirrorModel.h"
#include "core/state/NotchState.h"
#include "core/state/Theme.h"
#include "ui/open/OpenCard.h"
#include "ui/widgets/Fonts.h"
#include "ui/widgets/PillStyle.h"
#include "ui/widgets/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double stackSpacing = 8;
// The symbol's size in points; offLayout scales it by the symbols' size factor to get the height
// it takes.
constexpr double symbolSize = 22;

QFont messageFont() {
    return Fonts::ui(12, QFont::Medium);
}

} // namespace

QString MirrorTab::message(bool noCamera, bool denied) {
    // No camera wins over denied access, since there is nothing to allow.
    if (noCamera)
        return QStringLiteral("No camera found.");
    if (denied)
        return QStringLiteral(
            "Camera access is off. Allow Tobrin to use the camera in your desktop's privacy "
            "settings.");
    return QStringLiteral(
        "A quick look at yourself before a call. The camera turns off when the notch closes.");
}

// Example: a 640 by 480 image in a 320 by 120 area gives scale max(0.5, 0.25) = 0.5, so the source
// is 640 by 240 starting at (0, 120): the sides fit and the top and bottom are cut. An empty size
// gives an empty rectangle.
QRectF MirrorTab::fillSource(QSizeF image, QSizeF area) {
    if (image.isEmpty() || area.isEmpty())
        return {};
    const double scale = std::max(area.width() / image.width(), area.height() / image.height());
    const QSizeF shown(area.width() / scale, area.height() / scale);
    return {(image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2, shown.width(),
            shown.height()};
}

// Both buttons are children placed by hand in place(), with no layout.
MirrorTab::MirrorTab(MirrorModel& mirror, const NotchState& state, QWidget* parent)
    : QWidget(parent), m_mirror(mirror),
      m_turnOn(new PillButton(QStringLiteral("Turn on mirror"), true, this)),
      m_turnOff(new PillButton(QStringLiteral("Turn off"), false, this)) {
    // The accent follows the user's choice while the view lives.
    setAccent(state.accent());
    // state is captured by reference, so it must outlive this tab.
    connect(&state, &NotchState::accentNameChanged, this, [this, &state] { setAccent(state.accent()); });
    connect(m_turnOn, &QAbstractButton::clicked, &m_mirror, &MirrorModel::turnOn);
    connect(m_turnOff, &QAbstractButton::clicked, &m_mirror, &MirrorModel::turnOff);
    connect(&m_mirror, &MirrorModel::runningChanged, this, &MirrorTab::sync);
    connect(&m_mirror, &MirrorModel::noCameraChanged, this, &MirrorTab::sync);
    connect(&m_mirror, &MirrorModel::deniedChanged, this, &MirrorTab::sync);
    // A new picture repaints; the rest of the tab is unchanged by it.
    connect(&m_mirror, &MirrorModel::frameChanged, this, [this] {
        if (m_mirror.running())
            update();
    });
    sync();
}

void MirrorTab::setAccent(const QColor& accent) {
    m_turnOn->setAccent(accent);
    m_turnOff->setAccent(accent);
}

void MirrorTab::sync() {
    const bool running = m_mirror.running();
    m_turnOff->setVisible(running);
    // The turn-on button hides when there is no camera or access is denied, since the message then
    // says why.
    m_turnOn->setVisible(!running && !m_mirror.noCamera() && !m_mirror.denied());
    place();
    update();
}

MirrorTab::OffLayout MirrorTab::offLayout() const {
    const QFontMetricsF metrics(messageFont());
    // The message wraps within messageWidth, or within the tab if the tab is narrower.
    const double textWidth = std::min(messageWidth, double(width()));
    const QRectF text =
        metrics.boundingRect(QRectF(0, 0, textWidth, 10000), Qt::AlignHCenter | Qt::TextWordWrap,
                             message(m_mirror.noCamera(), m_mirror.denied()));
    const double symbolHeight = symbolSize * Symbols::sizeScale;
    const QSize button = m_turnOn->sizeHint();
    const bool withButton = !m_mirror.noCamera() && !m_mirror.denied();
    const double total =
        symbolHeight + stackSpacing + text.height() + (withButton ? stackSpacing + button.height() : 0);
    const double centreX = width() / 2.0;
    // Example: a tab 200 tall and a stack 120 tall start the symbol at y 40.
    double y = (height() - total) / 2;
    OffLayout layout;
    layout.symbol = QRectF(centreX - symbolHeight / 2, y, symbolHeight, symbolHeight);
    y += symbolHeight + stackSpacing;
    layout.message = QRectF(centreX - textWidth / 2, y, textWidth, text.height());
    y += text.height() + stackSpacing;
    // Set even when the button is hidden; sync() decides whether it shows.
    layout.button = QRectF(centreX - button.width() / 2.0, y, button.width(), button.height());
    return layout;
}

void MirrorTab::place() {
    m_turnOn->setGeometry(offLayout().button.toRect());
    const QSize off = m_turnOff->sizeHint();
    // The turn-off button sits at its size hint, buttonInset in from the right and bottom edges.
    m_turnOff->setGeometry(int(width() - buttonInset - off.width()),
                           int(height() - buttonInset - off.height()), off.width(), off.height());
}

void MirrorTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void MirrorTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing looks for a camera again, so a camera plugged in since last time can be found.
    m_mirror.lookForCamera();
}

void MirrorTab::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Another tab was chosen or the notch closed: the camera goes off with the tab.
    m_mirror.turnOff();
}

void MirrorTab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // While running only the preview is painted; the turn-off button is a child widget drawn over
    // it.
    if (m_mirror.running()) {
        paintPreview(painter);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const OffLayout layout = offLayout();
    Symbols::draw(painter, layout.symbol, QStringLiteral("camera.fill"), symbolSize, Theme::dim());
    painter.setFont(messageFont());
    painter.setPen(Theme::dim());
    painter.drawText(layout.message, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     message(m_mirror.noCamera(), m_mirror.denied()));
}

void MirrorTab::paintPreview(QPainter& painter) const {
    const QRectF area = rect();
    QPainterPath rounded;
    rounded.addRoundedRect(area, cornerRadius, cornerRadius);
    painter.setRenderHint(QPainter::Antialiasing);
    const QImage& frame = m_mirror.frame();
    if (frame.isNull()) {
        // Running but with no frame yet, a faint rounded placeholder fills the tab.
        painter.fillPath(rounded, Theme::faint());
        return;
    }
    painter.setClipPath(rounded);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Mirrored like a mirror: the picture is flipped across the tab's vertical
    // middle, by the painter, straight from the camera's memory.
    painter.translate(area.left() + area.right(), 0);
    painter.scale(-1, 1);
    // The source is cropped to the tab's shape by fillSource, so the picture fills the rounded
    // clip without stretching.
    painter.drawImage(area, frame, fillSource(frame.size(), area.size()));
}

QWidget* makeMirrorTab(const CardParts& parts) {
    return new MirrorTab(parts.models.mirror, parts.models.state);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeneratedCamera.h"

#include <chrono>
#include <cstring>

#include <QVideoFrameFormat>

GeneratedCamera::GeneratedCamera(const std::vector<QImage>& pictures) {
    for (const QImage& picture : pictures)
        m_frames.push_back(frameOf(picture));
    // Frames put into the sink come back through m_delivery, the same path the real camera uses.
    m_delivery.follow(&m_sink);
    m_delivery.onFrame = [this](const QImage& image) {
        if (onFrame)
            onFrame(image);
    };
}

GeneratedCamera::~GeneratedCamera() {
    // Set before the join, so run's loop ends within one period.
    m_ending = true;
    if (m_thread.joinable())
        m_thread.join();
}

void GeneratedCamera::start() {
    feeding = true;
    // The thread is started only once; later calls just set feeding again.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    // Queued, so onStartResult runs after start returns, as it would for a real camera.
    QMetaObject::invokeMethod(
        &m_delivery,
        [this] {
            if (onStartResult)
                onStartResult(StartResult::started);
        },
        Qt::QueuedConnection);
}

void GeneratedCamera::stop() {
    feeding = false;
}

QVideoFrame GeneratedCamera::frameOf(const QImage& image) {
    QVideoFrame frame(
        QVideoFrameFormat(image.size(), QVideoFrameFormat::pixelFormatFromImageFormat(image.format())));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    // Copied row by row because the frame's stride may differ from the image's.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y),
                    std::size_t(image.bytesPerLine()));
    frame.unmap();
    return frame;
}

void GeneratedCamera::run() {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(1'000'000 / 30);
    auto next = Clock::now();
    std::size_t index = 0;
    while (!m_ending) {
        if (feeding && !m_frames.empty()) {
            // The modulo cycles through the pictures: with three, it shows 0, 1, 2, 0, …
            m_sink.setVideoFrame(m_frames[index++ % m_frames.size()]);
            ++fed;
        }
        // Steps from the previous deadline, not from now, so the time spent feeding does not slow
        // the 30-a-second pace.
        next += period;
        std::this_thread::sleep_until(next);
    }
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Camera.h"
#include "platform/linux/VideoSinkFrames.h"

#include <atomic>
#include <thread>
#include <vector>

#include <QVideoFrame>
#include <QVideoSink>

// A camera-like source for tests and benchmarks: while started, a thread of
// its own feeds a video sink with the given pictures in turn, 30 a second,
// the way a capture session feeds its sink; the frames then reach the owner
// through the same path as the real camera's.
class GeneratedCamera final : public Camera {
public:
    explicit GeneratedCamera(const std::vector<QImage>& pictures);
    ~GeneratedCamera() override;

    void start() override;
    void stop() override;

    // A frame in the pixel format matching the image's, holding a copy of it.
    static QVideoFrame frameOf(const QImage& image);

    // The source is feeding the sink now.
    std::atomic<bool> feeding = false;
    // Frames handed to the sink so far.
    std::atomic<int> fed = 0;

private:
    void run();

    std::vector<QVideoFrame> m_frames;
    QVideoSink m_sink;
    VideoSinkFrames m_delivery;
    std::atomic<bool> m_ending = false;
    std::thread m_thread;
};

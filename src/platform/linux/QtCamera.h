// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Camera.h"

#include <memory>
#include <vector>

#include <QSize>
#include <QThread>

class VideoSinkFrames;

// The default camera through Qt Multimedia: a capture session with the camera
// and a video sink. Opening, starting and stopping the device can block for a
// while, so they run, in the order asked, on a thread of their own
// ("tobrin.mirror"); answers and frames come back to the main thread.
class QtCamera final : public QObject, public Camera {
    Q_OBJECT

public:
    explicit QtCamera(QObject* parent = nullptr);
    ~QtCamera() override;

    void start() override;
    void stop() override;
    // A video4linux node is what Qt's camera backend opens; without one there is no camera.
    bool hasDevice() const override;

    // What the choice of a capture format looks at.
    struct Mode {
        QSize resolution;
        double maxFrameRate = 0;
        bool compressed = false;
    };
    // A medium picture: the largest mode no larger than 1280 × 720 that runs
    // smoothly, uncompressed before compressed; the first mode when none fits.
    static std::size_t chooseMode(const std::vector<Mode>& modes);

private:
    class Worker;

    void answer(StartResult result);

    QThread m_thread;
    Worker* m_worker;
    VideoSinkFrames* m_frames;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QVideoFrame>

class QVideoSink;

// Hands the frames a video sink receives, on whatever thread the capture
// pipeline gives them, to the main thread as images. Only the newest frame
// waits there: a frame that arrives while the last one has not been taken
// replaces it, so a slow screen never builds a queue.
class VideoSinkFrames final : public QObject {
    Q_OBJECT

public:
    explicit VideoSinkFrames(QObject* parent = nullptr);

    // Follows this sink's frames from now on.
    void follow(QVideoSink* sink);

    // The picture of a frame. Frames in a format QImage reads (the RGB ones)
    // are wrapped, not copied: the image keeps the frame mapped for as long as
    // it lives. Others are converted once.
    static QImage imageOf(const QVideoFrame& frame);

    // Called on the main thread with each frame taken.
    std::function<void(const QImage&)> onFrame;

private:
    void take(const QVideoFrame& frame);
    void deliver();

    QMutex m_mutex;
    QVideoFrame m_newest;
    bool m_posted = false;
};

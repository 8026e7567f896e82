// SPDX-License-Identifier: GPL-3.0-or-later
#include "VideoSinkFrames.h"

#include <QMutexLocker>
#include <QVideoFrameFormat>
#include <QVideoSink>

VideoSinkFrames::VideoSinkFrames(QObject* parent) : QObject(parent) {}

void VideoSinkFrames::follow(QVideoSink* sink) {
    // Direct: the frame is only stored here, on the pipeline's thread.
    connect(
        sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) { take(frame); },
        Qt::DirectConnection);
}

void VideoSinkFrames::take(const QVideoFrame& frame) {
    // m_newest and m_posted are shared between the pipeline's thread and the main thread.
    QMutexLocker lock(&m_mutex);
    m_newest = frame;
    // A deliver() is already queued; it will pick up this newer frame instead.
    if (m_posted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(this, &VideoSinkFrames::deliver, Qt::QueuedConnection);
}

void VideoSinkFrames::deliver() {
    QVideoFrame frame;
    {
        QMutexLocker lock(&m_mutex);
        // m_posted is cleared under the lock, so a frame that arrives after this point posts a new
        // deliver().
        frame = std::exchange(m_newest, QVideoFrame());
        m_posted = false;
    }
    if (!frame.isValid() || !onFrame)
        return;
    const QImage image = imageOf(frame);
    if (!image.isNull())
        onFrame(image);
}

QImage VideoSinkFrames::imageOf(const QVideoFrame& frame) {
    const QImage::Format format = QVideoFrameFormat::imageFormatFromPixelFormat(frame.pixelFormat());
    // A pixel format QImage cannot read is converted by toImage.
    if (format == QImage::Format_Invalid)
        return frame.toImage();
    // This heap copy stays mapped until release() runs, which happens when the last copy of the
    // returned image is gone.
    auto* mapped = new QVideoFrame(frame);
    if (!mapped->map(QVideoFrame::ReadOnly)) {
        delete mapped;
        return frame.toImage();
    }
    const auto release = [](void* held) {
        auto* heldFrame = static_cast<QVideoFrame*>(held);
        heldFrame->unmap();
        delete heldFrame;
    };
    // Read-only data: anything that would write to the image detaches it first.
    return QImage(static_cast<const uchar*>(mapped->bits(0)), mapped->width(), mapped->height(),
                  mapped->bytesPerLine(0), format, release, mapped);
}

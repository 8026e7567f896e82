#pragma once

#include "platform/ProcessStarter.h"

#include <functional>

// Starts children with QProcess on the calling (main) thread.
class QProcessStarter final : public ProcessStarter {
public:
    std::unique_ptr<PipedProcess> start(const QString& program, const QStringList& arguments) override;

    // For diagnostics: told each child's process id, and its exit status once
    // it ends (-1 when a signal ended it).
    std::function<void(qint64 pid)> onStarted;
    std::function<void(qint64 pid, int exitStatus)> onFinished;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProcessStarter.h"

#include <functional>

#include <QObject>

class QProcess;

// Starts children with QProcess on the calling (main) thread.
class QProcessStarter final : public ProcessStarter {
public:
    QProcessStarter();
    ~QProcessStarter() override;

    std::unique_ptr<PipedProcess> startHelper(const QString& program, const QStringList& arguments,
                                              ChildOutput output) override;
    std::unique_ptr<PipedProcess> startReading(const QString& program, const QStringList& arguments,
                                               ChildOutput output) override;

    // For diagnostics: told each child's process id, and its exit status once
    // it ends (-1 when a signal ended it).
    std::function<void(qint64 pid)> onStarted;
    std::function<void(qint64 pid, int exitStatus)> onFinished;

private:
    std::unique_ptr<PipedProcess> launch(QProcess* process, const QString& program,
                                         const QStringList& arguments, ChildOutput output);

    // Parent of the reading children still around, so none outlives the starter.
    QObject m_readers;
};

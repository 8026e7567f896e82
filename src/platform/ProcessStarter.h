// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

// A child process that reads lines we write to its standard input.
class PipedProcess {
public:
    virtual ~PipedProcess() = default;
    // Write failures (the child has gone) are ignored: the caller has no better move.
    virtual void write(const QByteArray& bytes) = 0;
    virtual void closeInput() = 0;
    // Asks the child to end and kills it if it has not after a short grace
    // period. Returns at once; the end is reported like any other.
    virtual void stop() = 0;
    // While paused nothing more is read from the child's output, so once the pipe is full the
    // child waits in its writes: a child that writes faster than we can use it is slowed down
    // instead of filling our memory. Its end is reported after the output before it, so not
    // while paused.
    virtual void pauseOutput() = 0;
    virtual void resumeOutput() = 0;
};

// How a child we read from ended.
enum class ChildEnd { exited, failedToStart };

// What a child we read from reports, always on the main thread and never from
// inside the call that started it.
struct ChildOutput {
    // Bytes exactly as the child wrote them; lines may be split anywhere.
    std::function<void(const QByteArray& bytes)> onOutput;
    // Called once; everything the child wrote has been reported before.
    std::function<void(ChildEnd end)> onEnded;
};

// Starts children with a pipe on standard input and their standard output
// coming back through a ChildOutput; standard error goes to the null device.
// Neither call waits for the child: a program that cannot be started reports
// ChildEnd::failedToStart later.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // A helper that must do exactly what its arguments say: it starts with a fixed environment
    // (PATH=/usr/bin:/bin and nothing else), so no variable of ours can change what a shell
    // helper runs. Null when `program` is not an executable file. Dropping the handle lets the
    // child end on its own (closing its input is the usual way to ask) and reports nothing more.
    virtual std::unique_ptr<PipedProcess> startHelper(const QString& program, const QStringList& arguments,
                                                      ChildOutput output) = 0;
    // A child that inherits our environment. Dropping the handle stops the child.
    virtual std::unique_ptr<PipedProcess> startReading(const QString& program, const QStringList& arguments,
                                                       ChildOutput output) = 0;
};

#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

// A child process that reads lines we write to its standard input. Dropping
// the object neither kills nor waits for the process.
class PipedProcess {
public:
    virtual ~PipedProcess() = default;
    // Write failures (the child has gone) are ignored: the caller has no better move.
    virtual void write(const QByteArray& bytes) = 0;
    virtual void closeInput() = 0;
    // Asks the child to end and kills it if it has not after a short grace
    // period. Returns at once; the end is reported like any other.
    virtual void stop() = 0;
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

// Starts children with a pipe on standard input.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Standard output and error go to the null device. Null when the program
    // could not be started; decided before returning.
    virtual std::unique_ptr<PipedProcess> start(const QString& program, const QStringList& arguments) = 0;
    // Standard output comes back through `output`; error goes to the null
    // device. Never waits for the child: a program that cannot be started
    // reports ChildEnd::failedToStart later. Dropping the object stops the child.
    virtual std::unique_ptr<PipedProcess> startReading(const QString& program, const QStringList& arguments,
                                                       ChildOutput output) = 0;
};

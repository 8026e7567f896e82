// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the program on its command line as a reading child, the way the bridge is started,
// prints the child's process id and waits, so a test can kill this parent under it.
#include "platform/linux/QProcessStarter.h"

#include <cstdio>

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    const QString program = arguments.takeFirst();
    QProcessStarter starter;
    starter.onStarted = [](qint64 pid) {
        std::printf("%lld\n", static_cast<long long>(pid));
        std::fflush(stdout);
    };
    const auto child = starter.startReading(program, arguments, {});
    return QCoreApplication::exec();
}

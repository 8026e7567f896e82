// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// Ends the program when its session goes away under it: the session bus
// closing (a logout) quits the event loop, so the shutdown step stops the
// bridge as on any other quit. Without this the program would live on with
// nothing left to talk to, its bridge restarting against a bus that is gone.
//
// The X server's death is Qt's to notice: its X connection ends the process on
// the spot. What we add there is our own log line in place of Qt's.
class SessionLoss final : public QObject {
    Q_OBJECT

public:
    explicit SessionLoss(QObject* parent = nullptr);

    // Replaces Qt's note on a broken X connection with the program's log line;
    // every other message goes to the handler that was there before.
    static void logDisplayLoss();

private Q_SLOTS:
    void onBusDisconnected();
};

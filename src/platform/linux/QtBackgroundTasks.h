// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/BackgroundTasks.h"

#include <QObject>
#include <QThreadPool>

// One worker thread for the program's background tasks; results come back
// through the main thread's event loop. Dropping it waits for the task that
// runs, and results that arrive after that are dropped.
class QtBackgroundTasks final : public QObject, public BackgroundTasks {
    Q_OBJECT

public:
    explicit QtBackgroundTasks(QObject* parent = nullptr);
    ~QtBackgroundTasks() override;

    void run(std::function<MainThreadStep()> work) override;

private:
    QThreadPool m_pool;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtBackgroundTasks.h"

QtBackgroundTasks::QtBackgroundTasks(QObject* parent) : QObject(parent) {
    m_pool.setMaxThreadCount(1);
}

QtBackgroundTasks::~QtBackgroundTasks() {
    m_pool.waitForDone();
}

void QtBackgroundTasks::run(std::function<MainThreadStep()> work) {
    m_pool.start([this, work = std::move(work)] {
        MainThreadStep step = work();
        if (!step)
            return;
        // Queued to this object, which lives on the main thread: the step runs
        // there, or not at all when this object is gone by then.
        QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
    });
}

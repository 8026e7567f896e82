// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/HttpGetter.h"

#include <condition_variable>
#include <mutex>
#include <set>

class QEventLoop;

// Blocking GETs through a QNetworkAccessManager made on the calling thread
// for each request. Redirects are followed only to addresses the request
// allows, and at most a few times.
class QtHttpGetter final : public HttpGetter {
public:
    QtHttpGetter() = default;
    ~QtHttpGetter() override;

    Reply get(const Request& request) override;
    void abortAll() override;

private:
    bool enter(QEventLoop* loop);
    void leave(QEventLoop* loop);

    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::set<QEventLoop*> m_running;
    bool m_stopping = false;
};

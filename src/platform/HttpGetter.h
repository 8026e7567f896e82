// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QByteArray>
#include <QUrl>

// One HTTP GET that blocks the calling thread until it ends. Meant for
// background tasks only: it never runs on the main thread.
class HttpGetter {
public:
    struct Request {
        QUrl url;
        QByteArray userAgent; // no header when empty
        // Seconds without any byte moving before the request is given up.
        double idleTimeout = 60;
        // Seconds for the whole request, however the bytes trickle in.
        double totalTimeout = 600;
        qint64 maxBytes = 0; // a larger body is refused
        // Asked for the first address and for every redirect; a refused
        // address ends the request.
        std::function<bool(const QUrl&)> allowed;
    };

    struct Reply {
        enum class Outcome { answered, transportError, timedOut, tooLarge, refusedAddress };
        Outcome outcome = Outcome::transportError;
        int status = 0; // the HTTP status when answered
        QByteArray body;
    };

    virtual ~HttpGetter() = default;
    virtual Reply get(const Request& request) = 0;
    // Ends every request under way as a transport error and refuses new ones,
    // so background tasks finish promptly when the program quits.
    virtual void abortAll() = 0;
};

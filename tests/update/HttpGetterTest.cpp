// SPDX-License-Identifier: GPL-3.0-or-later
#include "Eventually.h"
#include "UpdateServer.h"
#include "core/update/Feed.h"
#include "platform/linux/QtHttpGetter.h"

#include <gtest/gtest.h>

namespace {

using Outcome = HttpGetter::Reply::Outcome;

// A reply without a length that never ends must be cut where its cap says,
// as the bytes arrive: neither the time-out nor the end of the reply may be
// what stops it, or the program holds whatever arrived until then.
TEST(QtHttpGetter, AnEndlessChunkedReplyIsCutAtItsCapAsTheBytesArrive) {
    using Mode = UpdateServer::Route::Mode;
    struct Case {
        const char* name;
        qint64 cap;
        Mode mode;
    };
    const Case cases[] = {{"feed", qint64(1) << 20, Mode::endlessChunked},
                          {"archive", qint64(16) << 20, Mode::endlessChunked},
                          {"compressed blocks that hold nothing", qint64(1) << 20, Mode::endlessEmptyGzip}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateServer server;
        ASSERT_TRUE(server.isListening());
        server.route("/endless", {200, "{\"version\": \"", c.mode});
        QtHttpGetter network;
        const HttpGetter::Reply reply =
            network.get({.url = QUrl(QString::fromStdString(server.url("/endless"))),
                         .userAgent = {},
                         .idleTimeout = 60,
                         .totalTimeout = 60,
                         .maxBytes = c.cap,
                         .allowed = UpdateRules::allowedAddress});
        EXPECT_EQ(reply.outcome, Outcome::tooLarge);
        EXPECT_TRUE(reply.body.isEmpty());
        // What the server got out before the client hung up bounds what the
        // client can have held: the cap, its read buffer and the socket's.
        ASSERT_TRUE(tobrin::test::eventually([&] { return server.endlessBytesSent() > 0; }));
        EXPECT_LT(server.endlessBytesSent(), c.cap + (qint64(16) << 20))
            << "the reply was read on past its cap";
    }
}

} // namespace

#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "tests/support/EndToEndHost.h"

namespace linktest {

// A connected host whose instrument's settings were read; what it sends is kept from then on.
struct ReadHost : testsupport::EndToEndHost {
    qsizetype from = 0;
    ReadHost() {
        EXPECT_TRUE(connect());
        EXPECT_TRUE(link.GetInstrument(instrument));
        from = port.engine.requests.size();
    }
    QStringList sent() const { return port.engine.requests.mid(from); }
    // Runs `check` on each request the instrument receives, before it answers.
    void onRequest(std::function<void(const QString&)> check) {
        const auto answer = port.engine.responder;
        port.engine.responder = [check, answer](const QString& body) {
            check(body);
            return answer(body);
        };
    }
};

}  // namespace linktest

// The network check: can a TCP connection to the configured host and port be made within a bounded time?
// Offline, unreachable or too slow all answer "no". Only numeric addresses are accepted, so no name lookup
// can stall the check beyond its time limit.
#pragma once

#include "platform/ErrorOr.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace vh {

struct ConnectivityResult {
    bool reachable = false;
    // Milliseconds the connection took; -1 when it failed.
    int timeMs = -1;
};

// Blocks for at most `timeoutMs`.
ConnectivityResult CheckConnection(const std::string& host, int port, int timeoutMs);

// A check running in the background, polled each frame like a ping: isDone(), then result(). The worker
// touches nothing but its own result.
class ConnectivityPing {
public:
    ConnectivityPing(std::string host, int port, int timeoutMs);
    ~ConnectivityPing();
    ConnectivityPing(const ConnectivityPing&) = delete;
    ConnectivityPing& operator=(const ConnectivityPing&) = delete;

    bool isDone() const { return done_.load(std::memory_order_acquire); }
    // Valid once isDone().
    ConnectivityResult result() const { return result_; }
    // Blocks until done (bounded by the time limit); for shutdown and tests.
    ConnectivityResult Wait();

private:
    ConnectivityResult result_;
    std::atomic<bool> done_{false};
    std::thread worker_;
};

} // namespace vh

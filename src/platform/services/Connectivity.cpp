// Non-blocking connect, then poll() for the rest of the time limit.
#include "platform/services/Connectivity.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vh {

namespace {

// Closes its descriptor on every return path of CheckConnection; copying is off because two owners
// would close it twice.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0)
            close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

} // namespace

ConnectivityResult CheckConnection(const std::string& host, int port, int timeoutMs) {
    // Checked before the casts to uint16_t below, where 65537 would wrap to port 1.
    if (port < 1 || port > 65535 || timeoutMs < 1)
        return {};
    sockaddr_storage address{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    // inet_pton fills in only the address bytes, so each branch sets family, port and length
    // itself.
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        length = sizeof *v6;
    } else {
        return {};
    }

    auto start = std::chrono::steady_clock::now();
    Socket socket(::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0)
        return {};
    // Zero means connected at once, with nothing to wait for.
    if (connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), length) != 0) {
        if (errno != EINPROGRESS)
            return {};
        pollfd waiting{socket.fd(), POLLOUT, 0};
        int ready = 0;
        for (;;) {
            auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            // Worked out again after each interrupting signal: with a limit of 2000 ms and 300
            // gone, the next poll waits 1700.
            int left = timeoutMs - static_cast<int>(elapsed.count());
            if (left <= 0)
                return {};
            ready = poll(&waiting, 1, left);
            if (ready >= 0 || errno != EINTR)
                break;
        }
        if (ready <= 0)
            return {};
        // A refused connection also makes the socket ready, so SO_ERROR has to tell success from
        // failure.
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return {};
    }
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return {true, static_cast<int>(took.count())};
}

// `worker_` is the last member, so the result and the flag exist before the thread starts. The
// release store pairs with the acquire in isDone(): whoever sees true also sees `result_`.
ConnectivityPing::ConnectivityPing(std::string host, int port, int timeoutMs)
    : worker_([this, host = std::move(host), port, timeoutMs] {
          result_ = CheckConnection(host, port, timeoutMs);
          done_.store(true, std::memory_order_release);
      }) {}

// Destroying a joinable std::thread ends the program, so this may block for the rest of the check.
ConnectivityPing::~ConnectivityPing() {
    if (worker_.joinable())
        worker_.join();
}

// A repeated call finds nothing left to join and returns the same result.
ConnectivityResult ConnectivityPing::Wait() {
    if (worker_.joinable())
        worker_.join();
    return result_;
}

} // namespace vh

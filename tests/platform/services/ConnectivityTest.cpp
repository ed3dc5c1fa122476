// The network check against local sockets only: a listening port answers yes, a closed one no.
#include "platform/services/Connectivity.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vh {
namespace {

// A listening TCP socket on 127.0.0.1 with a port picked by the system.
class Listener {
public:
    // Binds to port 0, left by the zeroed address, which makes the system pick a free port; the
    // number is then read back from the socket. Listening is enough for a client to connect, so
    // accept is not needed.
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd_, 8), 0);
        socklen_t length = sizeof address;
        // Only after bind does the socket have its real port; it comes in network byte order.
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { Close(); }
    void Close() {
        if (fd_ >= 0)
            close(fd_);
        // Marks the descriptor as released, so the destructor does not close it again after an
        // explicit Close, when the number may already belong to another socket.
        fd_ = -1;
    }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(ConnectivityTest, AnswersByWhatIsListening) {
    Listener open;
    // Binding a port and then releasing it yields a number that very probably has no listener,
    // which a fixed number could not promise.
    Listener closed;
    int closedPort = closed.port();
    closed.Close();

    struct Case {
        const char* what;
        std::string host;
        int port;
        bool reachable;
    };
    const Case cases[] = {
        {"listening", "127.0.0.1", open.port(), true},
        {"closed port", "127.0.0.1", closedPort, false},
        {"not a numeric address", "localhost", open.port(), false},
        {"bad port", "127.0.0.1", 0, false},
        {"empty host", "", open.port(), false},
    };
    for (const Case& c : cases) {
        ConnectivityResult result = CheckConnection(c.host, c.port, 2000);
        EXPECT_EQ(result.reachable, c.reachable) << c.what;
        // A local connection can take less than a millisecond, so 0 is a valid time; -1 is kept
        // for failures.
        if (c.reachable)
            EXPECT_GE(result.timeMs, 0) << c.what;
        else
            EXPECT_EQ(result.timeMs, -1) << c.what;
    }
}

TEST(ConnectivityTest, ThePingRunsInTheBackground) {
    Listener open;
    ConnectivityPing ping("127.0.0.1", open.port(), 2000);
    // Wait hands back the finished result, so isDone must hold straight after it, for a failed
    // check as well as a good one.
    ConnectivityResult result = ping.Wait();
    EXPECT_TRUE(ping.isDone());
    EXPECT_TRUE(result.reachable);

    Listener closed;
    int port = closed.port();
    closed.Close();
    ConnectivityPing failing("127.0.0.1", port, 2000);
    EXPECT_FALSE(failing.Wait().reachable);
    EXPECT_TRUE(failing.isDone());
}

} // namespace
} // namespace vh

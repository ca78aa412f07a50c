#pragma once
// A link with a round trip of a distant server, on 127.0.0.1 (Linux): a
// relay that listens on a free port and passes each connection on to
// `target_port`, every piece of bytes held back `one_way` in each direction
// (bandwidth unlimited), as a network namespace with a delaying queue would.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace korvana::test {

class delayed_link {
public:
    delayed_link(int target_port, std::chrono::milliseconds one_way);
    ~delayed_link();
    delayed_link(const delayed_link&) = delete;
    delayed_link& operator=(const delayed_link&) = delete;

    int port() const { return port_; }

private:
    void accept_loop();

    int target_port_;
    std::chrono::milliseconds one_way_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> pumps_;
    std::vector<int> sockets_;
};

} // namespace korvana::test

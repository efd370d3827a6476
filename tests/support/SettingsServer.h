// A real HTTP server on 127.0.0.1, on a free port, serving remote-settings
// documents the way a test needs them: good ones with an ETag, faults, and
// answers held back until the test lets them go.
#pragma once

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace Testing {

class SettingsServer {
public:
    // The document /good serves (its ETag is "v1").
    std::string good = R"({"ads-minTimeMinutes": 2, "ads-maxTimeMinutes": 3, "donors": "alpha|beta|gamma", "AdsRate": 90})";

    SettingsServer() {
        m_server.Get("/good", [this](const httplib::Request& request, httplib::Response& response) {
            ++goodRequests;
            if (request.get_header_value("If-None-Match") == "\"v1\"") {
                ++notModified;
                response.status = 304;
                return;
            }
            response.set_header("ETag", "\"v1\"");
            response.set_content(good, "application/json");
        });
        m_server.Get("/500", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("{}", "application/json");
        });
        // Accepts and never answers, until the test ends.
        m_server.Get("/silent", [this](const httplib::Request&, httplib::Response& response) {
            ++silentRequests;
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping; });
            response.status = 503;
        });
        // The good document, held back until Release().
        m_server.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_released; });
            response.set_content(good, "application/json");
        });
        // One byte every 20 ms, far past a short total limit.
        m_server.Get("/drip", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/json", [this](size_t offset, httplib::DataSink& sink) {
                if (Stopping() || offset > 4000) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return sink.write(offset == 0 ? "{" : " ", 1);
            });
        });
        m_server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
            std::string body = R"({"donors": ")" + std::string(10 * 1024 * 1024, 'x') + R"("})";
            response.set_content(body, "application/json");
        });
        // A body of exactly `size` bytes that is a good document.
        m_server.Get(R"(/sized/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            const size_t size = std::stoul(request.matches[1]);
            std::string body = R"({"donors": ")";
            const std::string tail = R"("})";
            body += std::string(size - body.size() - tail.size(), 'a') + tail;
            response.set_content(body, "application/json");
        });
        m_server.Get("/garbage", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string("\x1f\x8b\x08 not settings at all {{", 26), "application/json");
        });
        m_server.Get("/array", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"([{"donors": "alpha|beta|gamma"}])", "application/json");
        });
        m_server.Get("/latin1", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("{\"donors\": \"Jos\xe9|Mar\xed" "a|Ana\"}", "application/json");
        });
        m_server.Get("/nested", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"donors": "a|b|c", "ads": {"min": 1}})", "application/json");
        });
        port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // The socket is bound and listening already: a connection waits in its backlog.
    }
    ~SettingsServer() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_server.stop();
        m_thread.join();
    }
    SettingsServer(const SettingsServer&) = delete;
    SettingsServer& operator=(const SettingsServer&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
    }

    // A port on this machine that nothing listens on.
    static int ClosedPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd); // bound, never listened: a connection is refused
        return ntohs(address.sin_port);
    }

    int port = 0;
    std::atomic<int> goodRequests{0};
    std::atomic<int> silentRequests{0}; // requests /silent holds
    std::atomic<int> notModified{0};

private:
    bool Stopping() {
        std::lock_guard lock(m_mutex);
        return m_stopping;
    }
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_released = false;
};

} // namespace Testing

// A small HTTP server on 127.0.0.1 for download tests: it answers every request from a handler in a
// thread of its own, honours byte ranges when told to, and can cut an answer short.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vel::test {

struct THttpRequest {
    std::string path; // with the query
    int64_t rangeStart = -1; // from a "Range: bytes=N-" header
};

struct THttpResponse {
    int status = 200;
    std::string body;
    std::vector<std::string> headers; // "Name: value"
    bool sendLength = true; // a Content-Length header
    bool honourRange = false; // answer a range request with 206 and the rest of the body
    int64_t cutAfter = -1; // close the connection after this many bytes of the body
};

class THttpTestServer {
public:
    using THandler = std::function<THttpResponse(const THttpRequest&)>;
    explicit THttpTestServer(THandler handler);
    ~THttpTestServer();
    THttpTestServer(const THttpTestServer&) = delete;
    THttpTestServer& operator=(const THttpTestServer&) = delete;

    // "http://127.0.0.1:PORT" without a trailing slash.
    std::string Base() const;
    std::string Host() const; // "127.0.0.1:PORT"
    std::vector<THttpRequest> Requests() const;

private:
    void Serve();
    void Answer(int client);

    THandler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_ { false };
    mutable std::mutex mutex_;
    std::vector<THttpRequest> requests_;
    std::thread thread_;
};

} // namespace vel::test

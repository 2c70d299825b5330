/*
 * Runs a loopback HTTP server whose single thread accepts connections one after another, reads one
 * request head from each, asks the handler for a response and closes the connection. The
 * constructor has the port ready before the thread starts, so the base address can be used at
 * once. The request log is shared between that thread and the test and is guarded by a mutex, and
 * the destructor joins the thread before it releases the listening socket.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vel::test {

namespace {

// send may take only part of the bytes, so the loop drops what was taken and goes on. MSG_NOSIGNAL
// turns a client that hung up into an error return; without it SIGPIPE could end the test program.
void SendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        bytes.remove_prefix(size_t(n));
    }
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

THttpTestServer::THttpTestServer(THandler handler)
    : handler_(std::move(handler))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname reads back below, so test
    // programs running side by side do not collide.
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

THttpTestServer::~THttpTestServer()
{
    // The flag comes before the shutdown, so that the loop finds it set once its poll returns.
    // Closing waits for the join, because the thread still uses the descriptor until then.
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable())
        thread_.join();
    ::close(listener_);
}

std::string THttpTestServer::Base() const
{
    return "http://" + Host();
}

std::string THttpTestServer::Host() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::vector<THttpRequest> THttpTestServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void THttpTestServer::Serve()
{
    while (!stop_) {
        pollfd wait { listener_, POLLIN, 0 };
        // The 100 ms limit bounds how long the loop can go without looking at the stop flag.
        if (::poll(&wait, 1, 100) <= 0)
            continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        Answer(client);
        ::close(client);
    }
}

void THttpTestServer::Answer(int client)
{
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd wait { client, POLLIN, 0 };
        // A client that stays silent for two seconds is dropped without an answer, as it would
        // otherwise hold up the later clients and the destructor.
        if (::poll(&wait, 1, 2000) <= 0)
            return;
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        head.append(buffer, size_t(n));
    }
    THttpRequest request;
    const size_t space = head.find(' ');
    const size_t end = head.find(' ', space + 1);
    if (space == std::string::npos || end == std::string::npos)
        return;
    request.path = head.substr(space + 1, end - space - 1);
    // Header names are matched in lower case because HTTP ignores their case; the path above is
    // cut from the untouched head. The 15 skipped below is the length of the searched text, line
    // break included.
    const std::string lower = Lower(head);
    if (const size_t range = lower.find("\r\nrange: bytes="); range != std::string::npos)
        request.rangeStart = std::atoll(lower.c_str() + range + 15);
    {
        // The lock ends before the handler runs, so a handler may itself call Requests() without
        // deadlock, and finds the current request already there.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }
    const THttpResponse response = handler_(request);
    std::string body = response.body;
    int status = response.status;
    std::string extra;
    // With a body of 10 bytes and a start of 4, the header reads "bytes 4-9/10" and 6 bytes remain
    // to send. A start of 0, or one at or past the end, gets the whole body with the handler's own
    // status.
    if (response.honourRange && request.rangeStart > 0 && request.rangeStart < int64_t(body.size())) {
        status = 206;
        extra = "Content-Range: bytes " + std::to_string(request.rangeStart) + "-"
            + std::to_string(body.size() - 1) + "/" + std::to_string(body.size()) + "\r\n";
        body = body.substr(size_t(request.rangeStart));
    }
    std::string reply = "HTTP/1.1 " + std::to_string(status) + (status < 300 ? " OK" : " Status") + "\r\n";
    reply += "Connection: close\r\n" + extra;
    if (response.sendLength)
        reply += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    for (const std::string& header : response.headers)
        reply += header + "\r\n";
    reply += "\r\n";
    SendAll(client, reply);
    // The length header above counts the uncut body, so with 100 bytes and a cut after 40 the
    // client is promised 100 and sees the connection close after 40. After a range, the cut counts
    // from the range's start.
    const size_t count
        = response.cutAfter >= 0 ? std::min(body.size(), size_t(response.cutAfter)) : body.size();
    SendAll(client, std::string_view(body).substr(0, count));
}

} // namespace vel::test

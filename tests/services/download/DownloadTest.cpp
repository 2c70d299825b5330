// Downloads against a server on this machine: whole files with and without a length, a broken
// transfer continued or started over after Retry, limits, and addresses that are never fetched.
#include "services/download/Download.h"
#include "platform/Files.h"
#include "support/EngineFixture.h"
#include "support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

// The bytes depend on their position, so a transfer joined at the wrong place shows. After 70000
// bytes the next letter is i (70000 % 26 is 8); a whole file appended there would begin with a.
std::string Body(size_t size)
{
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = char('a' + i % 26);
    return body;
}

std::string Contents(const fs::path& file)
{
    std::string bytes;
    std::error_code ec;
    ReadFileBytes(file, bytes, ec);
    return bytes;
}

class DownloadTest : public EngineTest {
protected:
    // The tests do not create the folder "sub", so a download that succeeds has to create it.
    fs::path Target() const { return temp / "sub" / "picture.bin"; }
};

TEST_F(DownloadTest, AWholeFileArrivesWithOrWithoutItsLength)
{
    for (const bool length : { true, false }) {
        const std::string body = Body(200000);
        // A new server in each pass starts with an empty request list, so one request per pass is
        // expected. The query reaches it but the fragment does not.
        THttpTestServer server([&](const THttpRequest&) {
            THttpResponse response;
            response.body = body;
            response.sendLength = length;
            return response;
        });
        ASSERT_TRUE(DownloadAddress(server.Base() + "/a/b.png?x=1#frag", dlSilent, Target())) << length;
        EXPECT_EQ(Contents(Target()), body);
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].path, "/a/b.png?x=1");
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DownloadTest, RetryAfterABrokenTransferContinuesWhereTheServerAllowsIt)
{
    struct TCase {
        bool honourRange;
        int64_t expectedResumeAt;
    };
    // With ranges honoured two requests are enough: the first stops after 70000 bytes and the
    // second brings the other 80000. Otherwise the second answer starts at byte 0 again and cannot
    // be appended, so a third request asks without a position, recorded as rangeStart -1.
    for (const TCase c : { TCase { true, 70000 }, TCase { false, 70000 } }) {
        const std::string body = Body(150000);
        std::atomic<int> calls { 0 };
        THttpTestServer server([&](const THttpRequest&) {
            THttpResponse response;
            response.body = body;
            response.honourRange = c.honourRange;
            // Only the first answer is cut. The count is atomic so that it holds even when the
            // server runs this handler on another thread.
            if (calls++ == 0)
                response.cutAfter = 70000;
            return response;
        });
        // Cleared for each case, since the count below allows one question: starting over after an
        // ignored position must not ask again.
        messages.shown.clear();
        messages.script = { { mrRetry, false } };
        ASSERT_TRUE(DownloadFile("http", server.Host(), "file.bin", 0, Target()));
        EXPECT_EQ(Contents(Target()), body) << c.honourRange;
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), c.honourRange ? 2u : 3u);
        EXPECT_EQ(requests[1].rangeStart, c.expectedResumeAt);
        // A server that ignores the position is asked for the whole file again.
        if (!c.honourRange) {
            EXPECT_EQ(requests[2].rangeStart, -1);
        }
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(
            messages.shown[0].text.find("Cannot connect to the remote host 127.0.0.1"), std::string::npos);
    }
}

TEST_F(DownloadTest, FailuresLeaveNoFile)
{
    THttpTestServer server([](const THttpRequest& request) {
        THttpResponse response;
        if (request.path == "/missing")
            response.status = 404;
        response.body = Body(request.path == "/large" ? 5000 : 10);
        return response;
    });
    // The /large body of 5000 bytes passes this limit of 1000. The 404 answer has a body too, of
    // 10 bytes, which must not be saved as the file.
    TDownloadLimits small;
    small.MaxBytes = 1000;
    EXPECT_FALSE(DownloadAddress(server.Base() + "/missing", dlSilent, Target()));
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_FALSE(DownloadAddress(server.Base() + "/large", dlSilent, Target(), small));
    EXPECT_FALSE(fs::exists(Target()));
    // Abort after a failed connection: nothing written, the question asked once.
    messages.script = { { mrAbort, false } };
    EXPECT_FALSE(DownloadFile("http", server.Host(), "missing", 0, Target()));
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(DownloadTest, ASilentDownloadThatCannotConnectFailsAtOnce)
{
    std::string closedHost;
    {
        // The server lives only in this block; its address is kept and used after it is gone, so
        // nothing should answer there.
        THttpTestServer server([](const THttpRequest&) { return THttpResponse {}; });
        closedHost = server.Host();
    }
    EXPECT_FALSE(DownloadFile("http", closedHost, "x", dlSilent, Target()));
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DownloadTest, OnlyWebAddressesAreFetchedRedirectsIncluded)
{
    THttpTestServer server([](const THttpRequest& request) {
        THttpResponse response;
        if (request.path == "/to-file") {
            response.status = 302;
            response.headers.push_back("Location: file:///etc/passwd");
        } else if (request.path == "/to-ftp") {
            response.status = 302;
            response.headers.push_back("Location: ftp://127.0.0.1/x");
        }
        response.body = "data";
        return response;
    });
    for (const std::string address :
        { "file:///etc/passwd", "ftp://127.0.0.1/x", "/etc/passwd", "gopher://x/y" })
        EXPECT_FALSE(DownloadAddress(address, dlSilent, Target())) << address;
    EXPECT_FALSE(DownloadFile("file", "", "etc/passwd", dlSilent, Target()));
    EXPECT_TRUE(server.Requests().empty());
    // The first address is allowed here, so the refusal must come when Location names another
    // scheme. The 302 answer carries the body "data", which must not end up as the file.
    for (const std::string path : { "/to-file", "/to-ftp" }) {
        EXPECT_FALSE(DownloadAddress(server.Base() + path, dlSilent, Target())) << path;
        EXPECT_FALSE(fs::exists(Target()));
    }
}

} // namespace
} // namespace vel::test

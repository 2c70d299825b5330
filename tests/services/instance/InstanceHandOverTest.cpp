/*
 * Drives both ends of the hand-over between program instances against in-memory fakes, so no
 * second process, lock or real delay is involved. On the sending side a parsed command line goes
 * to HandOverCommandLine, which reaches other instances through a fake directory; directory and
 * peers write to one shared log, and the tests compare its order. On the receiving side
 * AnswerInstanceRequest acts on a fake host that records what it was told to do. The last test
 * checks the byte format that carries requests and answers between the two.
 */
#include "services/instance/InstanceHandOver.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Everything the fake instances hear, in order: "<instance> <code> <path>".
using TLog = std::vector<std::string>;

// Holds a reference to the directory's log, not a copy, so the directory must outlive the peers it
// hands out.
class TFakePeer final : public IInstancePeer {
public:
    TFakePeer(std::string name, std::vector<int32_t> answers, TLog& log)
        : name_(std::move(name))
        , answers_(std::move(answers))
        , log_(log)
    {
    }
    std::optional<int32_t> Send(uint8_t code, std::string_view path) override
    {
        // A request without a path is logged without a trailing blank, which is why the expected
        // logs read "main 1" and not "main 1 ".
        log_.push_back(name_ + " " + std::to_string(code) + (path.empty() ? "" : " " + std::string(path)));
        // Codes past the end of the table answer 0, so a short answer list is still a valid peer.
        if (code >= answers_.size())
            return 0;
        // The explicit optional is needed because nullopt and a plain int32_t have no common type
        // for the conditional operator.
        return answers_[code] < 0 ? std::nullopt : std::optional<int32_t>(answers_[code]);
    }

private:
    std::string name_;
    std::vector<int32_t> answers_; // by request code; -1 = no answer
    TLog& log_;
};

// Plays the directory of running instances. What must survive a call (log, slept time, configured
// answers) lives here, because the peers are built anew on each lookup.
class TFakeDirectory final : public IInstanceDirectory {
public:
    std::vector<std::unique_ptr<IInstancePeer>> OtherInstances() override
    {
        std::vector<std::unique_ptr<IInstancePeer>> peers;
        for (const auto& [name, answers] : instances)
            peers.push_back(std::make_unique<TFakePeer>(name, answers, log));
        return peers;
    }
    bool LockHandOver(uint64_t waitMs) override
    {
        // The lock is always granted; the requested wait is logged so that tests can check both
        // its length and its place in the sequence.
        log.push_back("lock " + std::to_string(waitMs));
        return true;
    }
    void UnlockHandOver() override { log.push_back("unlock"); }
    // Only adds up the time, so the case that gives up after 3000 ms finishes at once.
    void Sleep(uint64_t ms) override { slept += ms; }

    // Answers by request code: activate, will take files, open, print, minimised?, minimise, dls?
    std::vector<std::pair<std::string, std::vector<int32_t>>> instances;
    TLog log;
    uint64_t slept = 0;
};

// The position in the list is the request code: index 1 is the question whether files are taken.
// kBusy differs there by answering 0, and kTestCopy differs from kTakesFiles only in index 6.
const std::vector<int32_t> kTakesFiles = { 0, 1, 1, 1, 0, 0, 0 };
const std::vector<int32_t> kBusy = { 0, 0, 0, 0, 0, 0, 0 }; // ending, or printing and quitting
const std::vector<int32_t> kTestCopy = { 0, 1, 1, 1, 0, 0, 1 };

TCommandLine Line(std::vector<std::string> args)
{
    // Parsing expects the program name as argument zero, so the cases list only what follows it.
    args.insert(args.begin(), "velmoria");
    // Relative names are joined to a fixed folder, "a.rtf" giving /home/ada/a.rtf, so the expected
    // paths don't depend on where the tests run. An absolute path would replace the folder.
    return ParseCommandLine(args, [](const fs::path& p) { return fs::path("/home/ada") / p; });
}

THandOverOptions AnotherRuns(bool several = false)
{
    return { true, several };
}

TEST(HandOverTest, FilesGoToTheRunningInstanceInOrder)
{
    TFakeDirectory dir;
    dir.instances = { { "busy", kBusy }, { "main", kTakesFiles } };
    EXPECT_TRUE(HandOverCommandLine(Line({ "a.rtf", "b c.rtf" }), AnotherRuns(), dir));
    // The willing instance is looked up twice before anything is sent: busy answers 0, main
    // answers 1, then the same pair again. Activation comes before the files, the files keep their
    // command line order, and the lock encloses the whole exchange.
    EXPECT_EQ(dir.log,
        (TLog { "lock 5100", "busy 1", "main 1", "busy 1", "main 1", "main 0", "main 2 /home/ada/a.rtf",
            "main 2 /home/ada/b c.rtf", "unlock" }));
    EXPECT_EQ(dir.slept, 0u);
}

TEST(HandOverTest, PrintAndQuitFilesArePrintedThere)
{
    TFakeDirectory dir;
    dir.instances = { { "main", kTakesFiles } };
    EXPECT_TRUE(HandOverCommandLine(Line({ "-p", "a.rtf" }), AnotherRuns(), dir));
    // The last entry is "unlock", so the one before it is the final request sent.
    EXPECT_EQ(dir.log.at(dir.log.size() - 2), "main 3 /home/ada/a.rtf");
}

TEST(HandOverTest, NoFilesActivatesTheRunningInstanceUnlessSeveralAreAllowed)
{
    TFakeDirectory dir;
    dir.instances = { { "main", kTakesFiles } };
    EXPECT_TRUE(HandOverCommandLine(Line({}), AnotherRuns(), dir));
    EXPECT_EQ(dir.log, (TLog { "lock 5100", "main 1", "main 1", "main 0", "unlock" }));

    dir.log.clear();
    // The refusal comes before the lock is requested, which is why the log stays empty.
    EXPECT_FALSE(HandOverCommandLine(Line({}), AnotherRuns(true), dir));
    EXPECT_TRUE(dir.log.empty());
    // With several instances allowed, files are still handed over.
    EXPECT_TRUE(HandOverCommandLine(Line({ "a.rtf" }), AnotherRuns(true), dir));
}

// One command line that must be run by the instance that received it. The name becomes part of the
// test name, where GoogleTest accepts only letters, digits and underscores.
struct TOwnRunCase {
    const char* name;
    std::vector<std::string> args;
};

class RunsOnItsOwnTest : public ::testing::TestWithParam<TOwnRunCase> { };

TEST_P(RunsOnItsOwnTest, NothingIsHandedOver)
{
    TFakeDirectory dir;
    dir.instances = { { "main", kTakesFiles } };
    // A willing instance is present, so false can only come from the arguments themselves.
    EXPECT_FALSE(HandOverCommandLine(Line(GetParam().args), AnotherRuns(), dir));
    EXPECT_TRUE(dir.log.empty()) << "nobody is even asked";
}

INSTANTIATE_TEST_SUITE_P(Cases, RunsOnItsOwnTest,
    ::testing::Values(TOwnRunCase { "OwnSettings", { "-dls", "a.rtf" } },
        TOwnRunCase { "OwnSettingsFile", { "-sfn", "x.ini", "a.rtf" } },
        TOwnRunCase { "NamedPrinter", { "-pt", "a.rtf", "Laser" } },
        TOwnRunCase { "PrintWithoutDialog", { "-p", "-npd", "a.rtf" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HandOverTest, NothingToHandOverWhenNoOtherInstanceRuns)
{
    TFakeDirectory dir;
    // Default options mean that no other instance is known to run, and that alone ends the call
    // before the directory is touched.
    EXPECT_FALSE(HandOverCommandLine(Line({ "a.rtf" }), THandOverOptions {}, dir));
    EXPECT_TRUE(dir.log.empty());
}

TEST(HandOverTest, AnInstanceThatNeverAnswersIsGivenUpAfterThirtyOneTries)
{
    TFakeDirectory dir;
    dir.instances = { { "starting", kBusy } };
    // The peer does answer, but with 0 to code 1, and that counts as not yet ready: the question
    // is repeated until the tries run out. False leaves the files to the caller.
    EXPECT_FALSE(HandOverCommandLine(Line({ "a.rtf" }), AnotherRuns(), dir));
    EXPECT_EQ(std::count(dir.log.begin(), dir.log.end(), "starting 1"), 31);
    EXPECT_EQ(dir.slept, 3000u) << "30 waits of 100 ms between the 31 tries";
    // The lock must be released on failure too, or the next instance started would wait for it.
    EXPECT_EQ(dir.log.back(), "unlock");
}

TEST(HandOverTest, CountAndFind)
{
    TFakeDirectory dir;
    // The third instance gives no answer to any code, as a process that has gone would, so it must
    // not be counted.
    dir.instances
        = { { "main", kTakesFiles }, { "test", kTestCopy }, { "gone", { -1, -1, -1, -1, -1, -1, -1 } } };
    EXPECT_EQ(CountInstances(dir, true), 3) << "the two that answer and this one";
    EXPECT_EQ(CountInstances(dir, false), 2);
    ASSERT_NE(FindInstance(dir, iqTestCopy), nullptr);
    // Drops the questions logged by the counts and by the first lookup.
    dir.log.clear();
    FindInstance(dir, iqTestCopy)->Send(irActivate);
    // The search stops at the first match: main answers 0 to code 6, test answers 1, and gone is
    // not asked. The activation then goes to the peer that was found.
    EXPECT_EQ(dir.log, (TLog { "main 6", "test 6", "test 0" }));
}

// Stands in for the running program on the receiving side. Activations and files are recorded in
// calls; minimising only flips the flag, so the next IsMinimized question sees it.
class TFakeHost final : public IInstanceHost {
public:
    bool IgnoresRequests() const override { return ignoring; }
    bool StartedWithDls() const override { return dls; }
    bool IsMinimized() const override { return minimized; }
    void Activate() override { calls.push_back("activate"); }
    void Minimize() override { minimized = true; }
    void AcceptHandedOverFile(const fs::path& path, bool print) override
    {
        calls.push_back((print ? "print " : "open ") + path.string());
    }
    bool ignoring = false;
    bool dls = false;
    bool minimized = false;
    std::vector<std::string> calls;
};

TEST(InstanceReceiverTest, AnswersAndActs)
{
    TFakeHost host;
    EXPECT_EQ(AnswerInstanceRequest(irWillTakeFiles, "", host), 1);
    EXPECT_EQ(AnswerInstanceRequest(irAreYouMinimized, "", host), 0);
    // Minimise answers 0 although it was carried out, as the next line proves; activate does the
    // same. For these two codes 0 is no sign of failure.
    EXPECT_EQ(AnswerInstanceRequest(irMinimize, "", host), 0);
    EXPECT_EQ(AnswerInstanceRequest(irAreYouMinimized, "", host), 1);
    EXPECT_EQ(AnswerInstanceRequest(irStartedWithDls, "", host), 0);
    EXPECT_EQ(AnswerInstanceRequest(irActivate, "", host), 0);
    EXPECT_EQ(AnswerInstanceRequest(irOpenFile, "/home/ada/a.rtf", host), 1);
    EXPECT_EQ(AnswerInstanceRequest(irOpenAndPrintFile, "/home/ada/b.rtf", host), 1);
    // An open request with an empty path is answered 0 and never reaches the host, so calls holds
    // three entries and not four.
    EXPECT_EQ(AnswerInstanceRequest(irOpenFile, "", host), 0);
    EXPECT_EQ(host.calls,
        (std::vector<std::string> { "activate", "open /home/ada/a.rtf", "print /home/ada/b.rtf" }));

    host.ignoring = true;
    EXPECT_EQ(AnswerInstanceRequest(irWillTakeFiles, "", host), 0) << "an ending instance takes nothing";
    EXPECT_EQ(AnswerInstanceRequest(irOpenFile, "/home/ada/c.rtf", host), 0);
    // Still the three calls from before: the refused file was not passed on.
    EXPECT_EQ(host.calls.size(), 3u);
}

TEST(InstanceWireTest, RequestsRoundTripAndBadOnesAreRefused)
{
    const std::string path = "/home/ada/\"quoted\" name.rtf";
    // Two requests back to back in one buffer, as a stream may deliver them. The consumed count of
    // the first is the offset at which the second starts.
    const std::string wire = EncodeInstanceRequest(irOpenFile, path) + EncodeInstanceRequest(irActivate);
    const auto first = DecodeInstanceRequest(wire);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->code, irOpenFile);
    EXPECT_EQ(first->path, path);
    const auto second = DecodeInstanceRequest(std::string_view(wire).substr(first->consumed));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->code, irActivate);
    // Eight bytes cut the first request off inside its path. An empty result means more bytes are
    // needed, which differs from kBadRequest, where waiting would not help.
    EXPECT_FALSE(DecodeInstanceRequest(std::string_view(wire).substr(0, 8))) << "incomplete: wait for more";

    // Codes 0 to 6 are the requests used here; 7 lies just past them and decodes to kBadRequest
    // instead of an empty result.
    EXPECT_EQ(DecodeInstanceRequest(EncodeInstanceRequest(7))->code, kBadRequest);
    const std::string overlong = EncodeInstanceRequest(irOpenFile, std::string(kMaxHandedOverPath + 1, 'a'));
    // Five bytes are enough to judge the length, so a reader need not buffer a path one byte over
    // the limit.
    EXPECT_EQ(DecodeInstanceRequest(std::string_view(overlong).substr(0, 5))->code, kBadRequest)
        << "an overlong path is refused from its header, before it is read";
    // Answers are signed, and a negative one must survive the trip unchanged.
    EXPECT_EQ(DecodeInstanceAnswer(EncodeInstanceAnswer(-5)), -5);
}

} // namespace
} // namespace vel

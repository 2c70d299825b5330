// A clipboard for tests: content set as MIME-typed blocks, an owner that can be made slow (a read
// then times out as a desktop clipboard's would), and a record of what was read.
#pragma once

#include "services/clipboard/Clipboard.h"

#include <map>
#include <string>
#include <vector>

namespace vel::test {

// A fixed offer: formats in the order given; a read of a "slow" format fails with a timeout.
class TFakeClipOffer final : public IClipOffer {
public:
    explicit TFakeClipOffer(TClipOrigin origin = TClipOrigin::Clipboard)
        : origin_(origin)
    {
    }
    // Adds (or replaces) a format.
    TFakeClipOffer& Set(std::string mime, std::string_view bytes);
    TFakeClipOffer& Set(std::string mime, TClipBytes bytes);
    // Reads of the format never answer in time.
    TFakeClipOffer& MakeSlow(const std::string& mime);

    TClipOrigin Origin() const override { return origin_; }
    std::vector<std::string> Formats() const override;
    std::optional<TClipBytes> Read(
        std::string_view mime, std::chrono::milliseconds wait, size_t maxBytes) override;

    // The formats read so far, in order (reads that failed included).
    std::vector<std::string> reads;
    // The longest wait a read was given.
    std::chrono::milliseconds longestWait { 0 };

private:
    TClipOrigin origin_;
    std::vector<std::pair<std::string, TClipBytes>> data_;
    std::vector<std::string> slow_;
};

class TFakeClipboard final : public IClipboard {
public:
    // The content Open hands out (a copy each time).
    TFakeClipOffer content;
    // Open fails (the clipboard cannot be reached).
    bool unreachable = false;
    // What the program put on the clipboard last.
    std::shared_ptr<IClipRenderer> lastPut;
    std::string lastText;

    std::unique_ptr<IClipOffer> Open(std::chrono::milliseconds wait) override;
    bool Put(std::shared_ptr<IClipRenderer> renderer) override;
    bool PutText(std::string_view utf8) override;
    uint64_t ChangeCount() const override { return changes_; }

private:
    uint64_t changes_ = 0;
};

} // namespace vel::test

/*
 * Keeps clipboard content in memory and answers reads from it without waiting. A test fills the
 * content, the program opens an offer and reads formats from it, and what the program puts back is
 * held for the test to inspect.
 */
#include "support/FakeClipboard.h"

#include <algorithm>

namespace vel::test {

TFakeClipOffer& TFakeClipOffer::Set(std::string mime, std::string_view bytes)
{
    return Set(std::move(mime), TClipBytes(bytes.begin(), bytes.end()));
}

TFakeClipOffer& TFakeClipOffer::Set(std::string mime, TClipBytes bytes)
{
    // A replaced format keeps its place, so the order Formats() reports is that of first addition.
    for (auto& [type, data] : data_)
        if (type == mime) {
            data = std::move(bytes);
            return *this;
        }
    data_.emplace_back(std::move(mime), std::move(bytes));
    return *this;
}

TFakeClipOffer& TFakeClipOffer::MakeSlow(const std::string& mime)
{
    slow_.push_back(mime);
    return *this;
}

std::vector<std::string> TFakeClipOffer::Formats() const
{
    std::vector<std::string> formats;
    for (const auto& [type, data] : data_)
        formats.push_back(type);
    return formats;
}

std::optional<TClipBytes> TFakeClipOffer::Read(
    std::string_view mime, std::chrono::milliseconds wait, size_t maxBytes)
{
    // Recorded before any refusal, so slow, oversized and absent formats are listed too.
    reads.emplace_back(mime);
    longestWait = std::max(longestWait, wait);
    if (std::find(slow_.begin(), slow_.end(), mime) != slow_.end())
        return std::nullopt;
    for (const auto& [type, data] : data_)
        if (type == mime) {
            // The limit is inclusive: with maxBytes 10, ten bytes are returned and eleven give
            // nullopt.
            if (data.size() > maxBytes)
                return std::nullopt;
            return data;
        }
    return std::nullopt;
}

std::unique_ptr<IClipOffer> TFakeClipboard::Open(std::chrono::milliseconds)
{
    if (unreachable)
        return nullptr;
    // The reads are recorded in this copy, so content.reads does not show them.
    return std::make_unique<TFakeClipOffer>(content);
}

bool TFakeClipboard::Put(std::shared_ptr<IClipRenderer> renderer)
{
    lastPut = std::move(renderer);
    ++changes_;
    return true;
}

bool TFakeClipboard::PutText(std::string_view utf8)
{
    lastText = std::string(utf8);
    lastPut.reset();
    ++changes_;
    return true;
}

} // namespace vel::test

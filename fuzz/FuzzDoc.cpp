// The Word binary reader on outside bytes. A compound file (bytes beginning with its signature) goes
// through the load method as a file would; any other input is split by 32-bit length prefixes into
// the main stream, the table stream and the data stream of a document, so that mutations reach the
// FIB, the piece table, the FKP pages and the SPRMs without having to keep a compound file intact.
#include "FuzzEngine.h"
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "formats/import/doc/DocReader.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/Memory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

constexpr uint8_t kCompoundSignature[8] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };

// The next length-prefixed part of the input; what is left when the prefix claims more.
std::vector<uint8_t> TakePart(const uint8_t*& data, size_t& size)
{
    uint32_t length = 0;
    if (size >= 4) {
        std::memcpy(&length, data, 4);
        data += 4;
        size -= 4;
    }
    const size_t n = std::min<size_t>(length, size);
    std::vector<uint8_t> part(data, data + n);
    data += n;
    size -= n;
    return part;
}

void CheckContent(const vel::TDoc& doc)
{
    for (const auto& par : doc.Pars) {
        if (!vel::IsWellFormedContent(par->Content.Data(), par->Content.Size()))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The engine, and what reading the first document sets up once for the whole run (the compound-file
// library and its type system, the fonts of the default styles), are made before the first input,
// so none of it is taken for a leak of that input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    vel::fuzz::WithoutLeakChecks([] {
        const std::vector<uint8_t> doc = vel::fuzz::SavedDocument(1);
        (void)LLVMFuzzerTestOneInput(doc.data(), doc.size());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
    auto doc = vel::NewDocWithoutForm();
    vel::TDocOpeningOptions options;
    vel::TLoadFlags flags;
    flags.CompleteDocument = true;
    if (size >= 8 && std::memcmp(data, kCompoundSignature, 8) == 0) {
        vel::TMemory block(std::span<const uint8_t>(data, size));
        options.Source = 1;
        options.Format = 1;
        options.Block = &block;
        vel::LoadDocument(*doc, options, flags);
        CheckContent(*doc);
        return 0;
    }
    vel::TDocStreams streams;
    streams.Main = TakePart(data, size);
    streams.Table = TakePart(data, size);
    const std::vector<uint8_t> dataStream(data, data + size);
    streams.ReadData = [&dataStream](uint64_t offset, size_t count, std::vector<uint8_t>& out) {
        if (offset > dataStream.size() || count > dataStream.size() - offset)
            return false;
        out.assign(
            dataStream.begin() + std::ptrdiff_t(offset), dataStream.begin() + std::ptrdiff_t(offset + count));
        return true;
    };
    options.Format = 1;
    vel::TDocLoadState state(*doc, options, flags);
    doc->FormatCode = 1;
    state.CurPar = doc->Pars.front().get();
    bool reported = false;
    vel::ReadWordBinaryStreams(state, streams, reported);
    CheckContent(*doc);
    return 0;
}

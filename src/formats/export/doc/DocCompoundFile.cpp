/*
 * Packs named byte streams into one OLE compound file in memory, through libgsf functions looked
 * up at run time. BuildCompoundFile takes the function table from GsfWriter, lays an OLE storage
 * over a memory sink, lets WriteChild add a child per stream and copies out the result. The
 * storage must be closed before the sink is read, and the bytes copied before the sink is
 * released. TGsfRef drops the references on the early returns as well.
 */
#include "formats/export/doc/DocCompoundFile.h"

#include "platform/SharedLibrary.h"

#include <gsf/gsf.h>

namespace vel {

namespace {

// libgsf's writer, opened when the first Word binary document is saved: it brings an XML library
// and GObject's type system that no other format needs.
struct TGsfWriterApi {
    decltype(&::gsf_output_memory_new) outputMemoryNew = nullptr;
    decltype(&::gsf_output_memory_get_bytes) outputMemoryGetBytes = nullptr;
    decltype(&::gsf_outfile_msole_new) outfileMsoleNew = nullptr;
    decltype(&::gsf_outfile_new_child) outfileNewChild = nullptr;
    decltype(&::gsf_output_write) outputWrite = nullptr;
    decltype(&::gsf_output_close) outputClose = nullptr;
    decltype(&::gsf_output_size) outputSize = nullptr;
    decltype(&::g_object_unref) objectUnref = nullptr;
};

const TGsfWriterApi* GsfWriter()
{
    // Runs once, on the first call. A failure is kept too, so later calls return null without
    // trying again.
    static const TGsfWriterApi* const api = []() -> const TGsfWriterApi* {
        // Static, so that the library stays loaded as long as the pointers taken from it.
        static TSharedLibrary library(VEL_SONAME_GSF);
        static TGsfWriterApi f;
        // One missing symbol rejects the whole table, so callers test only the table and not its
        // pointers.
        const bool resolved = library.Resolve("gsf_output_memory_new", f.outputMemoryNew)
            && library.Resolve("gsf_output_memory_get_bytes", f.outputMemoryGetBytes)
            && library.Resolve("gsf_outfile_msole_new", f.outfileMsoleNew)
            && library.Resolve("gsf_outfile_new_child", f.outfileNewChild)
            && library.Resolve("gsf_output_write", f.outputWrite)
            && library.Resolve("gsf_output_close", f.outputClose)
            && library.Resolve("gsf_output_size", f.outputSize)
            && library.Resolve("g_object_unref", f.objectUnref);
        return resolved ? &f : nullptr;
    }();
    return api;
}

// Drops a GObject reference when it goes out of scope.
class TGsfRef {
public:
    explicit TGsfRef(void* object)
        : object_(object)
    {
    }
    ~TGsfRef()
    {
        if (object_)
            GsfWriter()->objectUnref(object_);
    }
    // A copy would drop the same reference twice.
    TGsfRef(const TGsfRef&) = delete;
    TGsfRef& operator=(const TGsfRef&) = delete;
    void* get() const { return object_; }

private:
    void* object_;
};

bool WriteChild(const TGsfWriterApi& gsf, GsfOutfile* storage, const TCompoundStream& stream)
{
    TGsfRef child(gsf.outfileNewChild(storage, stream.Name.c_str(), FALSE));
    auto* output = static_cast<GsfOutput*>(child.get());
    if (!output)
        return false;
    // Written in pieces: libgsf takes at most what fits its size type at once.
    constexpr size_t kChunk = 1u << 20;
    bool ok = true;
    // A stream of 2.5 MiB goes out as 1, 1 and 0.5 MiB. An empty one skips the loop but still gets
    // its child.
    for (size_t at = 0; ok && at < stream.Bytes.size(); at += kChunk) {
        const size_t n = std::min(kChunk, stream.Bytes.size() - at);
        ok = gsf.outputWrite(output, n, stream.Bytes.data() + at);
    }
    // The close stands first so that it runs even after a failed write.
    return gsf.outputClose(output) && ok;
}

} // namespace

bool BuildCompoundFile(std::span<const TCompoundStream> streams, std::vector<uint8_t>& out)
{
    out.clear();
    const TGsfWriterApi* gsf = GsfWriter();
    if (!gsf)
        return false;
    TGsfRef memory(gsf->outputMemoryNew());
    auto* sink = static_cast<GsfOutput*>(memory.get());
    if (!sink)
        return false;
    bool ok = true;
    {
        TGsfRef storage(gsf->outfileMsoleNew(sink));
        auto* outfile = static_cast<GsfOutfile*>(storage.get());
        if (!outfile)
            return false;
        for (const TCompoundStream& stream : streams)
            ok = ok && WriteChild(*gsf, outfile, stream);
        // Closing the storage writes its directory and allocation tables into the sink.
        ok = gsf->outputClose(reinterpret_cast<GsfOutput*>(outfile)) && ok;
    }
    if (!ok)
        return false;
    const gsf_off_t size = gsf->outputSize(sink);
    const guint8* bytes = gsf->outputMemoryGetBytes(reinterpret_cast<GsfOutputMemory*>(sink));
    if (size <= 0 || !bytes)
        return false;
    // The bytes belong to the sink, which `memory` releases on return.
    out.assign(bytes, bytes + size);
    return true;
}

} // namespace vel

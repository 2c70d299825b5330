#include "document/text/SpellState.h"

#include "document/model/Par.h"
#include "document/services/ProofingServices.h"
#include "services/EngineServices.h"

#include <algorithm>
#include <functional>
#include <span>
#include <string_view>

namespace vel {

namespace {

int32_t gGeneration = 0;

constexpr uint32_t kInlineForm = 0x80000000u;
constexpr uint32_t kExtraFlag = 0x40000000u;

class TMisspellingArray final : public TParExtension {
public:
    std::vector<TMisspelling> Entries;
};

// The paragraph's content when its findings were made: an edit of the paragraph makes them stale,
// whatever the generation.
class TSpellFingerprint final : public TParExtension {
public:
    size_t Hash = 0;
};

size_t ContentHash(const TPar& par)
{
    const std::span<const uint8_t> bytes = par.Content.Bytes();
    return std::hash<std::string_view> {}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool ContentChangedSinceCheck(const TPar& par)
{
    const auto* print = dynamic_cast<const TSpellFingerprint*>(par.SpellData.get());
    return print && print->Hash != ContentHash(par);
}

uint16_t Pack(int32_t start, int32_t length)
{
    return uint16_t((start << 6) | length);
}
TMisspelling Unpack(uint32_t e)
{
    return { int32_t((e >> 6) & 0x3FF), int32_t(e & 0x3F) };
}

TMisspellingArray* ArrayOf(const TPar& par)
{
    return dynamic_cast<TMisspellingArray*>(par.MisspellingArray.get());
}

int32_t InlineCount(const TPar& par)
{
    return int32_t((par.Misspellings >> 28) & 3);
}

std::vector<TMisspelling> Entries(const TPar& par)
{
    std::vector<TMisspelling> out;
    if (par.Misspellings & kInlineForm) {
        const int32_t n = InlineCount(par);
        if (n > 0)
            out.push_back(Unpack(par.Misspellings & 0xFFFF));
        if (n > 1)
            out.push_back(Unpack(par.MisspellingData & 0xFFFF));
        if (n > 2)
            out.push_back(Unpack(par.MisspellingData >> 16));
    } else if (const TMisspellingArray* a = ArrayOf(par)) {
        out = a->Entries;
    }
    return out;
}

} // namespace

int32_t SpellGeneration()
{
    return gGeneration;
}
void SetSpellGeneration(int32_t generation)
{
    gGeneration = generation;
}

void ResetSpellStateIfStale(TPar& par)
{
    if (par.SpellGeneration == gGeneration && !ContentChangedSinceCheck(par))
        return;
    par.SpellGeneration = gGeneration;
    par.SpellFrom = par.SpellTo = 0;
    par.MisspellingArray.reset();
    par.Misspellings = 0;
    par.MisspellingData = 0;
    auto print = std::make_unique<TSpellFingerprint>();
    print->Hash = ContentHash(par);
    par.SpellData = std::move(print);
    EngineService<IProofingService>().SpellStateReset(par);
}

void ResetSpellState(TPar& par)
{
    par.SpellGeneration = gGeneration - 1;
    ResetSpellStateIfStale(par);
}

void MarkSpellChecked(TPar& par, int32_t from, int32_t to)
{
    if (from >= to)
        return;
    ResetSpellStateIfStale(par);
    if (par.SpellFrom == 0 && par.SpellTo == 0) {
        par.SpellFrom = from;
        par.SpellTo = to;
    } else if (from <= par.SpellTo && to >= par.SpellFrom) {
        par.SpellFrom = std::min(par.SpellFrom, from);
        par.SpellTo = std::max(par.SpellTo, to);
    }
}

bool IsSpellCheckCurrent(const TPar& par, int32_t from, int32_t to)
{
    return par.SpellGeneration == gGeneration && par.SpellFrom <= from && to <= par.SpellTo
        && !ContentChangedSinceCheck(par);
}

void AddMisspelling(TPar& par, int32_t start, int32_t length, bool extra)
{
    ResetSpellStateIfStale(par);
    if (extra) {
        par.Misspellings |= kExtraFlag;
        return;
    }
    std::vector<TMisspelling> list = Entries(par);
    for (const TMisspelling& m : list)
        if (m.Start == start && m.Length == length)
            return;
    const bool keepsInline = (par.Misspellings & kInlineForm) || (par.Misspellings & ~kExtraFlag) == 0;
    const uint32_t flag = par.Misspellings & kExtraFlag;
    if (keepsInline && list.size() < 3 && start >= 0 && start < 1024 && length >= 0 && length < 64) {
        const uint16_t e = Pack(start, length);
        const size_t n = list.size();
        if (n == 0)
            par.Misspellings = (par.Misspellings & 0xFFFF0000u) | e;
        else if (n == 1)
            par.MisspellingData = (par.MisspellingData & 0xFFFF0000u) | e;
        else
            par.MisspellingData = (par.MisspellingData & 0xFFFFu) | (uint32_t(e) << 16);
        par.Misspellings = (par.Misspellings & ~0x30000000u) | kInlineForm | flag | (uint32_t(n + 1) << 28);
        return;
    }
    // The array form: the inline entries move into a new array when leaving the inline form.
    auto array = std::make_unique<TMisspellingArray>();
    array->Entries = std::move(list);
    array->Entries.push_back({ start, length });
    par.Misspellings = flag | uint32_t(array->Entries.size());
    par.MisspellingData = 0;
    par.MisspellingArray = std::move(array);
}

const std::vector<TMisspelling>& GetMisspellings(const TPar& par, bool& extra)
{
    static std::vector<TMisspelling> scratch;
    extra = (par.Misspellings & kExtraFlag) != 0;
    scratch = Entries(par);
    return scratch;
}

bool MisspellingsInline(const TPar& par)
{
    return (par.Misspellings & kInlineForm) != 0;
}

} // namespace vel

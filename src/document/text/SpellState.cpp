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

// The paragraph a TSpellContentScope holds, and its content's hash once worked out.
thread_local const TPar* gHeldPar = nullptr;
thread_local size_t gHeldHash = 0;
thread_local bool gHeldKnown = false;

size_t SpellStateContentHash(const TPar& par)
{
    if (&par == gHeldPar && gHeldKnown)
        return gHeldHash;
    const std::span<const uint8_t> bytes = par.Content.Bytes();
    const size_t hash = std::hash<std::string_view> {}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (&par == gHeldPar) {
        gHeldHash = hash;
        gHeldKnown = true;
    }
    return hash;
}

bool ContentChangedSinceCheck(const TPar& par)
{
    const auto* print = dynamic_cast<const TSpellFingerprint*>(par.Extras().SpellData.get());
    return print && print->Hash != SpellStateContentHash(par);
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
    return dynamic_cast<TMisspellingArray*>(par.Extras().MisspellingArray.get());
}

int32_t InlineCount(const TPar& par)
{
    return int32_t((par.Extras().Misspellings >> 28) & 3);
}

std::vector<TMisspelling> Entries(const TPar& par)
{
    std::vector<TMisspelling> out;
    const TParExtras& state = par.Extras();
    if (state.Misspellings & kInlineForm) {
        const int32_t n = InlineCount(par);
        if (n > 0)
            out.push_back(Unpack(state.Misspellings & 0xFFFF));
        if (n > 1)
            out.push_back(Unpack(state.MisspellingData & 0xFFFF));
        if (n > 2)
            out.push_back(Unpack(state.MisspellingData >> 16));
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
    if (par.Extras().SpellGeneration == gGeneration && !ContentChangedSinceCheck(par))
        return;
    TParExtras& state = par.MutableExtras();
    state.SpellGeneration = gGeneration;
    state.SpellFrom = state.SpellTo = 0;
    state.MisspellingArray.reset();
    state.Misspellings = 0;
    state.MisspellingData = 0;
    auto print = std::make_unique<TSpellFingerprint>();
    print->Hash = SpellStateContentHash(par);
    state.SpellData = std::move(print);
    EngineService<IProofingService>().SpellStateReset(par);
}

void ResetSpellState(TPar& par)
{
    par.MutableExtras().SpellGeneration = gGeneration - 1;
    ResetSpellStateIfStale(par);
}

void MarkSpellChecked(TPar& par, int32_t from, int32_t to)
{
    if (from >= to)
        return;
    ResetSpellStateIfStale(par);
    TParExtras& state = par.MutableExtras();
    if (state.SpellFrom == 0 && state.SpellTo == 0) {
        state.SpellFrom = from;
        state.SpellTo = to;
    } else if (from <= state.SpellTo && to >= state.SpellFrom) {
        state.SpellFrom = std::min(state.SpellFrom, from);
        state.SpellTo = std::max(state.SpellTo, to);
    }
}

bool IsSpellCheckCurrent(const TPar& par, int32_t from, int32_t to)
{
    const TParExtras& state = par.Extras();
    return state.SpellGeneration == gGeneration && state.SpellFrom <= from && to <= state.SpellTo
        && !ContentChangedSinceCheck(par);
}

void AddMisspelling(TPar& par, int32_t start, int32_t length, bool extra)
{
    ResetSpellStateIfStale(par);
    TParExtras& state = par.MutableExtras();
    if (extra) {
        state.Misspellings |= kExtraFlag;
        return;
    }
    std::vector<TMisspelling> list = Entries(par);
    for (const TMisspelling& m : list)
        if (m.Start == start && m.Length == length)
            return;
    const bool keepsInline = (state.Misspellings & kInlineForm) || (state.Misspellings & ~kExtraFlag) == 0;
    const uint32_t flag = state.Misspellings & kExtraFlag;
    if (keepsInline && list.size() < 3 && start >= 0 && start < 1024 && length >= 0 && length < 64) {
        const uint16_t e = Pack(start, length);
        const size_t n = list.size();
        if (n == 0)
            state.Misspellings = (state.Misspellings & 0xFFFF0000u) | e;
        else if (n == 1)
            state.MisspellingData = (state.MisspellingData & 0xFFFF0000u) | e;
        else
            state.MisspellingData = (state.MisspellingData & 0xFFFFu) | (uint32_t(e) << 16);
        state.Misspellings
            = (state.Misspellings & ~0x30000000u) | kInlineForm | flag | (uint32_t(n + 1) << 28);
        return;
    }
    // The array form: the inline entries move into a new array when leaving the inline form.
    auto array = std::make_unique<TMisspellingArray>();
    array->Entries = std::move(list);
    array->Entries.push_back({ start, length });
    state.Misspellings = flag | uint32_t(array->Entries.size());
    state.MisspellingData = 0;
    state.MisspellingArray = std::move(array);
}

const std::vector<TMisspelling>& GetMisspellings(const TPar& par, bool& extra)
{
    static std::vector<TMisspelling> scratch;
    extra = (par.Extras().Misspellings & kExtraFlag) != 0;
    scratch = Entries(par);
    return scratch;
}

bool MisspellingsInline(const TPar& par)
{
    return (par.Extras().Misspellings & kInlineForm) != 0;
}

TSpellContentScope::TSpellContentScope(const TPar& par)
    : par_(par)
    , outerPar_(gHeldPar)
    , outerHash_(gHeldHash)
    , outerKnown_(gHeldKnown)
{
    if (gHeldPar != &par) {
        gHeldPar = &par;
        gHeldKnown = false;
    }
}

TSpellContentScope::~TSpellContentScope()
{
    gHeldPar = outerPar_;
    gHeldHash = outerHash_;
    gHeldKnown = outerKnown_;
}

} // namespace vel

/*
 * Keeps each paragraph's spelling findings in its extras, stamped with a generation and a hash of
 * the content, so that either a raised generation or an unreported edit makes them stale.
 * Staleness is found lazily: marking a range or adding a misspelling first clears findings that no
 * longer hold, while the queries only compare. An edit that is reported carries the surviving
 * marks over and leaves a recheck span, which later checked ranges shrink. Whether the findings
 * held has to be asked before the edit, since afterwards the hash no longer matches.
 */
#include "document/text/SpellState.h"

#include "document/interfaces/ProofingServices.h"
#include "document/model/Par.h"
#include "services/EngineServices.h"

#include <algorithm>
#include <functional>
#include <span>
#include <string_view>

namespace vel {

namespace {

// Compared with a paragraph's stamp for equality only, so any change of value makes the findings
// stamped earlier stale without visiting the paragraphs.
int32_t gGeneration = 0;

// Misspellings holds the inline flag in bit 31, the extra flag in bit 30, the inline count in bits
// 28 and 29 and the first entry in the low 16 bits; MisspellingData holds the second entry low and
// the third high. In the array form the low bits of Misspellings hold the array's size instead.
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
    // A stretch of the checked range left to be checked again after an edit (none when empty).
    int32_t RecheckFrom = 0;
    int32_t RecheckTo = 0;
};

TSpellFingerprint* FingerprintOf(const TPar& par)
{
    return dynamic_cast<TSpellFingerprint*>(par.Extras().SpellData.get());
}

// The paragraph a TSpellContentScope holds, and its content's hash once worked out.
thread_local const TPar* gHeldPar = nullptr;
thread_local size_t gHeldHash = 0;
thread_local bool gHeldKnown = false;

// Hashes the raw content bytes, codes included, so a change of codes alone also counts as a
// change. Inside a TSpellContentScope for this paragraph the first result is reused.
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

// False without a fingerprint: such a paragraph is judged by its generation alone.
bool ContentChangedSinceCheck(const TPar& par)
{
    const auto* print = dynamic_cast<const TSpellFingerprint*>(par.Extras().SpellData.get());
    return print && print->Hash != SpellStateContentHash(par);
}

// Ten bits of start and six of length: start 5, length 3 gives 5 * 64 + 3 = 323. The caller must
// keep start below 1024 and length below 64, or the fields run into each other.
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
    // Told last, when the paragraph already has its empty state and new fingerprint.
    EngineService<IProofingService>().SpellStateReset(par);
}

void ResetSpellState(TPar& par)
{
    // A stamp that differs from the current generation forces the reset below even when the
    // content is unchanged.
    par.MutableExtras().SpellGeneration = gGeneration - 1;
    ResetSpellStateIfStale(par);
}

void MarkSpellChecked(TPar& par, int32_t from, int32_t to)
{
    if (from >= to)
        return;
    ResetSpellStateIfStale(par);
    // Checking takes away from the recheck span only at its ends: of 10..30, a check of 5..20
    // leaves 20..30 and one of 20..40 leaves 10..20. A check of 15..20 leaves it whole, as one
    // pair of offsets cannot hold a gap.
    if (TSpellFingerprint* print = FingerprintOf(par); print && print->RecheckTo > print->RecheckFrom) {
        if (from <= print->RecheckFrom && to >= print->RecheckTo)
            print->RecheckFrom = print->RecheckTo = 0;
        else if (from <= print->RecheckFrom && to > print->RecheckFrom)
            print->RecheckFrom = to;
        else if (to >= print->RecheckTo && from < print->RecheckTo)
            print->RecheckTo = from;
    }
    TParExtras& state = par.MutableExtras();
    // 0..0 stands for nothing checked; a real range cannot look like it because empty ones were
    // turned away above.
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
    if (state.SpellGeneration != gGeneration || state.SpellFrom > from || to > state.SpellTo
        || ContentChangedSinceCheck(par))
        return false;
    const TSpellFingerprint* print = FingerprintOf(par);
    // Ranges are half-open, so one that merely touches the recheck span is still current.
    return !print || print->RecheckTo <= print->RecheckFrom || to <= print->RecheckFrom
        || from >= print->RecheckTo;
}

// True for every code from 0 to 13 except 10, and for the plain and the no-break space.
bool IsSpellTextStop(char16_t c)
{
    return (c >= 2 && c <= 9) || c == u' ' || c == 0xA0 || c == 13 || c == 11 || c == 12 || c < 2;
}

bool SpellStateHolds(const TPar& par)
{
    return par.Extras().SpellGeneration == gGeneration && FingerprintOf(par)
        && !ContentChangedSinceCheck(par);
}

void SpellTextEdited(TPar& par, bool held, int32_t at, int32_t removed, int32_t inserted)
{
    TSpellFingerprint* print = FingerprintOf(par);
    // A word of a language no checker serves may have gone with the edit: all is checked again.
    if (!held || !print || (par.Extras().Misspellings & kExtraFlag))
        return;
    TParExtras& state = par.MutableExtras();
    // Where an offset of the text before the edit stands after it; one inside the removed text
    // stands at the end of the new one.
    const auto moved = [&](int32_t x) {
        // With 2 characters at 10 replaced by 5, offset 8 stays, 11 becomes 15 and 20 becomes 23.
        if (x < at)
            return x;
        return x >= at + removed ? x - removed + inserted : at + inserted;
    };
    // The stretches about the edit: the one it touches and, for a word doubled across the space
    // between them, the ones before and after.
    TParText chars(par);
    const int32_t length = par.CharCount;
    const auto stop = [&](int32_t i) { return IsSpellTextStop(chars[size_t(i)]); };
    int32_t a = std::clamp(at, 0, length), b = std::clamp(at + inserted, a, length);
    // The first pass goes to the start of the touched stretch and over the stops before it, the
    // second to the start of the stretch before. In "one two three" an edit inside "two" gives a =
    // 0, and the walk below gives b = 13.
    for (int pass = 0; pass < 2; ++pass) {
        while (a > 0 && !stop(a - 1))
            --a;
        if (pass == 0)
            while (a > 0 && stop(a - 1))
                --a;
    }
    for (int pass = 0; pass < 2; ++pass) {
        while (b < length && !stop(b))
            ++b;
        if (pass == 0)
            while (b < length && stop(b))
                ++b;
    }
    // The marks inside those stretches go; the others stay, those after the edit moved.
    std::vector<TMisspelling> kept;
    for (const TMisspelling& m : Entries(par)) {
        const int32_t start = moved(m.Start), end = moved(m.Start + m.Length);
        // A mark that overlaps the removed text goes even if part of it survives.
        if (m.Start + m.Length <= at || m.Start >= at + removed)
            if (!(start >= a && end <= b))
                kept.push_back({ start, end - start });
    }
    state.MisspellingArray.reset();
    state.Misspellings = 0;
    state.MisspellingData = 0;
    if (state.SpellTo > state.SpellFrom) {
        state.SpellFrom = moved(state.SpellFrom);
        // At least one character stays in the range, so that it never collapses into an empty one.
        state.SpellTo = std::max(moved(state.SpellTo), state.SpellFrom + 1);
    }
    // A span still waiting from an earlier edit is merged in, along with whatever lies between the
    // two.
    if (print->RecheckTo > print->RecheckFrom) {
        a = std::min(a, moved(print->RecheckFrom));
        b = std::max(b, moved(print->RecheckTo));
    }
    print->RecheckFrom = a;
    print->RecheckTo = std::max(b, a + 1);
    // Must come before the marks are added again: AddMisspelling resets stale state, and with the
    // old hash it would wipe the ranges just set.
    print->Hash = SpellStateContentHash(par);
    for (const TMisspelling& m : kept)
        AddMisspelling(par, m.Start, m.Length, false);
}

// The caller must know that the findings held before the recoding; a new hash on outdated findings
// would make them pass as current.
void SpellContentRecoded(TPar& par)
{
    if (TSpellFingerprint* print = FingerprintOf(par); print && par.Extras().SpellGeneration == gGeneration)
        print->Hash = SpellStateContentHash(par);
}

bool SpellRecheckSpan(const TPar& par, int32_t& from, int32_t& to)
{
    const TSpellFingerprint* print = FingerprintOf(par);
    if (!print || print->RecheckTo <= print->RecheckFrom)
        return false;
    from = print->RecheckFrom;
    to = print->RecheckTo;
    return true;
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
    // Once in the array form the low bits are not zero, so later entries stay there until the
    // state is cleared. The extra flag alone does not prevent the inline form.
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
        // The count bits are cleared before the new count goes in. A first entry of start 5,
        // length 3 without the extra flag gives 0x90000143.
        state.Misspellings
            = (state.Misspellings & ~0x30000000u) | kInlineForm | flag | (uint32_t(n + 1) << 28);
        return;
    }
    // The array form: the inline entries move into a new array when leaving the inline form.
    auto array = std::make_unique<TMisspellingArray>();
    // The list already holds the earlier entries of either form, so the new array replaces an old
    // one completely.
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
    // A nested scope on the same paragraph keeps the hash already worked out; one on another
    // paragraph starts afresh.
    if (gHeldPar != &par) {
        gHeldPar = &par;
        gHeldKnown = false;
    }
}

TSpellContentScope::~TSpellContentScope()
{
    // Puts back what the enclosing scope held, which requires scopes to end in the reverse order
    // of their start.
    gHeldPar = outerPar_;
    gHeldHash = outerHash_;
    gHeldKnown = outerKnown_;
}

} // namespace vel

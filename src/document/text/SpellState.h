// A paragraph's spelling state: which part has been checked in which generation of the spellchecker,
// and its misspelled words, packed into two 32-bit fields while there are at most three short ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

class TPar;

struct TMisspelling {
    int32_t Start = 0;
    int32_t Length = 0;
};

// The spellchecker's generation counter; a paragraph whose state was made in another generation is
// stale. The spellchecker raises it when its lexicons or options change.
int32_t SpellGeneration();
void SetSpellGeneration(int32_t generation);

void ResetSpellStateIfStale(TPar& par);
// Forgets what was checked and found in the paragraph, whatever its generation.
void ResetSpellState(TPar& par);
// Adds a checked range: joined to the checked part when they overlap, touch or enclose each other,
// taken as it is when nothing was checked, otherwise ignored.
void MarkSpellChecked(TPar& par, int32_t from, int32_t to);
bool IsSpellCheckCurrent(const TPar& par, int32_t from, int32_t to);
// The characters that end a stretch of text the check takes as a whole (spaces, tabs, breaks).
bool IsSpellTextStop(char16_t c);
// Whether the paragraph's findings hold for its content as it is now (asked before an edit).
bool SpellStateHolds(const TPar& par);
// The paragraph's text changed at `at`: `removed` characters gave way to `inserted` ones. When its
// findings held before the edit (`held`), the marks away from the edit are kept (those after it
// moved by the change of length) and only the stretches about the edit, from the one before to the
// one after, are left to be checked again; otherwise its findings go at their next use.
void SpellTextEdited(TPar& par, bool held, int32_t at, int32_t removed, int32_t inserted);
// The paragraph's bytes changed but not its text or formats (its codes were brought into their usual
// form): findings that held before still hold.
void SpellContentRecoded(TPar& par);
// The part of the checked range still to be checked again after an edit: false when there is none.
bool SpellRecheckSpan(const TPar& par, int32_t& from, int32_t& to);
// Adds a misspelling; with `extra`, only the paragraph's extra mark is set.
void AddMisspelling(TPar& par, int32_t start, int32_t length, bool extra);
// The misspellings and the extra mark. Inline entries are unpacked into a program-wide scratch list
// that the next call reuses.
const std::vector<TMisspelling>& GetMisspellings(const TPar& par, bool& extra);
// Whether the paragraph keeps its misspellings inline (for tests and diagnostics).
bool MisspellingsInline(const TPar& par);

// While one lives, the paragraph's content stays as it is (a check of it runs without edits in
// between): the fingerprint its findings are kept with is worked out once, not at every step.
class TSpellContentScope {
public:
    explicit TSpellContentScope(const TPar& par);
    ~TSpellContentScope();
    TSpellContentScope(const TSpellContentScope&) = delete;
    TSpellContentScope& operator=(const TSpellContentScope&) = delete;
    const TPar& Par() const { return par_; }

private:
    const TPar& par_;
    const TPar* outerPar_;
    size_t outerHash_;
    bool outerKnown_;
};

} // namespace vel

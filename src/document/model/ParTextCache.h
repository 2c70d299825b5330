// Keeping the text of a paragraph that flows over many pages for its next page.
#pragma once

namespace vel {

class TPar;

// While one lives (one pagination pass, in which no text changes), a paragraph whose flow stops in the
// middle keeps its cached text for the flow that goes on with it: a paragraph of a thousand pages is
// read into the cache once, not once per page.
class TKeepParTextCache {
public:
    TKeepParTextCache();
    ~TKeepParTextCache();
    TKeepParTextCache(const TKeepParTextCache&) = delete;
    TKeepParTextCache& operator=(const TKeepParTextCache&) = delete;
};

// Sets the paragraph's cached text aside for its continuation (when a TKeepParTextCache lives and the
// paragraph is the cached one); the cache is then cleared.
void KeepCachedParText(const TPar& par);
// CacheParText for the continuation of a paragraph: the text set aside for it is taken back when its
// content buffer is still the one it was built from.
void CacheContinuedParText(const TPar& par);

} // namespace vel

// TStyleList: a document's style sheet. A style's position is its style number everywhere in the
// document; based-on and next-style links are indices into the same list.
#pragma once

#include "document/model/HandleRegistry.h"
#include "document/styles/Style.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vel {

class TDoc;
class TStyleList;

// What the style dialogs' snapshot learns from an import: which styles changed.
class IStyleChangeSink {
public:
    virtual ~IStyleChangeSink() = default;
    virtual void MarkStyleChanged(int32_t index) = 0;
};

// A request to copy styles from one sheet into another.
class TImportStylesInfo {
public:
    explicit TImportStylesInfo(const TStyleList* source)
        : Source(source)
    {
    }

    uint8_t Flags = 0; // bit 0: styles of the same name in the destination may be overwritten
    const TStyleList* Source = nullptr;
    std::vector<int32_t> Requested; // source indices still to import
    std::vector<int32_t> Imported; // destination indices that received a style, in order
};
inline constexpr uint8_t kImportOverwrite = 1;

class TStyleList {
public:
    TStyleList() = default;
    TStyleList(const TStyleList&) = delete;
    TStyleList& operator=(const TStyleList&) = delete;

    int32_t Count() const { return int32_t(styles_.size()); }
    bool IsValidIndex(int32_t index) const { return index >= 0 && index < Count(); }
    TStyle& operator[](int32_t index) { return *styles_[size_t(index)]; }
    const TStyle& operator[](int32_t index) const { return *styles_[size_t(index)]; }
    // The style at an index, or null outside the list.
    TStyle* At(int32_t index) { return IsValidIndex(index) ? styles_[size_t(index)].get() : nullptr; }
    const TStyle* At(int32_t index) const
    {
        return IsValidIndex(index) ? styles_[size_t(index)].get() : nullptr;
    }

    // A style owned by this list but not added: a copy of the source, or an empty style that will
    // follow itself once appended.
    std::unique_ptr<TStyle> NewStyle(const TStyle* source = nullptr);
    // Writes the style's future index into its style property and adds it.
    TStyle& Append(std::unique_ptr<TStyle> style);
    TStyle& AddStyle(const TStyle* source = nullptr);
    void Assign(const TStyleList& other);
    void Clear() { styles_.clear(); }
    // Removes a style, re-parenting its children and renumbering every link.
    void DeleteStyle(int32_t index);

    // Look-ups scan from the last style to the first (the highest index wins); -1 when none matches.
    int32_t FindByName(std::u16string_view name) const;
    int32_t FindByDisplayName(std::u16string_view name) const;
    int32_t FindStyle(std::u16string_view name) const;
    int32_t FindByKind(int32_t builtInId) const;
    int32_t FindByHotKey(uint32_t hotKey) const;
    int32_t FindByListLevel(TListHandle list, int32_t level) const;

    // Appends the parent, grandparent... of a style (not the style itself), stopping at a cycle or a
    // bad index.
    void GetBasedOnChain(int32_t index, std::vector<int32_t>& chain) const;
    // The styles based on a style, from the last down; recursively each one's own derived styles
    // follow right after it. A cyclic sheet is walked once.
    std::vector<int32_t> GetDerivedStyles(int32_t index, bool recursive) const;
    void GetDerivedStyles(int32_t index, std::vector<int32_t>& list, bool recursive) const;
    bool CanBaseOn(int32_t a, int32_t b) const;
    // Display names with their indices, from the last style to the first.
    void GetDisplayNames(std::vector<std::pair<std::u16string, int32_t>>& names) const;

    // The argument of a table of contents' \t switch ("name,level,name,level"): one level per style of
    // the list, 0 where none is given. False when nothing matched.
    bool ParseTocStyles(std::u16string_view text, std::vector<int32_t>& levels) const;

    std::u16string MakeUniqueName() const;
    void FixNamesAndHotKeys();
    void EnsureBuiltInStyles();

    // Copies the requested styles (and the styles they depend on) by name. With `ask` each overwrite
    // is confirmed by the user, and a cancel leaves this list unchanged.
    bool ImportStyles(TImportStylesInfo& info, IStyleChangeSink* snapshot, bool ask);

    TDoc* Doc = nullptr;

private:
    std::u16string MakeUniqueName(std::unordered_set<std::u16string>& taken, int& next) const;

    std::vector<std::unique_ptr<TStyle>> styles_;
};

} // namespace vel

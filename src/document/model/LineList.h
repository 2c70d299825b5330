// TLineList: a paragraph's laid-out lines, in order. One pointer wide, so that a paragraph that was
// never laid out pays for no more than that; the lines' count and room sit in front of the entries,
// with the zoom the lines' cached character widths were measured at.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace vel {

// Keeps an ordered array of line pointers in a single heap block, whose header carries the count,
// the room and the zoom mark. A null block stands for an empty list without a zoom, and the first
// push, reservation or zoom setting allocates one. Growing moves header and entries to a new
// block, which invalidates iterators and references into the list. The pointers are not owned:
// destroying or clearing the list leaves the TLine objects alone.
class TLine;

class TLineList {
public:
    using value_type = TLine*;
    using size_type = size_t;
    using iterator = TLine**;
    using const_iterator = TLine* const*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    TLineList() = default;
    TLineList(const TLineList&) = delete;
    TLineList& operator=(const TLineList&) = delete;
    TLineList(TLineList&& other) noexcept
        : block_(std::exchange(other.block_, nullptr))
    {
    }
    TLineList& operator=(TLineList&& other) noexcept
    {
        // Without this test a self-move would free the block and lose its entries.
        if (this != &other) {
            Free();
            block_ = std::exchange(other.block_, nullptr);
        }
        return *this;
    }
    ~TLineList() { Free(); }

    size_t size() const { return block_ ? block_->Size : 0; }
    bool empty() const { return size() == 0; }
    TLine** data() { return block_ ? block_->Entries() : nullptr; }
    TLine* const* data() const { return block_ ? block_->Entries() : nullptr; }

    // Without a block both ends are null, so loops over a list that was never filled run zero
    // times.
    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // Element access is unchecked: i must be below size(), and front and back need a non-empty
    // list.
    TLine*& operator[](size_t i) { return data()[i]; }
    TLine* operator[](size_t i) const { return data()[i]; }
    TLine*& front() { return data()[0]; }
    TLine* front() const { return data()[0]; }
    TLine*& back() { return data()[size() - 1]; }
    TLine* back() const { return data()[size() - 1]; }

    void push_back(TLine* line)
    {
        const size_t n = size();
        if (!block_ || n == block_->Capacity)
            Grow(n ? n * 2 : 1);
        block_->Entries()[n] = line;
        block_->Size = uint32_t(n + 1);
    }
    // Needs a non-empty list, or the unsigned count would wrap around.
    void pop_back() { --block_->Size; }
    // Keeps the room, as a paragraph laid out again usually needs as many lines.
    void clear()
    {
        // The zoom mark stays set; ForgetWidthsZoom is what removes it.
        if (block_)
            block_->Size = 0;
    }
    void resize(size_t n)
    {
        if (n > size()) {
            Grow(n);
            // size() is still the old count here, so exactly the added entries become null.
            std::memset(static_cast<void*>(block_->Entries() + size()), 0, (n - size()) * sizeof(TLine*));
        }
        // resize(0) on a list without a block has nothing to record.
        if (block_)
            block_->Size = uint32_t(n);
    }
    void reserve(size_t n) { Grow(n); }

    // The zoom key the lines' cached widths belong to; none until set, and again after Forget.
    std::optional<int32_t> WidthsZoom() const
    {
        return block_ && block_->HasZoom ? std::optional<int32_t>(block_->Zoom) : std::nullopt;
    }
    void SetWidthsZoom(int32_t zoom)
    {
        // Makes sure there is a header to write to, even in a list without lines.
        Grow(1);
        block_->Zoom = zoom;
        block_->HasZoom = 1;
    }
    void ForgetWidthsZoom()
    {
        if (block_)
            block_->HasZoom = 0;
    }

    operator std::vector<TLine*>() const { return { begin(), end() }; }
    friend bool operator==(const TLineList& a, const std::vector<TLine*>& b)
    {
        // The sizes are compared first because std::equal reads as many entries from b as a has.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    // The entries follow directly after this header in the same allocation.
    struct TBlock {
        uint32_t Size;
        uint32_t Capacity;
        int32_t Zoom;
        uint32_t HasZoom;
        TLine** Entries() { return reinterpret_cast<TLine**>(this + 1); }
    };
    // At 16 bytes the header keeps the entries behind it aligned for 8-byte pointers.
    static_assert(sizeof(TBlock) == 16);

    // Allocates exactly the capacity asked for and never shrinks. The old block is released only
    // after the new one is filled, so a failed allocation leaves the list unchanged.
    void Grow(size_t capacity)
    {
        if (block_ && capacity <= block_->Capacity)
            return;
        auto* block = static_cast<TBlock*>(::operator new(sizeof(TBlock) + capacity * sizeof(TLine*)));
        block->Size = uint32_t(size());
        block->Capacity = uint32_t(capacity);
        // The zoom mark moves along, so adding lines doesn't lose it.
        block->Zoom = block_ ? block_->Zoom : 0;
        block->HasZoom = block_ ? block_->HasZoom : 0;
        if (block_) {
            std::memcpy(
                static_cast<void*>(block->Entries()), block_->Entries(), block_->Size * sizeof(TLine*));
            ::operator delete(block_);
        }
        block_ = block;
    }
    void Free()
    {
        ::operator delete(block_);
        // Leaves a valid empty list, which the move assignment relies on before it takes the other
        // block.
        block_ = nullptr;
    }

    TBlock* block_ = nullptr;
};

} // namespace vel

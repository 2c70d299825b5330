// TDocExtensions: what the layers above the model keep about one open document, each kind of state in
// an object of its own type (the page view's arrangement, the caret, the paint state, the find session,
// the load record, the editing engine's state...). A registry belongs to the document (TDoc, for what
// the engine keeps about the document) or to its window (IDocWindow, for what only a window has: the
// heading under the mouse, the panels' choices). An extension is made on first use and freed with the
// registry's owner, so nothing kept about a document outlives it, and a later document never meets
// the state of an earlier one at the same address.
//
//     struct TZoomMemory { int32_t Zoom = 100; };
//     doc.Extension<TZoomMemory>().Zoom = 150;        // made here on first use
//     if (const TZoomMemory* z = doc.FindExtension<TZoomMemory>()) ...   // null when never made
//
// Each type names its own slot: a state type defined in an unnamed namespace is private to its file.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace vel {

class TDocExtensions {
public:
    TDocExtensions() = default;
    ~TDocExtensions() { Clear(); }
    TDocExtensions(const TDocExtensions&) = delete;
    TDocExtensions& operator=(const TDocExtensions&) = delete;

    // The extension of the type, made value-initialised when there is none yet.
    template <class T> T& Get()
    {
        static_assert(std::is_same_v<T, std::remove_cv_t<T>>, "an extension is named by its plain type");
        if (T* found = Find<T>())
            return *found;
        auto slot = std::make_unique<TSlot<T>>();
        T& value = slot->Value;
        Place(KeyOf<T>(), std::move(slot));
        return value;
    }
    // The extension of the type, or null when none was made (or it was dropped).
    template <class T> T* Find() const
    {
        const size_t key = KeyOf<T>();
        return key < slots_.size() && slots_[key] ? &static_cast<TSlot<T>&>(*slots_[key]).Value : nullptr;
    }
    // Frees the extension of the type; the next Get makes a fresh one.
    template <class T> void Drop() { Free(KeyOf<T>()); }
    // Frees every extension, the newest first (one made while they are freed is freed too).
    void Clear();
    // The extensions this registry holds.
    size_t Count() const { return order_.size(); }
    // The extensions held by every registry of the program together: a document that was freed
    // leaves none behind.
    static size_t LiveCount();

private:
    struct TSlotBase {
        TSlotBase();
        virtual ~TSlotBase();
        TSlotBase(const TSlotBase&) = delete;
        TSlotBase& operator=(const TSlotBase&) = delete;
    };
    template <class T> struct TSlot final : TSlotBase {
        T Value {};
    };

    // Each type's key, handed out on its first use in the run: an index into the slots.
    static size_t NewKey();
    template <class T> static size_t KeyOf()
    {
        static const size_t key = NewKey();
        return key;
    }
    void Place(size_t key, std::unique_ptr<TSlotBase> slot);
    void Free(size_t key);

    std::vector<std::unique_ptr<TSlotBase>> slots_; // by key; null where the type has none
    std::vector<size_t> order_; // the keys held, in the order they were made
};

} // namespace vel

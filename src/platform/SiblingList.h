// An ordered list of siblings (a transform's children, a scene's roots) that lets an entry go in constant
// time while keeping the order of the rest: every pooled object sits under one parent and each spawn and
// return takes one out of a long list.
#pragma once

#include "platform/Assert.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vh {

// Each entry knows its slot in the list it is in, found through SiblingSlot(T*) (a free function next to T).
// A removed entry leaves a hole that walks step over; the holes are squeezed out once they outnumber the
// entries, never while a walk that holds a Walk guard is on the list (its slot numbers would move under it).
// Each entry also carries up to kMarks marks, read through SiblingMarks(const T*) when it goes in and when its
// owner says they changed (Remark), so the last marked entry before a slot is found 64 slots at a time: a
// search back through thousands of pooled siblings that hold nothing costs a few words, not a walk.
template <typename T> class SiblingList {
public:
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    static constexpr int kMarks = 3;
    static constexpr size_t kNone = SIZE_MAX;

    class Sentinel {};
    // Reads the list afresh at every step, so an entry appended during a walk is reached and a hole is
    // stepped over.
    class Iterator {
    public:
        Iterator(const std::vector<T*>* items, size_t at) : items_(items), at_(at) { Skip(); }
        T* operator*() const { return (*items_)[at_]; }
        Iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        bool operator==(Sentinel) const { return at_ >= items_->size(); }

    private:
        void Skip() {
            while (at_ < items_->size() && !(*items_)[at_])
                ++at_;
        }
        const std::vector<T*>* items_;
        size_t at_;
    };

    // Held by a walk whose steps may run game code that moves objects in and out of this list.
    class Walk {
    public:
        explicit Walk(const SiblingList& list) : list_(&list) { ++list_->walks_; }
        ~Walk() { --list_->walks_; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;

    private:
        const SiblingList* list_;
    };

    Iterator begin() const { return Iterator(&items_, 0); }
    Sentinel end() const { return {}; }
    size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }

    // The entry at an index counted over entries (holes do not count): direct without holes, linear with.
    T* at(size_t index) const {
        if (live_ == items_.size())
            return items_[index];
        for (T* item : items_) {
            if (item && index-- == 0)
                return item;
        }
        VH_ASSERT(false, "sibling index out of range");
        return nullptr;
    }
    size_t IndexOf(const T* item) const {
        size_t index = 0;
        for (T* other : items_) {
            if (other == item)
                return index;
            if (other)
                ++index;
        }
        return live_;
    }
    bool Contains(const T* item) const {
        uint32_t slot = SiblingSlot(const_cast<T*>(item));
        return slot < items_.size() && items_[slot] == item;
    }

    // Raw slots, holes included, for walks that step over holes themselves (by index, walking backwards).
    size_t slotCount() const { return items_.size(); }
    T* slot(size_t i) const { return items_[i]; }

    void PushBack(T* item) {
        SqueezeIfSparse();
        SiblingSlot(item) = static_cast<uint32_t>(items_.size());
        items_.push_back(item);
        ++live_;
        SetMarks(items_.size() - 1, SiblingMarks(item));
    }

    // Reads the entry's marks again; an item that is not in this list is passed over.
    void Remark(const T* item) {
        if (Contains(item))
            SetMarks(SiblingSlot(const_cast<T*>(item)), SiblingMarks(item));
    }

    // The slot of the last entry before slot `end` that carries the mark, or kNone.
    size_t LastMarkedBefore(size_t end, int mark) const {
        const std::vector<uint64_t>& bits = marks_[mark];
        end = std::min(end, items_.size());
        size_t word = end / 64;
        uint64_t w = word < bits.size() && end % 64 != 0 ? bits[word] & ((uint64_t{1} << (end % 64)) - 1) : 0;
        while (w == 0) {
            if (word == 0)
                return kNone;
            --word;
            w = word < bits.size() ? bits[word] : 0;
        }
        return word * 64 + 63 - static_cast<size_t>(std::countl_zero(w));
    }

    void Erase(T* item) {
        uint32_t& slot = SiblingSlot(item);
        VH_ASSERT(slot < items_.size() && items_[slot] == item, "entry is not in this sibling list");
        SetMarks(slot, 0);
        items_[slot] = nullptr;
        slot = kNoSlot;
        --live_;
        // Holes at the end go at once: an object created under a parent leaves the root list this way.
        while (!items_.empty() && !items_.back())
            items_.pop_back();
        SqueezeIfSparse();
    }

    // Linear: only for explicit reordering (SetSiblingIndex), never on a per-spawn path.
    void Insert(size_t index, T* item) {
        Squeeze();
        // A walk on the list keeps its holes: count the index over entries.
        size_t raw = 0;
        for (size_t seen = 0; raw < items_.size() && (seen < index || !items_[raw]); ++raw) {
            if (items_[raw])
                ++seen;
        }
        index = raw;
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
        ++live_;
        for (size_t i = index; i < items_.size(); ++i)
            if (items_[i])
                SiblingSlot(items_[i]) = static_cast<uint32_t>(i);
        RemarkAll();
    }

    std::vector<T*> ToVector() const {
        std::vector<T*> out;
        out.reserve(live_);
        for (T* item : items_) {
            if (item)
                out.push_back(item);
        }
        return out;
    }

private:
    void SqueezeIfSparse() {
        const size_t holes = items_.size() - live_;
        if (holes >= 8 && holes > live_)
            Squeeze();
    }
    void Squeeze() {
        if (walks_ != 0 || live_ == items_.size())
            return;
        size_t out = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (T* item = items_[i]) {
                SiblingSlot(item) = static_cast<uint32_t>(out);
                items_[out++] = item;
            }
        }
        items_.resize(out);
        RemarkAll();
    }

    void SetMarks(size_t slot, uint8_t marks) {
        const size_t word = slot / 64;
        const uint64_t bit = uint64_t{1} << (slot % 64);
        for (int m = 0; m < kMarks; ++m) {
            std::vector<uint64_t>& bits = marks_[m];
            if (marks & (1u << m)) {
                if (bits.size() <= word)
                    bits.resize(word + 1, 0);
                bits[word] |= bit;
            } else if (word < bits.size()) {
                bits[word] &= ~bit;
            }
        }
    }
    // Every slot's marks afresh, after the slots moved.
    void RemarkAll() {
        for (std::vector<uint64_t>& bits : marks_)
            std::fill(bits.begin(), bits.end(), 0);
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i])
                SetMarks(i, SiblingMarks(items_[i]));
    }

    std::vector<T*> items_;
    std::vector<uint64_t> marks_[kMarks];
    size_t live_ = 0;
    mutable int walks_ = 0;
};

} // namespace vh

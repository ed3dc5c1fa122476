// Multicast events. Handlers run synchronously in subscription order. A raise walks a snapshot: a handler
// added during a raise is first called by the next raise, a handler removed during a raise is not called
// after its removal. Subscribing returns a token that unsubscribes when it is reset or destroyed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace vh {

namespace detail {

class EventImplBase {
public:
    virtual ~EventImplBase() = default;
    virtual void Remove(uint64_t id) = 0;
};

} // namespace detail

class [[nodiscard]] EventToken {
public:
    EventToken() = default;
    EventToken(std::weak_ptr<detail::EventImplBase> event, uint64_t id) : event_(std::move(event)), id_(id) {}
    EventToken(EventToken&& o) noexcept : event_(std::move(o.event_)), id_(o.id_) { o.id_ = 0; }
    EventToken& operator=(EventToken&& o) noexcept {
        if (this != &o) {
            Reset();
            event_ = std::move(o.event_);
            id_ = o.id_;
            o.id_ = 0;
        }
        return *this;
    }
    EventToken(const EventToken&) = delete;
    EventToken& operator=(const EventToken&) = delete;
    ~EventToken() { Reset(); }

    void Reset() {
        if (id_ != 0) {
            if (auto event = event_.lock())
                event->Remove(id_);
        }
        event_.reset();
        id_ = 0;
    }
    bool IsSubscribed() const { return id_ != 0 && !event_.expired(); }

private:
    std::weak_ptr<detail::EventImplBase> event_;
    uint64_t id_ = 0;
};

template <typename... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : impl_(std::make_shared<Impl>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    EventToken Subscribe(Handler handler) {
        uint64_t id = impl_->nextId++;
        impl_->handlers.push_back({id, std::move(handler), false});
        ++impl_->live;
        return EventToken(impl_, id);
    }

    void Raise(Args... args) const {
        // Keep the list alive even if a handler drops the last owner of this event.
        std::shared_ptr<Impl> impl = impl_;
        if (impl->live == 0)
            return;
        size_t count = impl->handlers.size();
        ++impl->raising;
        // A deque keeps element addresses stable while handlers subscribe during the walk.
        for (size_t i = 0; i < count; ++i) {
            Entry& entry = impl->handlers[i];
            if (!entry.removed)
                entry.handler(args...);
        }
        if (--impl->raising == 0)
            impl->Compact();
    }

    int SubscriberCount() const { return impl_->live; }
    void Clear() {
        for (Entry& entry : impl_->handlers)
            entry.removed = true;
        impl_->live = 0;
        impl_->dirty = true;
        impl_->Compact();
    }

private:
    struct Entry {
        uint64_t id;
        Handler handler;
        bool removed;
    };

    struct Impl : detail::EventImplBase {
        std::deque<Entry> handlers;
        uint64_t nextId = 1;
        int raising = 0;
        int live = 0;
        // Removed entries that still hold their handler (removed while a raise ran).
        int heldHandlers = 0;
        bool dirty = false;

        void Remove(uint64_t id) override {
            // Ids grow along the list (entries join at the back and compaction keeps the order), so the
            // entry is found by halving: a crowd of listeners leaving one by one stays cheap.
            auto it = std::lower_bound(handlers.begin(), handlers.end(), id,
                                       [](const Entry& e, uint64_t key) { return e.id < key; });
            if (it == handlers.end() || it->id != id || it->removed)
                return;
            it->removed = true;
            // Its captures go now unless a raise may be running it (a handler removing itself).
            if (raising == 0)
                it->handler = nullptr;
            else
                ++heldHandlers;
            --live;
            dirty = true;
            Compact();
        }
        void Compact() {
            // Never erase while a raise is walking the list; the outermost raise compacts on its way out. The
            // removed entries are swept once they outnumber the live ones, so each removal costs a constant
            // share of a sweep instead of a whole one (a crowd of creeps leaving is linear, not quadratic).
            if (raising > 0 || !dirty)
                return;
            // Handlers removed during a raise were kept while it might be running them; let their captures go.
            if (heldHandlers > 0) {
                for (Entry& e : handlers)
                    if (e.removed)
                        e.handler = nullptr;
                heldHandlers = 0;
            }
            const size_t removed = handlers.size() - static_cast<size_t>(live);
            if (live > 0 && removed <= static_cast<size_t>(live))
                return;
            std::erase_if(handlers, [](const Entry& e) { return e.removed; });
            dirty = false;
        }
    };

    std::shared_ptr<Impl> impl_;
};

} // namespace vh

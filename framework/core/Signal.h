#pragma once
// A list of observers that a model calls when it changes, without any toolkit: the model
// emits, whoever subscribed hears it, in the order of subscription.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <class... Args>
class CSignal {
public:
    using Slot = std::function<void(Args...)>;
    /// Names one subscription, for Disconnect; never 0.
    using Connection = std::uint64_t;

    CSignal() = default;
    CSignal(const CSignal&) = delete;
    CSignal& operator=(const CSignal&) = delete;

    Connection Connect(Slot slot) {
        m_slots.push_back({++m_nLastId, std::move(slot)});
        return m_nLastId;
    }
    /// Ends a subscription; an unknown or 0 connection does nothing. A slot may
    /// disconnect itself or another while the signal is emitted.
    void Disconnect(Connection id) {
        for (Entry& entry : m_slots)
            if (entry.id == id) entry.id = 0;
        if (m_nEmitting == 0) Compact();
    }
    /// Calls every slot connected before the call, each once.
    void Emit(Args... args) {
        ++m_nEmitting;
        const std::size_t count = m_slots.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (m_slots[i].id == 0) continue;
            // A copy: a slot that connects another may move the list under it.
            const Slot slot = m_slots[i].slot;
            slot(args...);
        }
        if (--m_nEmitting == 0) Compact();
    }
    bool IsEmpty() const {
        for (const Entry& entry : m_slots)
            if (entry.id != 0) return false;
        return true;
    }

private:
    struct Entry {
        Connection id;
        Slot slot;
    };
    void Compact() { std::erase_if(m_slots, [](const Entry& e) { return e.id == 0; }); }

    std::vector<Entry> m_slots;
    Connection m_nLastId = 0;
    int m_nEmitting = 0;
};

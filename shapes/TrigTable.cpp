/*
 * Builds cosine and sine tables on demand, one per count, and hands out plain pointers to them. A
 * lookup first reads an atomic slot without locking; on a miss it takes the mutex, looks again,
 * builds and publishes. The slots, the owning vector and the running total live together in one
 * function-local static.
 */
#include "shapes/TrigTable.h"

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

constexpr double kTwoPi = 6.283185307179586;

/// Built tables never move or go away while the process runs: readers hold plain pointers.
struct TableStore {
    std::array<std::atomic<const CTrigTable*>, CTrigTable::kMaxCount + 1> published{};
    std::mutex building;
    std::vector<std::unique_ptr<const CTrigTable>> owned;
    std::int64_t entries = 0;
};

TableStore& Store() {
    static TableStore store;
    return store;
}

}  // namespace

double CTrigTable::Angle(int k, int count) { return double(k) * kTwoPi / double(count); }

CTrigTable::CTrigTable(int count) : m_cos(std::size_t(count)), m_sin(std::size_t(count)) {
    for (int k = 0; k < count; ++k) {
        const double t = Angle(k, count);
        m_cos[std::size_t(k)] = std::cos(t);
        m_sin[std::size_t(k)] = std::sin(t);
    }
}

const CTrigTable* CTrigTable::ForCount(int count) {
    if (count < 1 || count > kMaxCount) return nullptr;
    TableStore& store = Store();
    if (const CTrigTable* table = store.published[std::size_t(count)].load(std::memory_order_acquire)) return table;
    const std::lock_guard<std::mutex> lock(store.building);
    // Another thread may have built this table while this one waited; relaxed is enough because
    // the mutex already orders the two.
    if (const CTrigTable* table = store.published[std::size_t(count)].load(std::memory_order_relaxed)) return table;
    if (store.entries + count > kMaxEntries) return nullptr;
    store.owned.push_back(std::make_unique<const CTrigTable>(count));
    store.entries += count;
    const CTrigTable* table = store.owned.back().get();
    // Release pairs with the acquire load above, so a reader that sees the pointer also sees the
    // filled vectors.
    store.published[std::size_t(count)].store(table, std::memory_order_release);
    return table;
}

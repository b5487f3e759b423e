#pragma once
// A number that tells drawing resources apart for the backends' caches (a freed asset's address may be
// reused; its number never is).
#include <atomic>
#include <cstdint>

namespace cb {

inline std::uint64_t newAssetUid() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

}  // namespace cb

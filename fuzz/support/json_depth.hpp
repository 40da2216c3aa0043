#pragma once

#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace fendrel::fuzz {

// The JSON library writes and compares values recursively, so the harness leaves values nested
// deeper than this alone rather than overflow its own stack. The code under test reads them
// without recursion, so deep values still go through it.
inline constexpr std::size_t kMaxHarnessDepth = 512;

// How deeply arrays and objects nest in the value, counted without recursion.
inline std::size_t json_depth(const nlohmann::json& value) {
    std::size_t deepest = 0;
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) {
            continue;
        }
        deepest = std::max(deepest, depth);
        for (const auto& child : *node) {
            pending.emplace_back(&child, depth + 1);
        }
    }
    return deepest;
}

inline bool is_shallow(const nlohmann::json& value) {
    return json_depth(value) <= kMaxHarnessDepth;
}

}  // namespace fendrel::fuzz

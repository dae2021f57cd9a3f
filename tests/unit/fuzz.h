// A seeded, bounded mutation test for our own parsers: each target names small valid inputs and
// a function that parses bytes; the test feeds it mutated copies under the sanitizers. Targets
// register themselves, so that every decoder adds its row in its own file.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

struct Target {
    std::string name;
    std::vector<std::vector<std::uint8_t>> seeds;
    std::function<void(std::span<const std::uint8_t>)> parse;
};

std::vector<Target>& targets();

struct Register {
    explicit Register(Target target) { targets().push_back(std::move(target)); }
};

} // namespace fuzz

#include "core/byte_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

using kaxo::BadBytes;
using kaxo::ByteReader;

constexpr std::array<std::uint8_t, 8> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};

TEST(ByteReader, ReadsEachWidthInBothOrders) {
    // The values as Python's int.from_bytes reads the same bytes.
    struct Case {
        const char* name;
        std::function<std::uint32_t(ByteReader&)> read;
        std::uint32_t first, last; // at the start, and in the last bytes (read unsigned)
        std::size_t width;
    } cases[] = {
        {"u8", [](ByteReader& r) { return r.u8(); }, 0x01, 0x88, 1},
        {"le16", [](ByteReader& r) { return r.le16(); }, 0x0201, 0x8807, 2},
        {"le24", [](ByteReader& r) { return r.le24(); }, 0x030201, 0x880706, 3},
        {"le32", [](ByteReader& r) { return r.le32(); }, 0x04030201, 0x88070605, 4},
        {"be16", [](ByteReader& r) { return r.be16(); }, 0x0102, 0x0788, 2},
        {"be32", [](ByteReader& r) { return r.be32(); }, 0x01020304, 0x05060788, 4},
    };
    for (const Case& c : cases) {
        ByteReader in(bytes);
        EXPECT_EQ(c.read(in), c.first) << c.name;
        EXPECT_EQ(in.at(), c.width) << c.name;
        in.seek(bytes.size() - c.width);
        EXPECT_EQ(c.read(in), c.last) << c.name;
        EXPECT_EQ(in.left(), 0u) << c.name;
        // One byte short of a value: refused, and the cursor stays put.
        in.seek(bytes.size() - c.width + 1);
        EXPECT_THROW(c.read(in), BadBytes) << c.name;
        EXPECT_EQ(in.at(), bytes.size() - c.width + 1) << c.name;
    }
}

TEST(ByteReader, TakesSkipsAndSeeksUpToTheEndButNotPastIt) {
    ByteReader in(bytes);
    const auto part = in.take(3);
    EXPECT_EQ(part.data(), bytes.data());
    EXPECT_EQ(part.size(), 3u);
    in.skip(5);
    EXPECT_EQ(in.left(), 0u);
    EXPECT_EQ(in.take(0).size(), 0u);
    EXPECT_THROW(in.skip(1), BadBytes);
    EXPECT_THROW(in.u8(), BadBytes);
    in.seek(bytes.size());
    EXPECT_THROW(in.seek(bytes.size() + 1), BadBytes);
    in.seek(2);
    // A count that wraps around the size is as short as any other.
    EXPECT_THROW(in.take(static_cast<std::size_t>(-1)), BadBytes);
    EXPECT_EQ(in.u8(), 0x03);
}

TEST(ByteReader, TagsTakeTheirBytesWhetherOrNotTheyMatch) {
    constexpr std::array<std::uint8_t, 6> riff = {'R', 'I', 'F', 'F', 0xE9, 'x'};
    ByteReader in(riff);
    EXPECT_TRUE(in.tag("RIFF"));
    EXPECT_EQ(in.at(), 4u);
    // A byte above 127 is compared as the byte it is, not as a negative character.
    EXPECT_TRUE(in.tag("\xE9"));
    EXPECT_FALSE(in.tag("y"));
    EXPECT_EQ(in.left(), 0u);
    in.seek(2);
    EXPECT_THROW(in.tag("FF\xE9xz"), BadBytes);
}

TEST(ByteReader, RequireRefusesWithTheSameFailure) {
    EXPECT_NO_THROW(kaxo::require(true));
    EXPECT_THROW(kaxo::require(false), BadBytes);
    ByteReader empty({});
    EXPECT_THROW(empty.u8(), BadBytes);
}

} // namespace

/*
 * Checks the recognition of image types by their leading bytes, the helpers for file extensions
 * and endings, and the splitting of names that join an archive and its entry. The table of image
 * cases runs through two helpers, one that fills up short heads and one that turns the answer into
 * text.
 */
#include "core/util.h"
#include "core/zip_names.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Pads with zeros to 12 bytes, because image_type answers null for fewer: {0, 0, 2} arrives as
// those three bytes and nine zeros. The result is read after `head` is gone, so it must not point
// into it.
const char* type_of(std::vector<std::uint8_t> head) {
    head.resize(std::max<std::size_t>(head.size(), 12), 0);
    return kaxo::image_type(head);
}

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Turns null into text, so that a missing type can be compared by content like a found one.
std::string name(const char* type) {
    return type ? type : "none";
}

} // namespace

TEST(ImageType, Signatures) {
    struct Case {
        std::vector<std::uint8_t> head;
        const char* expected;
    };
    const Case cases[] = {
        {{0x0A, 5, 1}, "PCX"},
        {bytes("BM"), "BMP"},
        {bytes("GIF87a"), "GIF"},
        {bytes("GIF89a"), "GIF"},
        {bytes("GIF8xb"), nullptr},
        {bytes("RIFF....WEBP"), "WEP"},
        {bytes("RIFF....WAVE"), nullptr},
        {bytes("qoif"), "QOI"},
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, "PNG"},
        {{0xFF, 0xD8, 0xFF}, "JPG"},
        {{0, 0, 2}, "TGA"},
        {{0, 0, 10}, "TGA"},
        {{0, 2, 2}, nullptr},
        {{'B', 0, 2}, "TGA"}, // "B" without "M": the TGA test decides
    };
    for (const Case& c : cases)
        EXPECT_EQ(name(type_of(c.head)), name(c.expected));
}

TEST(ImageType, NeedsTwelveBytes) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0};
    EXPECT_EQ(kaxo::image_type(png), nullptr);
    png.push_back(0);
    EXPECT_STREQ(kaxo::image_type(png), "PNG");
}

TEST(Util, ExtensionsAndEndings) {
    EXPECT_STREQ(ut_file_extension(".profile"), "");
    EXPECT_STREQ(ut_file_extension("a.b.png"), "png");
    EXPECT_STREQ(ut_file_extension("readme"), "");
    EXPECT_TRUE(ut_ends_with("/games/kaxo.exe", "KAXO.EXE"));
    EXPECT_FALSE(ut_ends_with("exe", "KAXO.EXE"));
    EXPECT_FALSE(ut_ends_with(nullptr, "x"));
}

TEST(ZipNames, SplitAtTheFirstEqualsSign) {
    const auto split = kaxo::split_entry_name("a.zip=dir/b=c.txt");
    ASSERT_TRUE(split);
    EXPECT_EQ(split->archive, "a.zip");
    EXPECT_EQ(split->entry, "dir/b=c.txt");
    EXPECT_FALSE(kaxo::split_entry_name("plain.js"));
    EXPECT_FALSE(check_zipfile1("plain.js"));
    // Unlike the plain name, this one does split at its equals sign; it fails for want of the
    // archive.
    EXPECT_FALSE(check_zipfile1("missing.zip=a"));
}

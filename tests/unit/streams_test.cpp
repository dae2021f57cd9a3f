/*
 * Reads streams held in memory through Allegro's own PACKFILE calls, one over a fixed buffer and
 * one over a ByteArray that can still grow. Each test runs between its own install_allegro,
 * without a system driver, and allegro_exit, and a stream that was opened is closed before that,
 * ahead of the array behind it.
 */
#include "core/arrays.h"
#include "core/streams.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

class Streams : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, nullptr), 0); }
    void TearDown() override { allegro_exit(); }
};

kaxo::Buffer buffer_of(const char* text) {
    kaxo::Buffer b = kaxo::Buffer::allocate(std::strlen(text));
    std::memcpy(b.data(), text, b.size());
    return b;
}

} // namespace

TEST_F(Streams, MemoryStreamReadsSeeksAndUngets) {
    PACKFILE* f = kaxo::open_memory_stream(buffer_of("abcdef"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pack_getc(f), 'a');
    EXPECT_EQ(pack_ungetc('x', f), EOF) << "only the byte just read can go back";
    EXPECT_EQ(pack_ungetc('a', f), 'a');
    // Four zeroed bytes for three read leave out[3] as the terminator that the string comparison
    // needs.
    char out[4] = {};
    EXPECT_EQ(pack_fread(out, 3, f), 3);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(pack_fseek(f, 100), -1) << "a seek past the end stops at the end";
    EXPECT_EQ(pack_getc(f), EOF);
    EXPECT_TRUE(pack_feof(f));
    EXPECT_EQ(pack_putc('z', f), EOF);
    pack_fclose(f);
}

TEST_F(Streams, EmptyBufferGivesNoStream) {
    EXPECT_EQ(kaxo::open_memory_stream({}), nullptr);
}

TEST_F(Streams, ByteArrayStreamSeesTheCurrentLength) {
    ByteArray* array = ByteArray_create();
    ASSERT_NE(array, nullptr);
    for (int b : {1, 2, 3})
        ByteArray_push(array, b);
    PACKFILE* f = open_bytearray(array);
    ASSERT_NE(f, nullptr);
    // The seek counts from position 0 and lands on the end. The EOF met there must not stick,
    // because index 3 becomes readable once a fourth byte is pushed.
    EXPECT_EQ(pack_fseek(f, 3), 0);
    EXPECT_EQ(pack_getc(f), EOF);
    ByteArray_push(array, 4);
    EXPECT_EQ(pack_getc(f), 4) << "a byte pushed after opening is seen";
    pack_fclose(f);
    EXPECT_EQ(array->length, 4u) << "closing the stream leaves the array alone";
    ByteArray_destroy(array);
}

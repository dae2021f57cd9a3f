// The byte movers of the Curl module: received bytes into a ByteArray, uploads out of one.
#include "curl.dxelib/transfer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using kaxo::ByteArrayPtr;
using kaxo::Curl_read_callback;
using kaxo::Curl_write_callback;

TEST(CurlTransfer, AppendingAtOnceGrowsLikeOneByteAtATime) {
    ByteArrayPtr bulk(ByteArray_create());
    ByteArrayPtr single(ByteArray_create());
    std::vector<std::uint8_t> bytes(100000);
    std::iota(bytes.begin(), bytes.end(), 0);
    // Fourteen blocks of 7000 and a last one of 2000. The capacities are compared too, so
    // appending a block has to end at the same allocation as single pushes.
    for (std::size_t done = 0; done < bytes.size(); done += 7000) {
        const std::size_t n = std::min<std::size_t>(7000, bytes.size() - done);
        EXPECT_EQ(
            Curl_write_callback(reinterpret_cast<char*>(bytes.data() + done), 1, n, bulk.get()), n);
    }
    for (std::uint8_t b : bytes)
        ASSERT_GE(ByteArray_push(single.get(), b), 0);
    EXPECT_EQ(bulk->length, bytes.size());
    EXPECT_EQ(bulk->alloc_size, single->alloc_size);
    EXPECT_EQ(std::memcmp(bulk->data, bytes.data(), bytes.size()), 0);
    // Without an array nothing is stored; a count other than the one offered makes libcurl abort
    // the transfer.
    EXPECT_EQ(Curl_write_callback(reinterpret_cast<char*>(bytes.data()), 1, 1, nullptr), 0u);
}

TEST(CurlTransfer, AnUploadComesOutInPiecesAndEnds) {
    ByteArrayPtr source(ByteArray_create());
    for (int i = 0; i < 10; ++i)
        ByteArray_push(source.get(), i);
    kaxo::UploadSource upload{source.get(), 0};
    char buffer[4];
    std::vector<char> sent;
    // Ten bytes through a buffer of four come as 4, 4 and 2. The 0 after that tells libcurl that
    // the upload is complete.
    for (std::size_t n; (n = Curl_read_callback(buffer, 1, sizeof buffer, &upload)) > 0;)
        sent.insert(sent.end(), buffer, buffer + n);
    EXPECT_EQ(sent, (std::vector<char>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(upload.put_position, 10u);
    kaxo::UploadSource none{};
    EXPECT_EQ(Curl_read_callback(buffer, 1, sizeof buffer, &none), 0u);
    // Bytes are available again here, so the 0 below comes from the item size of 0 alone.
    upload.put_position = 0;
    EXPECT_EQ(Curl_read_callback(buffer, 0, sizeof buffer, &upload), 0u);
}

} // namespace

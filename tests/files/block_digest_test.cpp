#include "files/block_digest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tembrix {
namespace {

std::string bytesOf(std::size_t size) {
    std::string s(size, '\0');
    std::uint32_t x = 12345;
    for (char& c : s) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    return s;
}

std::uint64_t digestInPieces(const std::string& s, std::size_t piece) {
    BlockDigest d;
    for (std::size_t at = 0; at < s.size(); at += piece) d.add(s.data() + at, std::min(piece, s.size() - at));
    return joinBlockDigests(d.blocks());
}

// However the bytes come, in pieces of any size or from readers that each
// take whole blocks from where theirs begin, the digest is the same.
TEST(BlockDigest, DoesNotDependOnHowTheBytesAreRead) {
    const std::string s = bytesOf(3 * kDigestBlock + 12345);
    const std::uint64_t whole = digestInPieces(s, s.size());
    for (const std::size_t piece : {1u, 7u, 4096u, 1u << 20, (1u << 20) + 1})
        EXPECT_EQ(digestInPieces(s, piece), whole) << piece;
    for (const std::int64_t split : {kDigestBlock, 2 * kDigestBlock, 3 * kDigestBlock}) {
        BlockDigest head, tail(split);
        head.add(s.data(), static_cast<std::size_t>(split));
        tail.add(s.data() + split, s.size() - static_cast<std::size_t>(split));
        std::vector<std::uint64_t> blocks = head.blocks();
        for (const std::uint64_t b : tail.blocks()) blocks.push_back(b);
        EXPECT_EQ(joinBlockDigests(blocks), whole) << split;
    }
}

TEST(BlockDigest, TellsFilesApart) {
    const std::string s = bytesOf(2 * kDigestBlock);
    const std::uint64_t whole = digestInPieces(s, 4096);
    for (const std::size_t at : {std::size_t{0}, std::size_t(kDigestBlock) - 1, s.size() - 1}) {
        std::string changed = s;
        changed[at] = static_cast<char>(changed[at] ^ 1);
        EXPECT_NE(digestInPieces(changed, 4096), whole) << at;
    }
    // A file ending on a block's end differs from one a byte longer or shorter.
    EXPECT_NE(digestInPieces(s + "x", 4096), whole);
    EXPECT_NE(digestInPieces(s.substr(0, s.size() - 1), 4096), whole);
    EXPECT_NE(digestInPieces("", 1), digestInPieces(std::string(1, '\0'), 1));
}

}  // namespace
}  // namespace tembrix

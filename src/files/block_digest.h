#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tembrix {

// A file's bytes are digested in fixed blocks counted from its start, each
// with FNV-1a, and the blocks' digests joined in order: readers that each
// take whole blocks (threads reading chunks of a file) find the digest of
// one reader taking all of it.
inline constexpr std::int64_t kDigestBlock = 1 << 20;

class BlockDigest {
public:
    // Bytes added are those of the file from offset `at` on.
    explicit BlockDigest(std::int64_t at = 0) : at_(at) {}

    void add(const char* bytes, std::size_t size);

    // The file offset of the next byte.
    std::int64_t at() const { return at_; }

    // The digests of the blocks added to, in order; the last may be partial.
    std::vector<std::uint64_t> blocks() const;

private:
    std::vector<std::uint64_t> done_;
    std::uint64_t current_ = kBasis;
    std::int64_t at_;
    bool open_ = false;  // bytes of the current block were added

    static constexpr std::uint64_t kBasis = 0xCBF29CE484222325ull;
};

// The digest of a file from the digests of all its blocks, in order.
std::uint64_t joinBlockDigests(const std::vector<std::uint64_t>& blocks);

}  // namespace tembrix

#include "files/block_digest.h"

#include <algorithm>

namespace tembrix {

namespace {

constexpr std::uint64_t kPrime = 0x100000001B3ull;

}  // namespace

void BlockDigest::add(const char* bytes, std::size_t size) {
    while (size > 0) {
        const auto room = static_cast<std::size_t>(kDigestBlock - at_ % kDigestBlock);
        const std::size_t take = std::min(size, room);
        std::uint64_t h = current_;
        for (std::size_t i = 0; i < take; ++i) h = (h ^ static_cast<unsigned char>(bytes[i])) * kPrime;
        current_ = h;
        open_ = true;
        at_ += static_cast<std::int64_t>(take);
        bytes += take;
        size -= take;
        if (take == room) {
            done_.push_back(current_);
            current_ = kBasis;
            open_ = false;
        }
    }
}

std::vector<std::uint64_t> BlockDigest::blocks() const {
    std::vector<std::uint64_t> all = done_;
    if (open_) all.push_back(current_);
    return all;
}

std::uint64_t joinBlockDigests(const std::vector<std::uint64_t>& blocks) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const std::uint64_t b : blocks)
        for (int shift = 0; shift < 64; shift += 8) h = (h ^ ((b >> shift) & 0xFF)) * kPrime;
    return h;
}

}  // namespace tembrix

#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "files/reading_spread.h"

namespace tembrix {

// The classes of wet bulbs found before, for the inputs weather files
// write: temperatures in hundredths of a degree at the most, humidities in
// tenths of a per cent, pressures in whole pascal. A century of hours holds
// a few hundred thousand such combinations, most of them many times over.
// One 64-bit word a slot holds a key and its classes together, so the
// threads of one binning share the memo without locks: a word read is
// whole, and what it holds is what the solver gives for its key. Of fixed
// size (4 MiB), made at the first use; its slots come from memory, so it
// pays only where they are asked for ahead (prefetch), hours in groups.
class WetBulbMemo {
public:
    // The key of these inputs, never 0; 0 when they have more decimals or
    // lie beyond the weather met. Inputs with one key have the same bits.
    static std::uint64_t keyOf(double temperature, double humidity, double pressure);

    // Starts fetching the slot of a key that find or insert reads later.
    void prefetch(std::uint64_t key);
    std::optional<WetBulbClasses> find(std::uint64_t key);
    // Remembers the classes of a key in place of whatever its slot held.
    void insert(std::uint64_t key, WetBulbClasses classes);

private:
    std::atomic<std::uint64_t>& slotOf(std::uint64_t key);
    std::atomic<std::uint64_t>* make();

    std::atomic<std::atomic<std::uint64_t>*> slots_{nullptr};
    std::mutex making_;
    std::unique_ptr<std::atomic<std::uint64_t>[]> made_;
};

}  // namespace tembrix

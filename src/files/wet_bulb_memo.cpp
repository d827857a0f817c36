#include "files/wet_bulb_memo.h"

#include <cmath>
#include <cstring>

#include "textio/number_format.h"

namespace tembrix {

namespace {

// 2^19 words: 4 MiB.
constexpr int kSlotBits = 19;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

// The key's fields: the temperature in hundredths from -90 degC (14 bits),
// the humidity in tenths (10 bits), the pressure in pascal (18 bits); the
// word holds the key above the classes (16 bits), with a bit that marks it full.
constexpr int kHumidityShift = 14, kPressureShift = 24, kKeyShift = 16;
constexpr std::uint64_t kFull = std::uint64_t{1} << 63;
constexpr std::int64_t kLowestHundredths = -9000, kHighestHundredths = 7000;
constexpr std::int64_t kHighestTenths = (1 << 10) - 1, kHighestPascal = (1 << 18) - 1;

std::uint64_t bitsOf(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The whole number n whose n / scale has the bits of value, if it lies in
// [lowest, highest]; else lowest - 1. NaNs and infinities fail the bounds.
std::int64_t wholeOf(double value, double scale, std::int64_t lowest, std::int64_t highest) {
    const double scaled = value * scale;
    if (!(scaled >= static_cast<double>(lowest) && scaled <= static_cast<double>(highest))) return lowest - 1;
    const double whole = nearestWhole(scaled);
    if (bitsOf(whole / scale) != bitsOf(value)) return lowest - 1;
    return static_cast<std::int64_t>(whole);
}

}  // namespace

std::uint64_t WetBulbMemo::keyOf(double temperature, double humidity, double pressure) {
    const std::int64_t t = wholeOf(temperature, 100.0, kLowestHundredths, kHighestHundredths);
    const std::int64_t rh = wholeOf(humidity, 10.0, 0, kHighestTenths);
    const std::int64_t p = wholeOf(pressure, 1.0, 0, kHighestPascal);
    if (t < kLowestHundredths || rh < 0 || p < 0) return 0;
    return kFull >> kKeyShift | static_cast<std::uint64_t>(t - kLowestHundredths) |
           static_cast<std::uint64_t>(rh) << kHumidityShift | static_cast<std::uint64_t>(p) << kPressureShift;
}

std::atomic<std::uint64_t>* WetBulbMemo::make() {
    const std::lock_guard lock(making_);
    if (!made_) {
        made_ = std::make_unique<std::atomic<std::uint64_t>[]>(kSlots);
        slots_.store(made_.get(), std::memory_order_release);
    }
    return made_.get();
}

std::atomic<std::uint64_t>& WetBulbMemo::slotOf(std::uint64_t key) {
    std::atomic<std::uint64_t>* slots = slots_.load(std::memory_order_acquire);
    if (!slots) slots = make();
    return slots[memoSlot(key, kSlotBits)];
}

void WetBulbMemo::prefetch(std::uint64_t key) { __builtin_prefetch(&slotOf(key)); }

std::optional<WetBulbClasses> WetBulbMemo::find(std::uint64_t key) {
    // Relaxed: the word is the whole entry, and nothing else is read through it.
    const std::uint64_t word = slotOf(key).load(std::memory_order_relaxed);
    if (word >> kKeyShift != key) return std::nullopt;
    return WetBulbClasses{static_cast<int>(word >> 8 & 0xFF) - 128, static_cast<int>(word & 0xFF)};
}

void WetBulbMemo::insert(std::uint64_t key, WetBulbClasses classes) {
    // Classes beyond a byte each (never met in weather) are not remembered.
    if (classes.wetBulb < -128 || classes.wetBulb > 127 || classes.depression < 0 || classes.depression > 255) return;
    const auto value =
        static_cast<std::uint64_t>(classes.wetBulb + 128) << 8 | static_cast<std::uint64_t>(classes.depression);
    slotOf(key).store(key << kKeyShift | value, std::memory_order_relaxed);
}

}  // namespace tembrix

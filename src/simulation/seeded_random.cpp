/*
 * Fills a table of 55 numbers from one seed, then makes each draw by subtracting one entry from
 * another. The constructor builds and stirs the table; InternalSample overwrites the entry it
 * used, so the number of earlier draws decides every later one. Sample and Next each use up one
 * such draw.
 */
#include "simulation/seeded_random.h"

#include <limits>

namespace {

constexpr std::int32_t MBIG = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MSEED = 161803398;

constexpr std::int32_t Sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t Add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

SeededRandom::SeededRandom(std::int32_t seed) {
  // The lowest 32-bit value has no positive counterpart, so MBIG stands in; otherwise a seed and
  // its negative give the same sequence.
  const std::int32_t subtraction = seed == std::numeric_limits<std::int32_t>::min() ? MBIG : (seed < 0 ? -seed : seed);
  std::int32_t mj = Sub(MSEED, subtraction);
  seedArray_[55] = mj;
  std::int32_t mk = 1;
  for (std::int32_t i = 1; i < 55; ++i) {
    // Scatters the writes: i = 1, 2, 3 fill 21, 42, 8, and each index below 55 is hit once.
    const std::int32_t ii = (21 * i) % 55;
    seedArray_[ii] = mk;
    mk = Sub(mj, mk);
    if (mk < 0) mk = Add(mk, MBIG);
    mj = seedArray_[ii];
  }
  for (int pass = 0; pass < 4; ++pass) {
    for (std::int32_t i = 1; i < 56; ++i) {
      seedArray_[i] = Sub(seedArray_[i], seedArray_[1 + (i + 30) % 55]);
      if (seedArray_[i] < 0) seedArray_[i] = Add(seedArray_[i], MBIG);
    }
  }
}

std::int32_t SeededRandom::InternalSample() {
  if (++inext_ >= 56) inext_ = 1;
  if (++inextp_ >= 56) inextp_ = 1;
  std::int32_t value = Sub(seedArray_[inext_], seedArray_[inextp_]);
  if (value == MBIG) --value;
  if (value < 0) value = Add(value, MBIG);
  seedArray_[inext_] = value;
  return value;
}

double SeededRandom::Sample() { return InternalSample() * (1.0 / MBIG); }

std::int32_t SeededRandom::Next(std::int32_t n) { return static_cast<std::int32_t>(Sample() * n); }

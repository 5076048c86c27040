#pragma once

#include <cstdint>
#include <string>

namespace lumetra::sim {

// A small deterministic generator (splitmix64): the same seed gives the same sample data on every
// machine, which std:: distributions do not promise.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next();
  // A number in [low, high].
  std::int64_t Between(std::int64_t low, std::int64_t high);
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  // A version-4 UUID in its canonical lower-case form.
  std::string Uuid();

 private:
  std::uint64_t state_;
};

// A stable 64-bit hash of a text (FNV-1a), for figures that must follow their inputs.
std::uint64_t StableHash(const std::string& text);

}  // namespace lumetra::sim

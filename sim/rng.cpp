/*
 * Turns a seed or a text into repeatable 64-bit numbers; Between and Uuid draw from Next, so each
 * draw shifts what later calls return.
 */
#include "sim/rng.h"

#include <cstdio>

namespace lumetra::sim {

std::uint64_t Rng::Next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::int64_t Rng::Between(std::int64_t low, std::int64_t high) {
  // An empty or one-value range takes no draw, so the sequence stays where it was.
  if (high <= low) return low;
  const auto span = static_cast<std::uint64_t>(high - low) + 1;
  return low + static_cast<std::int64_t>(Next() % span);
}

std::string Rng::Uuid() {
  const std::uint64_t a = Next();
  const std::uint64_t b = Next();
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xffff), static_cast<unsigned>(a & 0xfff),
                static_cast<unsigned>(0x8000 | ((b >> 48) & 0x3fff)),
                static_cast<unsigned long long>(b & 0xffffffffffffULL));
  return text;
}

std::uint64_t StableHash(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // Read as unsigned, since a signed char would spread its sign bit and change the hash for bytes
  // above 127.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace lumetra::sim

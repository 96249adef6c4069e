/*
 * Computes SipHash-1-3 over bytes fed in pieces and makes fresh keys for it. Writes pack the bytes
 * into little-endian 64-bit words and mix each full word into the four state words with one round,
 * while up to seven leftover bytes wait for the next write. Finishing mixes in those bytes with
 * the length. How the input is split across writes does not change the result.
 */
#include "core/siphash.h"

#include <atomic>
#include <cstring>
#include <random>

namespace velmora {
namespace {

inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline void sipround(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
  v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
  v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
  v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
  v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
}

std::uint64_t splitmix64(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

SipHasher13::SipHasher13(std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHasher13::compress(std::uint64_t m) {
  v3_ ^= m;
  sipround(v0_, v1_, v2_, v3_);  // one compression round
  v0_ ^= m;
}

void SipHasher13::write(const void* data, std::size_t len) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  length_ += len;
  // Completes a pending word first, so that the next loop starts on a word boundary: with 3 bytes
  // pending and 10 written, 5 fill the word and 5 become the new tail.
  while (len > 0 && ntail_ != 0) {
    tail_ |= static_cast<std::uint64_t>(*p++) << (8 * ntail_);
    --len;
    if (++ntail_ == 8) {
      compress(tail_);
      tail_ = 0;
      ntail_ = 0;
    }
  }
  while (len >= 8) {
    std::uint64_t m = 0;
    for (int i = 0; i < 8; ++i) m |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    compress(m);
    p += 8;
    len -= 8;
  }
  while (len > 0) {
    tail_ |= static_cast<std::uint64_t>(*p++) << (8 * ntail_);
    ++ntail_;
    --len;
  }
}

void SipHasher13::write_u64_le(std::uint64_t v) {
  std::uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
  write(b, 8);
}

std::uint64_t SipHasher13::finish() const {
  // Works on copies, so writing can go on afterwards.
  std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
  // The tail holds at most 7 bytes, which leaves the top byte free for the length modulo 256.
  const std::uint64_t b = (length_ << 56) | tail_;
  v3 ^= b;
  sipround(v0, v1, v2, v3);
  v0 ^= b;
  v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) sipround(v0, v1, v2, v3);  // three finalisation rounds
  return v0 ^ v1 ^ v2 ^ v3;
}

HashKey fresh_hash_key() {
  static const std::uint64_t base = [] {
    std::random_device rd;
    return (std::uint64_t{rd()} << 32) ^ rd();
  }();
  static std::atomic<std::uint64_t> counter{0};
  // Each call takes two counter values, so concurrent callers mix different pairs.
  const std::uint64_t n = counter.fetch_add(2, std::memory_order_relaxed);
  return {splitmix64(base + n), splitmix64(base + n + 1)};
}

}  // namespace velmora

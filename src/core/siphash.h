// SipHash-1-3 with a 128-bit key, 64-bit output, fed incrementally.
// The hash values of types and terms use it with an all-zero key; the hash
// maps of property values use it with a fresh random key each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora {

class SipHasher13 {
 public:
  explicit SipHasher13(std::uint64_t k0 = 0, std::uint64_t k1 = 0);

  void write(const void* data, std::size_t len);
  void write(std::string_view s) { write(s.data(), s.size()); }
  void write_u8(std::uint8_t b) { write(&b, 1); }
  // Eight bytes, little-endian.
  void write_u64_le(std::uint64_t v);

  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t m);

  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;   // pending bytes, little-endian
  std::size_t ntail_ = 0;    // number of pending bytes (0..7)
  std::uint64_t length_ = 0; // total bytes written
};

// A 128-bit SipHash key.
struct HashKey {
  std::uint64_t k0, k1;
};

// A fresh random key per call: a process-wide random base, drawn once from
// the system's entropy source, stirred with a running counter. Safe to call
// from several threads.
HashKey fresh_hash_key();

// Python's hash slot cannot return -1: an all-ones result becomes -2.
inline std::int64_t to_python_hash(std::uint64_t h) {
  auto v = static_cast<std::int64_t>(h);
  return v == -1 ? -2 : v;
}

}  // namespace velmora

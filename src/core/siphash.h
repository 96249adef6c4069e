// SipHash-1-3 with a 128-bit key, 64-bit output, fed incrementally.
// The hash values of types and terms use it with an all-zero key.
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

// Python's hash slot cannot return -1: an all-ones result becomes -2.
inline std::int64_t to_python_hash(std::uint64_t h) {
  auto v = static_cast<std::int64_t>(h);
  return v == -1 ? -2 : v;
}

}  // namespace velmora

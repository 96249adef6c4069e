// SHA-256 digests written as lowercase hexadecimal: the uid of every value.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

using Digest = std::array<std::uint8_t, 32>;

// Incremental SHA-256 over pieces of text (backed by OpenSSL's libcrypto).
// Cheap to make: uids cost one digest per type node, so the per-digest setup
// matters as much as the hashing itself.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  Sha256& update(std::string_view piece);
  // Finishes the digest and makes the object ready for a new one.
  Digest finish();

 private:
  // OpenSSL's SHA256_CTX, held inline so that a digest allocates nothing;
  // opaque here so this header needs no OpenSSL.
  alignas(8) unsigned char ctx_[128];
};

// Appends the 64 lowercase hexadecimal characters of `d` to `out`.
void append_hex(const Digest& d, std::string& out);
std::string to_hex(const Digest& d);

// The 64-character hex SHA-256 digest of `text`.
std::string sha256_hex(std::string_view text);

}  // namespace velmora

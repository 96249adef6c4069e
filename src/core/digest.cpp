#include "core/digest.h"

// The low-level SHA256_* functions are deprecated in OpenSSL 3 in favour of
// EVP, whose per-digest provider dispatch costs more than hashing a short uid
// text. They are still part of libcrypto 3; they are used here directly.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

namespace velmora {
namespace {

SHA256_CTX* ctx_of(unsigned char* storage) { return reinterpret_cast<SHA256_CTX*>(storage); }

}  // namespace

static_assert(sizeof(SHA256_CTX) <= 128, "Sha256 keeps the context inline");

Sha256::Sha256() { SHA256_Init(ctx_of(ctx_)); }

Sha256::~Sha256() = default;

Sha256& Sha256::update(std::string_view piece) {
  SHA256_Update(ctx_of(ctx_), piece.data(), piece.size());
  return *this;
}

Digest Sha256::finish() {
  Digest d{};
  SHA256_Final(d.data(), ctx_of(ctx_));
  SHA256_Init(ctx_of(ctx_));
  return d;
}

void append_hex(const Digest& d, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::uint8_t b : d) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0f]);
  }
}

std::string to_hex(const Digest& d) {
  std::string s;
  s.reserve(64);
  append_hex(d, s);
  return s;
}

std::string sha256_hex(std::string_view text) {
  Sha256 h;
  h.update(text);
  return to_hex(h.finish());
}

}  // namespace velmora

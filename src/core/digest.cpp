#include "core/digest.h"

#include <openssl/evp.h>

#include <new>

namespace velmora {
namespace {

// The algorithm is fetched once: looking it up on every initialisation takes
// a lock inside OpenSSL and dominates the cost of a short digest.
const EVP_MD* sha256_md() {
  static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return md != nullptr ? md : EVP_sha256();
}

}  // namespace

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
  if (ctx_ == nullptr || EVP_DigestInit_ex2(static_cast<EVP_MD_CTX*>(ctx_), sha256_md(), nullptr) != 1) {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
    throw std::bad_alloc();
  }
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

Sha256& Sha256::update(std::string_view piece) {
  EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), piece.data(), piece.size());
  return *this;
}

Digest Sha256::finish() {
  Digest d{};
  unsigned int len = 0;
  auto* ctx = static_cast<EVP_MD_CTX*>(ctx_);
  EVP_DigestFinal_ex(ctx, d.data(), &len);
  EVP_DigestInit_ex2(ctx, sha256_md(), nullptr);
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
  thread_local Sha256 h;  // one digest context per thread, reused
  h.update(text);
  return to_hex(h.finish());
}

}  // namespace velmora

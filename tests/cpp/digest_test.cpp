#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/digest.h"
#include "core/siphash.h"

namespace velmora {
namespace {

TEST(Sha256Test, KnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256Test, PiecesEqualWhole) {
  Sha256 h;
  h.update("var").update(":").update("A");
  EXPECT_EQ(to_hex(h.finish()), sha256_hex("var:A"));
  // The object is ready for another digest after finish().
  h.update("abc");
  EXPECT_EQ(to_hex(h.finish()), sha256_hex("abc"));
}

// OpenSSL's own SipHash with one compression and three finalisation rounds.
std::uint64_t openssl_siphash13(const std::vector<std::uint8_t>& data) {
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
  EXPECT_NE(mac, nullptr);
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
  unsigned char key[16] = {0};
  unsigned int c_rounds = 1, d_rounds = 3;
  size_t size = 8;
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size),
      OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c_rounds),
      OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d_rounds),
      OSSL_PARAM_construct_end(),
  };
  EXPECT_EQ(EVP_MAC_init(ctx, key, sizeof key, params), 1);
  EXPECT_EQ(EVP_MAC_update(ctx, data.data(), data.size()), 1);
  unsigned char out[8];
  size_t outl = 0;
  EXPECT_EQ(EVP_MAC_final(ctx, out, &outl, sizeof out), 1);
  EVP_MAC_CTX_free(ctx);
  EVP_MAC_free(mac);
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(out[i]) << (8 * i);
  return v;
}

class SipHashLength : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SipHashLength, MatchesOpenSsl) {
  std::vector<std::uint8_t> data(GetParam());
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 31 + 7);
  SipHasher13 whole;
  whole.write(data.data(), data.size());
  EXPECT_EQ(whole.finish(), openssl_siphash13(data));

  // Fed in uneven pieces, the result is the same.
  SipHasher13 pieces;
  std::size_t pos = 0, step = 1;
  while (pos < data.size()) {
    std::size_t n = std::min(step, data.size() - pos);
    pieces.write(data.data() + pos, n);
    pos += n;
    step = step % 5 + 2;
  }
  EXPECT_EQ(pieces.finish(), whole.finish());
}

INSTANTIATE_TEST_SUITE_P(Lengths, SipHashLength, ::testing::Values(0, 1, 2, 7, 8, 9, 15, 16, 17, 36, 70, 1000));

TEST(SipHashTest, MinusOneBecomesMinusTwo) {
  EXPECT_EQ(to_python_hash(~std::uint64_t{0}), -2);
  EXPECT_EQ(to_python_hash(5), 5);
}

}  // namespace
}  // namespace velmora

// Every call gives a key of its own, also from threads calling at once: no
// two property maps share their hashing, whoever made them.
TEST(HashKeyTest, FreshKeysNeverRepeat) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 2000;
  std::vector<std::vector<std::pair<std::uint64_t, std::uint64_t>>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&drawn, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const velmora::HashKey key = velmora::fresh_hash_key();
        drawn[t].emplace_back(key.k0, key.k1);
      }
    });
  }
  for (auto& th : threads) th.join();
  std::set<std::pair<std::uint64_t, std::uint64_t>> keys;
  std::set<std::uint64_t> halves;
  for (const auto& list : drawn) {
    for (const auto& [k0, k1] : list) {
      keys.emplace(k0, k1);
      halves.insert(k0);
      halves.insert(k1);
    }
  }
  EXPECT_EQ(keys.size(), std::size_t{kThreads * kPerThread});
  // The two halves of a key are not derived from each other, and no half
  // comes back in another key.
  EXPECT_EQ(halves.size(), std::size_t{2 * kThreads * kPerThread});
}

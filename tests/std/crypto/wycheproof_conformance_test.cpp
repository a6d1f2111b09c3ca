// The Wycheproof vectors for every algorithm built here. Each vector must
// give its stated result; the known exceptions (parameter sets this library
// does not offer) are listed with their reasons in expected/wycheproof.txt
// (ids: the vector file's name without ".json", then the tcId), and
// "acceptable" vectors are reported with the way they went.
#include <gtest/gtest.h>

#include <cstdio>

#include "crypto_support.h"
#include "std/crypto/chacha.h"
#include "std/crypto/gcm.h"
#include "std/crypto/hkdf.h"
#include "std/crypto/hmac.h"
#include "std/crypto/pubkey/ecdsa.h"
#include "std/crypto/pubkey/rsa.h"
#include "std/crypto/pubkey/x25519.h"
#include "std/crypto/sha1.h"
#include "support/expectations.h"
#include "support/json_reader.h"
#include "support/shared_data.h"

namespace {

using crypto_test::Bytes;
using crypto_test::hex;
using json::Json;

const char* kDir = "wycheproof/testvectors_v1/";

std::string str(const Json* j) {
  std::string s;
  if (j != nullptr)
    for (char16_t c : j->str) s += static_cast<char>(c);
  return s;
}
Bytes bytes_of(const Json& t, const char* key) {
  return hex(str(t.get(key)));
}

// The verdict of this library on one vector: true = accepted (valid).
enum class Verdict { Accept, Refuse, Mismatch };

struct Tally {
  int acceptable_accepted = 0, acceptable_refused = 0;
};

// Runs `check` on every vector of the file and compares with the stated
// results and the expectations file.
template <typename Check>
void run_file(const std::string& file, Check check) {
  std::string rel = std::string(kDir) + file;
  std::ifstream in(testdata::path(rel), std::ios::binary);
  ASSERT_TRUE(in) << rel;
  std::stringstream ss;
  ss << in.rdbuf();
  Json doc;
  ASSERT_TRUE(json::parse(ss.str(), &doc)) << rel;
  std::string stem = file.substr(0, file.size() - 5);
  expectations::Suite expected("std/crypto/expected/wycheproof.txt", stem + ":", file);
  Tally tally;
  for (const Json& group : doc.get("testGroups")->items) {
    for (const Json& t : group.get("tests")->items) {
      std::string id = "tcId-" + std::to_string(static_cast<int>(t.get("tcId")->num));
      std::string result = str(t.get("result"));
      Verdict v = check(group, t);
      bool ok;
      if (result == "acceptable") {
        ok = v != Verdict::Mismatch;
        (v == Verdict::Accept ? tally.acceptable_accepted : tally.acceptable_refused)++;
      } else if (result == "valid") {
        ok = v == Verdict::Accept;
      } else {
        ok = v == Verdict::Refuse;
      }
      expected.check(stem + ":" + id, ok, result + ", " + str(t.get("comment")));
    }
  }
  std::printf("%s: acceptable: %d accepted, %d refused\n", file.c_str(), tally.acceptable_accepted,
              tally.acceptable_refused);
  expected.finish();
}

// ---- AEADs ----

TEST(WycheproofConformance, AesGcm) {
  SKIP_WITHOUT_SHARED_DATA(kDir);
  run_file("aes_gcm_test.json", [](const Json&, const Json& t) {
    Bytes key = bytes_of(t, "key"), iv = bytes_of(t, "iv"), aad = bytes_of(t, "aad");
    Bytes msg = bytes_of(t, "msg"), ct = bytes_of(t, "ct"), tag = bytes_of(t, "tag");
    if (iv.size() != 12 || tag.size() != 16) return Verdict::Refuse;  // not expressible here
    Bytes sealed = ct;
    sealed.insert(sealed.end(), tag.begin(), tag.end());
    Bytes out(sealed.size() + 1);
    if (!gcm::gcm_open(key.data(), key.size(), iv.data(), aad.data(), aad.size(), sealed.data(),
                       sealed.size(), out.data()))
      return Verdict::Refuse;
    if (!std::equal(msg.begin(), msg.end(), out.begin())) return Verdict::Mismatch;
    Bytes again(msg.size() + 16);
    if (!gcm::gcm_seal(key.data(), key.size(), iv.data(), aad.data(), aad.size(), msg.data(),
                       msg.size(), again.data()) ||
        again != sealed)
      return Verdict::Mismatch;
    return Verdict::Accept;
  });
}

TEST(WycheproofConformance, ChaCha20Poly1305) {
  SKIP_WITHOUT_SHARED_DATA(kDir);
  run_file("chacha20_poly1305_test.json", [](const Json&, const Json& t) {
    Bytes key = bytes_of(t, "key"), iv = bytes_of(t, "iv"), aad = bytes_of(t, "aad");
    Bytes msg = bytes_of(t, "msg"), ct = bytes_of(t, "ct"), tag = bytes_of(t, "tag");
    if (key.size() != 32 || iv.size() != 12 || tag.size() != 16) return Verdict::Refuse;
    Bytes sealed = ct;
    sealed.insert(sealed.end(), tag.begin(), tag.end());
    Bytes out(sealed.size() + 1);
    if (!chacha::aead_open(key.data(), iv.data(), aad.data(), aad.size(), sealed.data(),
                           sealed.size(), out.data()))
      return Verdict::Refuse;
    if (!std::equal(msg.begin(), msg.end(), out.begin())) return Verdict::Mismatch;
    Bytes again(msg.size() + 16);
    chacha::aead_seal(key.data(), iv.data(), aad.data(), aad.size(), msg.data(), msg.size(),
                      again.data());
    return again == sealed ? Verdict::Accept : Verdict::Mismatch;
  });
}

// ---- X25519 ----

TEST(WycheproofConformance, X25519) {
  SKIP_WITHOUT_SHARED_DATA(kDir);
  run_file("x25519_test.json", [](const Json&, const Json& t) {
    Bytes pub = bytes_of(t, "public"), priv = bytes_of(t, "private"),
          shared = bytes_of(t, "shared");
    if (pub.size() != 32 || priv.size() != 32) return Verdict::Refuse;
    uint8_t out[32];
    bool ok = x25519::x25519(priv.data(), pub.data(), out);
    if (!std::equal(shared.begin(), shared.end(), out)) return Verdict::Mismatch;
    return ok ? Verdict::Accept : Verdict::Refuse;
  });
}

// ---- MACs and key derivation ----

TEST(WycheproofConformance, HmacSha256) {
  SKIP_WITHOUT_SHARED_DATA(kDir);
  run_file("hmac_sha256_test.json", [](const Json&, const Json& t) {
    Bytes key = bytes_of(t, "key"), msg = bytes_of(t, "msg"), tag = bytes_of(t, "tag");
    uint8_t out[32];
    if (!hmac::hmac_sha256_trunc(key.data(), key.size(), msg.data(), msg.size(), out, tag.size()))
      return Verdict::Refuse;
    return hmac::hmac_equal(out, tag.data(), tag.size()) ? Verdict::Accept : Verdict::Refuse;
  });
}

TEST(WycheproofConformance, HmacSha1) {
  SKIP_WITHOUT_SHARED_DATA(kDir);
  run_file("hmac_sha1_test.json", [](const Json&, const Json& t) {
    Bytes key = bytes_of(t, "key"), msg = bytes_of(t, "msg"), tag = bytes_of(t, "tag");
    uint8_t out[20];
    hmac::hmac_sha1(key.data(), key.size(), msg.data(), msg.size(), out);
    // A truncated tag is the leading part of the full one.
    if (tag.size() > 20) return Verdict::Refuse;
    return hmac::hmac_equal(out, tag.data(), tag.size()) ? Verdict::Accept : Verdict::Refuse;
  });
}

TEST(WycheproofConformance, HkdfSha256) {
  SKIP_WITHOUT_SHARED_DATA(kDir);
  run_file("hkdf_sha256_test.json", [](const Json&, const Json& t) {
    Bytes ikm = bytes_of(t, "ikm"), salt = bytes_of(t, "salt"), info = bytes_of(t, "info");
    Bytes okm = bytes_of(t, "okm");
    auto size = static_cast<uint64_t>(t.get("size")->num);
    Bytes out(size + 1);
    if (!hkdf::hkdf(salt.data(), salt.size(), ikm.data(), ikm.size(), info.data(), info.size(),
                    out.data(), size))
      return Verdict::Refuse;
    return std::equal(okm.begin(), okm.end(), out.begin()) && okm.size() == size
               ? Verdict::Accept
               : Verdict::Mismatch;
  });
}

// ---- Signatures ----

uint32_t hash_id(const std::string& name) {
  if (name == "SHA-1") return rsa::kSha1;
  if (name == "SHA-256") return rsa::kSha256;
  if (name == "SHA-384") return rsa::kSha384;
  if (name == "SHA-512") return rsa::kSha512;
  return 0;
}

Bytes digest_of(uint32_t id, const Bytes& msg) {
  Bytes d(rsa::hash_size(id));
  if (id == rsa::kSha1)
    sha1::sha1(msg.data(), msg.size(), d.data());
  else
    rsa::hash_of(id, msg.data(), msg.size(), d.data());
  return d;
}

Bytes strip_zeros(Bytes b) {
  size_t i = 0;
  while (i < b.size() && b[i] == 0) i++;
  return Bytes(b.begin() + static_cast<long>(i), b.end());
}

template <typename Verify>
void run_rsa(const std::string& file, Verify verify) {
  run_file(file, [&](const Json& group, const Json& t) {
    const Json* key = group.get("publicKey");
    Bytes n = strip_zeros(hex(str(key->get("modulus"))));
    Bytes e = strip_zeros(hex(str(key->get("publicExponent"))));
    uint32_t id = hash_id(str(group.get("sha")));
    if (const Json* mgf = group.get("mgfSha"))
      if (hash_id(str(mgf)) != id ||
          static_cast<uint64_t>(group.get("sLen")->num) != rsa::hash_size(id))
        return Verdict::Refuse;
    Bytes d = digest_of(id, bytes_of(t, "msg"));
    Bytes sig = bytes_of(t, "sig");
    return verify(n.data(), n.size(), e.data(), e.size(), sig.data(), sig.size(), d.data(), id)
               ? Verdict::Accept
               : Verdict::Refuse;
  });
}

class RsaPkcs1 : public testing::TestWithParam<const char*> {};
TEST_P(RsaPkcs1, Conformance) {
  SKIP_WITHOUT_SHARED_DATA(kDir);
  run_rsa(GetParam(), rsa::rsa_verify_pkcs1);
}
INSTANTIATE_TEST_SUITE_P(
    Wycheproof, RsaPkcs1,
    testing::Values("rsa_signature_2048_sha256_test.json", "rsa_signature_2048_sha384_test.json",
                    "rsa_signature_2048_sha512_test.json", "rsa_signature_3072_sha256_test.json",
                    "rsa_signature_3072_sha384_test.json", "rsa_signature_4096_sha256_test.json",
                    "rsa_signature_4096_sha512_test.json"));

class RsaPss : public testing::TestWithParam<const char*> {};
TEST_P(RsaPss, Conformance) {
  SKIP_WITHOUT_SHARED_DATA(kDir);
  run_rsa(GetParam(), rsa::rsa_verify_pss);
}
INSTANTIATE_TEST_SUITE_P(Wycheproof, RsaPss,
                         testing::Values("rsa_pss_2048_sha256_mgf1_32_test.json",
                                         "rsa_pss_2048_sha384_mgf1_48_test.json",
                                         "rsa_pss_3072_sha256_mgf1_32_test.json",
                                         "rsa_pss_4096_sha256_mgf1_32_test.json",
                                         "rsa_pss_4096_sha512_mgf1_64_test.json"));

// Strict DER, as the certificate and TLS code split signatures: SEQUENCE of
// two minimal positive INTEGERs and nothing else; each integer is padded on
// the left to `width` bytes and refused when longer.
bool der_integer(const Bytes& d, size_t* pos, size_t width, uint8_t* out) {
  size_t i = *pos;
  if (i + 2 > d.size() || d[i] != 0x02) return false;
  size_t len = d[i + 1];
  if (len & 0x80) return false;  // integers of ECDSA signatures are short
  i += 2;
  if (len == 0 || i + len > d.size()) return false;
  if (d[i] & 0x80) return false;                                     // negative
  if (len > 1 && d[i] == 0 && (d[i + 1] & 0x80) == 0) return false;  // not minimal
  size_t start = i, n = len;
  while (n > 0 && d[start] == 0) {
    start++;
    n--;
  }
  if (n > width) return false;
  for (size_t k = 0; k < width; k++) out[k] = 0;
  for (size_t k = 0; k < n; k++) out[width - n + k] = d[start + k];
  *pos = i + len;
  return true;
}

bool split_der(const Bytes& d, size_t width, uint8_t* r, uint8_t* s) {
  if (d.size() < 2 || d[0] != 0x30) return false;
  size_t body, pos;
  if (d[1] < 0x80) {
    body = d[1];
    pos = 2;
  } else if (d[1] == 0x81 && d.size() >= 3 && d[2] >= 0x80) {
    body = d[2];
    pos = 3;
  } else {
    return false;
  }
  if (pos + body != d.size()) return false;
  return der_integer(d, &pos, width, r) && der_integer(d, &pos, width, s) && pos == d.size();
}

class Ecdsa : public testing::TestWithParam<const char*> {};
TEST_P(Ecdsa, Conformance) {
  SKIP_WITHOUT_SHARED_DATA(kDir);
  int generic_checked = 0;
  run_file(GetParam(), [&](const Json& group, const Json& t) {
    const Json* key = group.get("publicKey");
    std::string curve_name = str(key->get("curve"));
    ecdsa::Curve curve = ecdsa::curve_new_p256();
    if (curve_name == "secp384r1")
      ecdsa::curve_p384(&curve);
    else if (curve_name != "secp256r1")
      return Verdict::Refuse;
    size_t w = curve.bytes;
    Bytes point = hex(str(key->get("uncompressed")));
    if (point.size() != 1 + 2 * w || point[0] != 0x04) return Verdict::Refuse;
    uint8_t r[48], s[48];
    if (!split_der(bytes_of(t, "sig"), w, r, s)) return Verdict::Refuse;
    Bytes d = digest_of(hash_id(str(group.get("sha"))), bytes_of(t, "msg"));
    bool fast = ecdsa::ecdsa_verify_curve(&curve, point.data() + 1, point.data() + 1 + w, r, s,
                                          d.data(), d.size());
    // The generic path is slow; it checks every eighth vector that reaches
    // the verifier.
    if (generic_checked++ % 8 == 0) {
      bool generic = ecdsa::ecdsa_verify_curve_big(&curve, point.data() + 1, point.data() + 1 + w,
                                                   r, s, d.data(), d.size());
      if (generic != fast) return Verdict::Mismatch;
    }
    return fast ? Verdict::Accept : Verdict::Refuse;
  });
}
INSTANTIATE_TEST_SUITE_P(Wycheproof, Ecdsa,
                         testing::Values("ecdsa_secp256r1_sha256_test.json",
                                         "ecdsa_secp256r1_sha512_test.json",
                                         "ecdsa_secp384r1_sha256_test.json",
                                         "ecdsa_secp384r1_sha384_test.json",
                                         "ecdsa_secp384r1_sha512_test.json"));

}  // namespace

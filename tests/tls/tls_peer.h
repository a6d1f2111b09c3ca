// The certificates and servers the TLS client tests share: one test
// authority (roots, intermediates and server certificates for every
// refusal), `openssl s_server` started with one of them, and helpers that
// follow the record boundaries of a captured byte stream.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tls/tls_pki.h"
#include "tls/tls_server.h"
#include "tls/x509/x509.h"

namespace tls_peer {

using tls_pki::Pki;
using tls_pki::Spec;
namespace derw = tls_pki::derw;

inline const char kHost[] = "localhost";

// The test authority, made once per test program: "root" (P-256) and
// "root_rsa" (RSA) are the store's roots; "inter1" and "inter2" a chain of
// intermediates; "other_root" is not in the store. Server certificates:
//   ec, ec384, rsa       for localhost, signed by root (rsa by root_rsa)
//   chain1, chain2       signed by inter1 and inter2
//   expired, future      outside their validity
//   wrongname            for another host
//   unknown              signed by other_root
//   badsig               ec with one bit of its signature flipped
inline Pki& authority() {
  static Pki* pki = nullptr;
  if (pki != nullptr) return *pki;
  pki = new Pki();
  int64_t now = tls_pki::now_s();
  Spec ca;
  ca.exts = derw::basic_constraints(1);
  Spec ca_rsa = ca;
  ca_rsa.key = "rsa";
  Spec leaf;
  leaf.exts = derw::san_dns({kHost});
  Spec leaf384 = leaf;
  leaf384.key = "p384";
  leaf384.md = "sha384";
  Spec leaf_rsa = leaf;
  leaf_rsa.key = "rsa";
  Spec expired = leaf;
  expired.not_before = now - 30 * 86400;
  expired.not_after = now - 86400;
  Spec future = leaf;
  future.not_before = now + 86400;
  Spec wrong;
  wrong.exts = derw::san_dns({"www.elsewhere.test"});
  bool ok = !pki->cert("root", "", ca).empty() && !pki->cert("root_rsa", "", ca_rsa).empty() &&
            !pki->cert("other_root", "", ca).empty() && !pki->cert("inter1", "root", ca).empty() &&
            !pki->cert("inter2", "inter1", ca).empty() && !pki->cert("ec", "root", leaf).empty() &&
            !pki->cert("ec384", "root", leaf384).empty() &&
            !pki->cert("rsa", "root_rsa", leaf_rsa).empty() &&
            !pki->cert("chain1", "inter1", leaf).empty() &&
            !pki->cert("chain2", "inter2", leaf).empty() &&
            !pki->cert("expired", "root", expired).empty() &&
            !pki->cert("future", "root", future).empty() &&
            !pki->cert("wrongname", "root", wrong).empty() &&
            !pki->cert("unknown", "other_root", leaf).empty();
  Spec bad = leaf;
  bad.reuse_key = "ec";
  std::string der = pki->cert("badsig", "root", bad);
  if (!ok || der.empty()) {
    ADD_FAILURE() << "the test authority could not be made";
    return *pki;
  }
  der[der.size() - 2] ^= 0x01;
  tls_pki::spit(pki->path("badsig.pem"), tls_pki::pem_of(der));
  // Eleven certificates that play no part in the path, for long chains.
  std::vector<std::string> extra;
  for (int i = 0; i < 11; i++) extra.push_back("other_root");
  pki->bundle("eleven.pem", extra);
  pki->bundle("chain2_inters.pem", {"inter2", "inter1"});
  return *pki;
}

// The store's roots.
inline void load_roots(x509::TrustStore* store) {
  Pki& pki = authority();
  for (const char* name : {"root", "root_rsa"}) {
    std::string pem = pki.pem(name);
    x509::store_load_pem(store, tls_pki::U(pem), pem.size());
  }
}

// s_server options serving one certificate (with its intermediates).
inline std::vector<std::string> serve(const std::string& name) {
  Pki& pki = authority();
  std::vector<std::string> args = {
      "-cert", pki.path(name + ".pem"), "-key", pki.key_file(name), "-www", "-naccept", "1"};
  if (name == "chain1") args.insert(args.end(), {"-cert_chain", pki.path("inter1.pem")});
  if (name == "chain2") args.insert(args.end(), {"-cert_chain", pki.path("chain2_inters.pem")});
  return args;
}

// One record of a captured stream.
struct Record {
  uint8_t type;
  uint64_t start;  // offset of the header in the stream
  uint64_t len;    // length of the fragment
};

// The records of a byte stream (a last incomplete record is left out).
inline std::vector<Record> records(const std::string& s) {
  std::vector<Record> out;
  for (uint64_t p = 0; p + 5 <= s.size();) {
    uint64_t n = (uint8_t(s[p + 3]) << 8) | uint8_t(s[p + 4]);
    if (p + 5 + n > s.size()) break;
    out.push_back(Record{uint8_t(s[p]), p, n});
    p += 5 + n;
  }
  return out;
}

// Alters the server's byte stream at a place found by its records: the
// n-th record of type `type`, `at` bytes after its header start.
// Corrupting XORs that byte with the mask; cutting ends the stream there.
class Tamper {
 public:
  Tamper(uint8_t type, int nth, uint64_t at, bool cut, uint8_t mask = 0x40, bool after_ccs = false)
      : type_(type), nth_(nth), at_(at), cut_(cut), mask_(mask), after_ccs_(after_ccs) {}

  bool operator()(std::string* chunk, uint64_t offset) {
    seen_ += *chunk;
    if (done_) return !cut_;
    int count = 0;
    bool ccs_seen = false;
    for (uint64_t p = 0; p + 5 <= seen_.size();) {
      uint64_t n = (uint8_t(seen_[p + 3]) << 8) | uint8_t(seen_[p + 4]);
      bool counted = !after_ccs_ || ccs_seen;
      if (uint8_t(seen_[p]) == 20) ccs_seen = true;
      if (counted && uint8_t(seen_[p]) == type_ && count++ == nth_) {
        uint64_t target = p + at_;
        if (target >= offset && target < offset + chunk->size()) {
          done_ = true;
          if (cut_) {
            chunk->resize(target - offset);
            return false;
          }
          (*chunk)[target - offset] ^= static_cast<char>(mask_);
        }
        break;
      }
      p += 5 + n;
    }
    return true;
  }

 private:
  uint8_t type_;
  int nth_;
  uint64_t at_;
  bool cut_;
  uint8_t mask_;
  bool after_ccs_;  // count only the records after the change_cipher_spec
  bool done_ = false;
  std::string seen_;
};

}  // namespace tls_peer

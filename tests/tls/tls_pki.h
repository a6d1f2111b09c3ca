// Test certificate authorities made at test time: certificates are written
// field by field with a small DER writer (names, validity, keys, extensions
// as each test wants them) and signed with real keys through the openssl
// program (Debian package openssl), which also makes the keys. Everything
// lives in a scratch folder that goes away with the Pki. Tests that need it
// skip with a message when openssl is absent.
#pragma once

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tls_pki {

inline bool have_openssl() {
  return system("openssl version >/dev/null 2>&1") == 0;
}

#define SKIP_WITHOUT_OPENSSL()                                                          \
  do {                                                                                  \
    if (!tls_pki::have_openssl()) GTEST_SKIP() << "openssl is not installed; skipping"; \
  } while (0)

inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline void spit(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

inline const uint8_t* U(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

// Runs a shell command with its output discarded; true on exit code 0.
inline bool run(const std::string& cmd) {
  return system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

// ---------------------------------------------------------------------------
// A DER writer
// ---------------------------------------------------------------------------

namespace derw {

inline std::string tlv(uint8_t tag, const std::string& content) {
  std::string out(1, static_cast<char>(tag));
  uint64_t n = content.size();
  if (n < 128) {
    out += static_cast<char>(n);
  } else if (n < 256) {
    out += '\x81';
    out += static_cast<char>(n);
  } else if (n < 65536) {
    out += '\x82';
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n & 0xFF);
  } else {
    out += '\x83';
    out += static_cast<char>(n >> 16);
    out += static_cast<char>((n >> 8) & 0xFF);
    out += static_cast<char>(n & 0xFF);
  }
  return out + content;
}
inline std::string seq(const std::string& c) {
  return tlv(0x30, c);
}
inline std::string set(const std::string& c) {
  return tlv(0x31, c);
}
inline std::string oid(const std::string& content_bytes) {
  return tlv(0x06, content_bytes);
}
inline std::string octets(const std::string& c) {
  return tlv(0x04, c);
}
inline std::string bits(const std::string& c) {
  return tlv(0x03, std::string(1, '\0') + c);
}
inline std::string boolean(bool v) {
  return tlv(0x01, std::string(1, v ? '\xFF' : '\0'));
}
inline std::string null() {
  return tlv(0x05, "");
}
inline std::string integer(uint64_t v) {
  std::string b;
  do {
    b.insert(b.begin(), static_cast<char>(v & 0xFF));
    v >>= 8;
  } while (v != 0);
  if (static_cast<uint8_t>(b[0]) & 0x80) b.insert(b.begin(), '\0');
  return tlv(0x02, b);
}
// UTCTime for 1950-2049, GeneralizedTime otherwise (RFC 5280 4.1.2.5).
inline std::string time(int64_t t) {
  time_t tt = static_cast<time_t>(t);
  struct tm tm;
  gmtime_r(&tt, &tm);
  char buf[32];
  if (tm.tm_year + 1900 >= 1950 && tm.tm_year + 1900 < 2050) {
    strftime(buf, sizeof buf, "%y%m%d%H%M%SZ", &tm);
    return tlv(0x17, buf);
  }
  strftime(buf, sizeof buf, "%Y%m%d%H%M%SZ", &tm);
  return tlv(0x18, buf);
}

// OID content bytes.
inline const std::string kCn("\x55\x04\x03", 3);
inline const std::string kOrg("\x55\x04\x0A", 3);
inline const std::string kBasicConstraints("\x55\x1D\x13", 3);
inline const std::string kSan("\x55\x1D\x11", 3);
inline const std::string kKeyUsage("\x55\x1D\x0F", 3);
inline const std::string kNameConstraints("\x55\x1D\x1E", 3);
inline const std::string kEcdsaSha256("\x2A\x86\x48\xCE\x3D\x04\x03\x02", 8);
inline const std::string kEcdsaSha384("\x2A\x86\x48\xCE\x3D\x04\x03\x03", 8);
inline const std::string kEcdsaSha512("\x2A\x86\x48\xCE\x3D\x04\x03\x04", 8);
inline std::string rsa_oid(uint8_t last) {
  return std::string("\x2A\x86\x48\x86\xF7\x0D\x01\x01", 8) + static_cast<char>(last);
}
inline const std::string kSha256Oid("\x60\x86\x48\x01\x65\x03\x04\x02\x01", 9);
inline const std::string kMgf1Oid("\x2A\x86\x48\x86\xF7\x0D\x01\x01\x08", 9);

// A Name of one attribute per RDN.
inline std::string name(const std::vector<std::pair<std::string, std::string>>& attrs) {
  std::string rdns;
  for (const auto& [type, value] : attrs) rdns += set(seq(oid(type) + tlv(0x0C, value)));
  return seq(rdns);
}
inline std::string cn_name(const std::string& cn) {
  return name({{kCn, cn}});
}

inline std::string extension(const std::string& id, bool critical, const std::string& value) {
  return seq(oid(id) + (critical ? boolean(true) : "") + octets(value));
}
// basicConstraints with cA given (-1: an empty SEQUENCE).
inline std::string basic_constraints(int ca, bool critical = true) {
  return extension(kBasicConstraints, critical, seq(ca < 0 ? "" : boolean(ca != 0)));
}
inline std::string san_dns(const std::vector<std::string>& names) {
  std::string gn;
  for (const std::string& n : names) gn += tlv(0x82, n);
  return extension(kSan, false, seq(gn));
}

}  // namespace derw

inline std::string pem_of(const std::string& der) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string b64;
  uint64_t i = 0;
  for (; i + 2 < der.size(); i += 3) {
    uint32_t v = (uint8_t(der[i]) << 16) | (uint8_t(der[i + 1]) << 8) | uint8_t(der[i + 2]);
    for (int k = 3; k >= 0; k--) b64 += a[(v >> (6 * k)) & 63];
  }
  if (i + 1 == der.size()) {
    uint32_t v = uint8_t(der[i]) << 16;
    b64 += a[v >> 18], b64 += a[(v >> 12) & 63], b64 += "==";
  } else if (i + 2 == der.size()) {
    uint32_t v = (uint8_t(der[i]) << 16) | (uint8_t(der[i + 1]) << 8);
    b64 += a[v >> 18], b64 += a[(v >> 12) & 63], b64 += a[(v >> 6) & 63], b64 += '=';
  }
  std::string out = "-----BEGIN CERTIFICATE-----\n";
  for (uint64_t p = 0; p < b64.size(); p += 64) out += b64.substr(p, 64) + "\n";
  return out + "-----END CERTIFICATE-----\n";
}

// ---------------------------------------------------------------------------
// Certificates
// ---------------------------------------------------------------------------

inline int64_t now_s() {
  return static_cast<int64_t>(::time(nullptr));
}

// How one certificate is made. Defaults: a P-256 key of its own, subject
// CN=<name>, valid from an hour ago for a year, no extensions, SHA-256.
struct Spec {
  std::string key = "p256";  // a new key: rsa, rsa1024, p256, p384, p521, ed25519
  std::string reuse_key;     // or the key of an earlier certificate of this name
  std::string spki_file;     // or the SubjectPublicKeyInfo (DER) in this file
  std::string subject;       // Name DER; empty: CN=<name>
  int64_t not_before = 0;
  int64_t not_after = 0;
  std::string md = "sha256";  // sha1, sha256, sha384, sha512
  bool pss = false;           // RSASSA-PSS signature (issuer key RSA)
  bool v1 = false;            // no version field and no extensions
  std::string exts;           // Extension elements (derw::extension ...)
};

class Pki {
 public:
  Pki() {
    char tmpl[] = "/tmp/tls_pki_XXXXXX";
    char* d = mkdtemp(tmpl);
    if (d != nullptr) dir_ = d;
  }
  ~Pki() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Pki(const Pki&) = delete;
  Pki& operator=(const Pki&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& file) const { return dir_ + "/" + file; }

  // Makes the key <name>.key of the kind.
  bool key(const std::string& name, const std::string& kind) {
    std::string opts;
    if (kind == "rsa") {
      opts = "-algorithm RSA -pkeyopt rsa_keygen_bits:2048";
    } else if (kind == "rsa1024") {
      opts = "-algorithm RSA -pkeyopt rsa_keygen_bits:1024";
    } else if (kind == "p256" || kind == "p384" || kind == "p521") {
      opts = "-algorithm EC -pkeyopt ec_paramgen_curve:P-" + kind.substr(1) +
             " -pkeyopt ec_param_enc:named_curve";
    } else if (kind == "ed25519") {
      opts = "-algorithm ED25519";
    } else {
      return false;
    }
    kinds_[name] = kind;
    return run("openssl genpkey " + opts + " -out " + path(name + ".key")) &&
           run("openssl pkey -in " + path(name + ".key") + " -pubout -outform DER -out " +
               path(name + ".spki"));
  }

  // Makes <name>.der and <name>.pem, signed by the key of the certificate
  // `issuer` (self-signed when issuer is empty). Returns the DER ("" on
  // failure).
  std::string cert(const std::string& name, const std::string& issuer, const Spec& s) {
    std::string key_name = name;
    std::string spki;
    if (!s.spki_file.empty()) {
      spki = slurp(s.spki_file);
      kinds_[name] = "foreign";
    } else if (!s.reuse_key.empty()) {
      key_name = s.reuse_key;
      kinds_[name] = kinds_[s.reuse_key];
      keys_[name] = keys_[s.reuse_key];
      spki = slurp(path(key_name + ".spki"));
    } else {
      if (!key(name, s.key)) return "";
      spki = slurp(path(name + ".spki"));
    }
    if (s.spki_file.empty()) keys_[name] = key_name;
    std::string subject = s.subject.empty() ? derw::cn_name(name) : s.subject;
    subjects_[name] = subject;
    std::string signer = issuer.empty() ? name : issuer;
    std::string alg = sig_alg(kinds_[signer], s.md, s.pss);
    std::string issuer_name = issuer.empty() ? subject : subjects_[issuer];
    int64_t now = now_s();
    std::string tbs_body;
    if (!s.v1) tbs_body += derw::tlv(0xA0, derw::integer(2));
    tbs_body += derw::integer(static_cast<uint64_t>(++serial_) * 7919 + 1);
    tbs_body += alg + issuer_name;
    tbs_body += derw::seq(derw::time(s.not_before != 0 ? s.not_before : now - 3600) +
                          derw::time(s.not_after != 0 ? s.not_after : now + 365 * 86400));
    tbs_body += subject + spki;
    if (!s.v1 && !s.exts.empty()) tbs_body += derw::tlv(0xA3, derw::seq(s.exts));
    std::string tbs = derw::seq(tbs_body);
    std::string sig = sign(keys_[signer], tbs, s.md, s.pss);
    if (sig.empty()) return "";
    std::string der = derw::seq(tbs + alg + derw::bits(sig));
    spit(path(name + ".der"), der);
    spit(path(name + ".pem"), pem_of(der));
    return der;
  }

  // Signs bytes with the key file <key_name>.key; the raw signature ("" on
  // failure): DER ECDSA-Sig-Value for EC keys, PKCS#1 v1.5 or PSS for RSA.
  std::string sign(const std::string& key_name, const std::string& data, const std::string& md,
                   bool pss) {
    std::string in = path("tosign.bin");
    std::string out = path("sig.bin");
    spit(in, data);
    std::string cmd = "openssl dgst -" + md + " -sign " + path(key_name + ".key") + " -out " + out;
    if (pss) cmd += " -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:digest";
    if (!run(cmd + " " + in)) return "";
    return slurp(out);
  }

  std::string der(const std::string& name) const { return slurp(path(name + ".der")); }
  std::string pem(const std::string& name) const { return slurp(path(name + ".pem")); }
  std::string key_file(const std::string& name) const {
    auto it = keys_.find(name);
    return path((it == keys_.end() ? name : it->second) + ".key");
  }
  std::string subject(const std::string& name) const { return subjects_.at(name); }

  // Writes the PEM certificates of the names, in order, to <file> and
  // returns its path.
  std::string bundle(const std::string& file, const std::vector<std::string>& names) const {
    std::string text;
    for (const std::string& n : names) text += pem(n);
    spit(path(file), text);
    return path(file);
  }

 private:
  static std::string sig_alg(const std::string& kind, const std::string& md, bool pss) {
    using namespace derw;
    if (kind.size() > 1 && kind[0] == 'p') {
      if (md == "sha384") return seq(oid(kEcdsaSha384));
      if (md == "sha512") return seq(oid(kEcdsaSha512));
      return seq(oid(kEcdsaSha256));
    }
    if (pss) {
      std::string hash = seq(oid(kSha256Oid) + null());
      return seq(oid(rsa_oid(0x0A)) + seq(tlv(0xA0, hash) + tlv(0xA1, seq(oid(kMgf1Oid) + hash)) +
                                          tlv(0xA2, integer(32))));
    }
    uint8_t last = md == "sha1" ? 0x05 : md == "sha384" ? 0x0C : md == "sha512" ? 0x0D : 0x0B;
    return seq(oid(rsa_oid(last)) + null());
  }

  std::string dir_;
  std::map<std::string, std::string> kinds_;     // name -> key kind
  std::map<std::string, std::string> keys_;      // certificate name -> key file name
  std::map<std::string, std::string> subjects_;  // name -> subject Name DER
  int serial_ = 0;
};

}  // namespace tls_pki

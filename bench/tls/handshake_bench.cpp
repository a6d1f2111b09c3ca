// Full TLS 1.3 handshakes per second against `openssl s_server` on
// 127.0.0.1 (X25519, TLS_AES_128_GCM_SHA256, a P-256 or an RSA-2048 server
// certificate under a test root), beside `openssl s_time -new` against the
// same server: each iteration connects, runs the whole handshake with chain
// verification and closes. The signature cache is in use, as it is in the
// browser, so repeated handshakes skip the chain's signature check but not
// the CertificateVerify. Skips when openssl is absent.
#include <benchmark/benchmark.h>
#include <stdio.h>

#include <chrono>
#include <string>

#include "tls/tls12/tls12.h"
#include "tls/tls13/tls.h"
#include "tls/tls_pki.h"
#include "tls/tls_server.h"

namespace {

using tls_pki::Pki;
using tls_pki::Spec;
namespace derw = tls_pki::derw;

struct Setup {
  Pki pki;
  bool ok = false;
  Setup() {
    if (!tls_pki::have_openssl()) return;
    Spec ca;
    ca.exts = derw::basic_constraints(1);
    Spec ec;
    ec.exts = derw::san_dns({"localhost"});
    Spec rsa = ec;
    rsa.key = "rsa";
    ok = !pki.cert("root", "", ca).empty() && !pki.cert("ec", "root", ec).empty() &&
         !pki.cert("rsa", "root", rsa).empty();
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

bool start(tls_server::SServer* s, const std::string& cert, bool only12) {
  Pki& pki = setup().pki;
  std::vector<std::string> args = {
      "-cert", pki.path(cert + ".pem"), "-key", pki.key_file(cert), "-groups", "X25519", "-www"};
  if (only12) {
    args.insert(args.end(), {"-tls1_2", "-cipher",
                             "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256"});
  } else {
    args.insert(args.end(), {"-ciphersuites", "TLS_AES_128_GCM_SHA256"});
  }
  return s->start(args);
}

void BM_Handshake(benchmark::State& state, const char* cert, bool kTls12) {
  if (!setup().ok) {
    state.SkipWithError("openssl is not installed");
    return;
  }
  tls_server::SServer server;
  if (!start(&server, cert, kTls12)) {
    state.SkipWithError("s_server did not start");
    return;
  }
  x509::TrustStore store;
  x509::store_new(&store);
  std::string pem = setup().pki.pem("root");
  x509::store_load_pem(&store, tls_pki::U(pem), pem.size());
  const uint64_t now = static_cast<uint64_t>(tls_pki::now_s());
  int64_t failures = 0;
  for (auto _ : state) {
    net::NetConn sock = tls_server::dial(server.port());
    uint32_t st;
    if (kTls12) {
      tls12::Tls12Conn c;
      tls12::tls12_new(&c);
      tls12::tls12_init(&c, &sock, &store, tls_pki::U("localhost"), 9, now);
      st = tls12::tls12_handshake(&c);
      tls12::tls12_close(&c);
      tls12::tls12_free(&c);
    } else {
      tls::TlsConn c;
      tls::tls_new(&c);
      tls::tls_init(&c, &sock, &store, tls_pki::U("localhost"), 9, now);
      st = tls::tls_handshake(&c);
      tls::tls_close(&c);
      tls::tls_free(&c);
    }
    net::close(&sock);
    if (st != 0) failures++;
  }
  x509::store_free(&store);
  if (failures != 0) state.SkipWithError("a handshake failed");
  state.counters["handshakes_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// `openssl s_time -new` for a few seconds against the same kind of server;
// its connections per second (real time) as the counter.
void BM_OpensslSTime(benchmark::State& state, const char* cert, bool tls12) {
  if (!setup().ok) {
    state.SkipWithError("openssl is not installed");
    return;
  }
  tls_server::SServer server;
  if (!start(&server, cert, tls12)) {
    state.SkipWithError("s_server did not start");
    return;
  }
  double rate = 0;
  for (auto _ : state) {
    std::string cmd = "openssl s_time -connect 127.0.0.1:" + std::to_string(server.port()) +
                      " -new -time 6 " + (tls12 ? "-tls1_2" : "-tls1_3") + " 2>&1";
    // s_time rounds its real time to whole seconds: the wall time of the
    // whole run is the better divisor.
    auto start = std::chrono::steady_clock::now();
    FILE* f = popen(cmd.c_str(), "r");
    char line[4096];
    long n = 0;
    while (f != nullptr && fgets(line, sizeof line, f) != nullptr) {
      long count = 0;
      long secs = 0;
      // "N connections in S real seconds, ..."
      if (sscanf(line, "%ld connections in %ld real seconds", &count, &secs) == 2) n = count;
    }
    if (f != nullptr) pclose(f);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (wall > 0) rate = static_cast<double>(n) / wall;
  }
  state.counters["handshakes_per_s"] = rate;
}

BENCHMARK_CAPTURE(BM_Handshake, tls13_p256, "ec", false)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(BM_OpensslSTime, tls13_p256, "ec", false)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_Handshake, tls13_rsa2048, "rsa", false)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(BM_OpensslSTime, tls13_rsa2048, "rsa", false)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_Handshake, tls12_p256, "ec", true)->UseRealTime()->MinTime(3);
BENCHMARK_CAPTURE(BM_OpensslSTime, tls12_p256, "ec", true)->Iterations(1)->UseRealTime();

}  // namespace

// The TLS 1.3 connection record: life cycle, application data after the
// handshake, the error names and the process-wide quickack switch.
#include "tls/tls13/tls.h"

#include <atomic>

namespace tls {

namespace {

std::atomic<uint64_t> g_quickack{1};

const char kNames[] =
    "IoClosedProtocolVersionGroupSuiteRetryAlertCertificateSignatureFinishedDecrypt"
    "UnsupportedTooLargeRandom";
const uint8_t kNameOff[] = {0, 2, 8, 16, 23, 28, 33, 38, 43, 54, 63, 71, 78, 89, 97};
const uint8_t kNameLen[] = {2, 6, 8, 7, 5, 5, 5, 5, 11, 9, 8, 7, 11, 8, 6};

}  // namespace

uint32_t tls_err_num(uint32_t err) {
  return err;
}

void tls_err_name(uint32_t err, rt::RtBuf* out) {
  if (err < 1 || err > 15) return;
  rt::buf_push_bytes(out, kNames + kNameOff[err - 1], kNameLen[err - 1]);
}

uint32_t tls_fail_into(rt::RtBuf* out, uint32_t err, uint8_t* flag) {
  *flag = 1;
  rt::buf_push_bytes(out, "ERR", 3);
  tls_err_name(err, out);
  rt::buf_push(out, '\n');
  return 0;
}

uint32_t tls_fail_len(rt::RtBuf* out, uint32_t err, uint8_t* flag) {
  return tls_fail_into(out, err, flag);
}

void quickack_set(uint64_t value) {
  g_quickack.store(value, std::memory_order_relaxed);
}

uint64_t quickack_get() {
  return g_quickack.load(std::memory_order_relaxed);
}

TlsConn* tls_new(TlsConn* c) {
  *c = TlsConn{};
  c->verify_reason = x509::kCertBadChain;
  return c;
}

bool tls_init(TlsConn* c, net::NetConn* sock, x509::TrustStore* trust, const uint8_t* host,
              uint64_t host_len, uint64_t now) {
  return conn_init(c, sock, trust, host, host_len, now);
}

void tls_free(TlsConn* c) {
  conn_free(c);
}

TlsIo tls_read(TlsConn* c, uint8_t* dst, uint64_t cap) {
  if (c->closed) return TlsIo{0, 0};
  for (;;) {
    if (c->app.len > c->app_pos) return TlsIo{0, take_app(c, dst, cap)};
    c->app.len = 0;
    c->app_pos = 0;
    uint8_t err = 0;
    if (!fill(c, 5, &err)) {
      c->closed = true;
      if (err != 0) return TlsIo{kTlsIo, 0};
      c->truncated = true;
      return TlsIo{0, 0};
    }
    uint32_t type = 0;
    uint32_t st = read_record(c, &type);
    if (st != 0) return TlsIo{st, 0};
    if (type == kAlert) {
      if (c->record.len >= 2) c->alert_desc = c->record.data[1];
      c->closed = true;
      if (c->alert_desc != 0) return TlsIo{kTlsAlert, 0};
      return TlsIo{0, 0};
    }
    if (type == kApplicationData) {
      rt::buf_push_bytes(&c->app, c->record.data, c->record.len);
    } else if (type != kHandshake && type != kChangeCipherSpec) {
      // Post-handshake messages (tickets, key updates) are read and dropped.
      return TlsIo{kTlsProtocol, 0};
    }
  }
}

uint32_t tls_write(TlsConn* c, const uint8_t* data, uint64_t len) {
  if (!c->established) return kTlsProtocol;
  for (uint64_t done = 0; done < len;) {
    uint64_t n = len - done < kAppRecordMax ? len - done : kAppRecordMax;
    if (!write_record(c, kApplicationData, data + done, n)) return kTlsIo;
    done += n;
  }
  return 0;
}

void tls_close(TlsConn* c) {
  if (c->established && !c->closed) {
    const uint8_t close_notify[2] = {1, 0};
    write_record(c, kAlert, close_notify, 2);
  }
  c->closed = true;
}

}  // namespace tls

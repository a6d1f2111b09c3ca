// The TLS 1.2 connection record: life cycle, application data after the
// handshake and the error names.
#include "tls/tls12/tls12.h"

namespace tls12 {

namespace {

const char kNames[] =
    "IoClosedProtocolVersionGroupSuiteAlertCertificateSignatureFinishedDecryptUnsupported"
    "TooLargeRandom";
const uint8_t kNameOff[15] = {0, 0, 2, 8, 16, 23, 28, 33, 38, 49, 58, 66, 73, 84, 92};
const uint8_t kNameLen[15] = {0, 2, 6, 8, 7, 5, 5, 5, 11, 9, 8, 7, 11, 8, 6};

}  // namespace

uint32_t tls12_err_num(uint32_t status) {
  return status >= 1 && status <= 14 ? status : kTls12Random;
}

void tls12_err_name(uint32_t status, rt::RtBuf* out) {
  uint32_t i = tls12_err_num(status);
  rt::buf_push_bytes(out, kNames + kNameOff[i], kNameLen[i]);
}

uint32_t tls12_fail_into(rt::RtBuf* out, uint32_t status, uint8_t* flag) {
  *flag = 1;
  rt::buf_push_bytes(out, "ERR", 3);
  tls12_err_name(status, out);
  rt::buf_push(out, '\n');
  return 0;
}

uint32_t tls12_fail_len(rt::RtBuf* out, uint32_t status, uint8_t* flag) {
  return tls12_fail_into(out, status, flag);
}

Tls12Conn* tls12_new(Tls12Conn* c) {
  *c = Tls12Conn{};
  c->key_len = 16;
  c->group = kGroupX25519;
  c->verify_reason = x509::kCertBadChain;
  return c;
}

bool tls12_init(Tls12Conn* c, net::NetConn* sock, x509::TrustStore* trust, const uint8_t* host,
                uint64_t host_len, uint64_t now) {
  return tls::conn_init(c, sock, trust, host, host_len, now);
}

void tls12_free(Tls12Conn* c) {
  tls::conn_free(c);
}

uint32_t tls12_write(Tls12Conn* c, const uint8_t* data, uint64_t len) {
  if (!c->established) return kTls12Protocol;
  for (uint64_t done = 0; done < len;) {
    uint64_t n = len - done < tls::kAppRecordMax ? len - done : tls::kAppRecordMax;
    if (!write_record(c, tls::kApplicationData, data + done, n)) return kTls12Io;
    done += n;
  }
  return 0;
}

tls::TlsIo tls12_read(Tls12Conn* c, uint8_t* dst, uint64_t cap) {
  for (;;) {
    if (c->app.len > c->app_pos) return tls::TlsIo{0, tls::take_app(c, dst, cap)};
    if (c->closed) return tls::TlsIo{0, 0};
    c->app.len = 0;
    c->app_pos = 0;
    uint32_t type = 0;
    uint32_t st = read_record(c, &type);
    if (st != 0) return tls::TlsIo{st, 0};
    if (type == tls::kAlert) {
      c->closed = 1;
      if (c->record.len < 2) return tls::TlsIo{kTls12Alert, 0};
      c->alert_desc = c->record.data[1];
      if (c->alert_desc == 0) return tls::TlsIo{0, 0};
      return tls::TlsIo{kTls12Alert, 0};
    }
    // Application data is kept; anything else (a HelloRequest, a ticket,
    // change_cipher_spec) is dropped without a reply.
    if (type == tls::kApplicationData) rt::buf_push_bytes(&c->app, c->record.data, c->record.len);
  }
}

void tls12_close(Tls12Conn* c) {
  if (c->closed) return;
  const uint8_t close_notify[2] = {1, 0};
  write_record(c, tls::kAlert, close_notify, 2);
  c->closed = 1;
}

}  // namespace tls12

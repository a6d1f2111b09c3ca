// Requests: the hop loop of one fetch (shield, cache, tap, prefetch,
// redirects) and the HTTP/1.1 exchange beneath it; pipelined GETs; HTTP/2
// streams on connections that agreed on "h2"; the network trace; the
// script response stock and the batch fetch; GET and POST with the
// profiler's net phase and the network log; the script-fetch measurement.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"
#include "net/h2/h2s.h"
#include "net/http/client.h"
#include "net/http/resp.h"
#include "net/url/url.h"

namespace http {

// ---------------------------------------------------------------------------
// Exchange and fetch
// ---------------------------------------------------------------------------

HttpErr http_fetch(HttpClient* c, const uint8_t* method, uint64_t mn, const uint8_t* url,
                   uint64_t un, const uint8_t* body, uint64_t bn, const uint8_t* ctype, uint64_t cn,
                   HttpResp* r);
HttpErr exchange(HttpClient* c, const url::Url* u, const uint8_t* method, uint64_t mn,
                 const uint8_t* body, uint64_t bn, const uint8_t* ctype, uint64_t cn,
                 const uint8_t* etag, uint64_t en, const uint8_t* lm, uint64_t ln, HttpResp* r);

// The script-fetch measurement: a switch and seven process-wide counters.
void c071_an(bool on);
bool c071_on();
uint64_t c071_verb_us();
uint64_t c071_wart_us();
uint64_t c071_uebe_us();
uint64_t c071_req_n();
uint64_t c071_sockets();
uint64_t c071_reused();
uint64_t c071_handshakes();
void c071_add_wart(uint64_t us);
void c071_add_uebe(uint64_t us);
void c071_add_req(uint64_t n);

// ---------------------------------------------------------------------------
// Pipelining
// ---------------------------------------------------------------------------

void pipe_request(HttpClient* c, const url::Url* u, rt::RtBuf* out);
HttpErr pipe_a_answer(HttpClient* c, HttpResp* r);

// ---------------------------------------------------------------------------
// HTTP/2
// ---------------------------------------------------------------------------

h2s::H2Conn* h2_sess(HttpClient* c);
void h2_compact(HttpClient* c);
uint64_t h2_open_req(HttpClient* c, h2s::H2Batch* b, const url::Url* u, const uint8_t* method,
                     uint64_t mn, const uint8_t* body, uint64_t bn, const uint8_t* ctype,
                     uint64_t cn, const uint8_t* etag, uint64_t en, const uint8_t* lm, uint64_t ln,
                     rt::RtBuf* out);
// 0 all finished, 1 peer closed, 2 read or processing failed, 3 send failed.
uint32_t h2_run(HttpClient* c, h2s::H2Batch* b);
HttpErr h2_take(HttpClient* c, h2s::H2Batch* b, uint64_t index, HttpResp* r);
HttpErr h2_exchange(HttpClient* c, const url::Url* u, const uint8_t* method, uint64_t mn,
                    const uint8_t* body, uint64_t bn, const uint8_t* ctype, uint64_t cn,
                    const uint8_t* etag, uint64_t en, const uint8_t* lm, uint64_t ln, HttpResp* r,
                    bool reused, uint64_t start_us, uint64_t conn_us, uint64_t sockets_before,
                    uint64_t handshakes_before);
// Gives the current connection an HTTP/2 session (after an "h2" agreement).
void h2_session_make(HttpClient* c);

// ---------------------------------------------------------------------------
// Network trace
// ---------------------------------------------------------------------------

bool nettrace_on();
void nettrace_line(HttpClient* c, const url::Url* u, uint64_t start, uint64_t connected,
                   uint64_t head, uint64_t end, int32_t status, uint64_t body_len, bool new_socket,
                   bool new_handshake);
// Builds the line without writing it (the trace writes exactly this).
void nettrace_build(HttpClient* c, const url::Url* u, uint64_t start, uint64_t connected,
                    uint64_t head, uint64_t end, int32_t status, uint64_t body_len, bool new_socket,
                    bool new_handshake, rt::RtBuf* out);

// ---------------------------------------------------------------------------
// Script response stock and batch fetch
// ---------------------------------------------------------------------------

uint64_t schwung_inner(HttpClient* c, const uint8_t* list, uint64_t n, bool js_only,
                       rt::RtBuf* strip);
uint64_t c071_schwung(HttpClient* c, const uint8_t* list, uint64_t n, bool js_only);
uint64_t pipe_batch(HttpClient* c, const uint8_t* list, uint64_t n, rt::RtBuf* strip);
uint64_t schwung_into(HttpClient* c, const uint8_t* list, uint64_t n, bool js_only,
                      rt::RtBuf* strip);
void c071_vorrat_add(const uint8_t* key, uint64_t kn, const uint8_t* body, uint64_t bn);
uint64_t c071_stock_get(const uint8_t* key, uint64_t kn, const uint8_t** out);
uint64_t strip_find(const rt::RtBuf* strip, const uint8_t* key, uint64_t kn, const uint8_t** out);
uint64_t c071_vorrat_n();
uint64_t c071_hit();
bool c071_typ_ist_js(const uint8_t* value, uint64_t n);
uint32_t c071_u32_at(const uint8_t* base, uint64_t off);
void c071_u32_put(rt::RtBuf* b, uint32_t v);
uint32_t c071_note(uint8_t* flag);
int64_t c071_sp(const uint8_t* text, uint64_t n);

// ---------------------------------------------------------------------------
// Request helpers and network log
// ---------------------------------------------------------------------------

void http_netlog_set(const char* path);
void netlog_write(rt::RtBuf* line);
void netlog_num(rt::RtBuf* b, uint64_t v);
HttpErr http_get_logged(HttpClient* c, const uint8_t* url, uint64_t n, HttpResp* r);
HttpErr http_get_inner(HttpClient* c, const uint8_t* url, uint64_t n, HttpResp* r);
HttpErr http_get(HttpClient* c, const uint8_t* url, uint64_t n, HttpResp* r);
HttpErr http_post(HttpClient* c, const uint8_t* url, uint64_t n, const uint8_t* body, uint64_t bn,
                  const uint8_t* ctype, uint64_t cn, HttpResp* r);
void prof_net_done(const HttpResp* r, uint64_t start_us);

}  // namespace http

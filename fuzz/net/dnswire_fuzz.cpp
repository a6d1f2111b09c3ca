// The DNS message readers on arbitrary bytes taken as a response: names,
// questions and records walked from every offset, and the resolver's
// evaluation of the message as an answer for A and for AAAA. Checks that
// every success stays inside the message and every answer inside its limits.
#include <cstdlib>

#include "lib/gc/heap.h"
#include "net/dns/dns.h"
#include "net/dns/dnswire.h"

namespace {

dns::Resolver g_resolver;

void trap_unless(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rt::gc_init();
  dns::resolver_new(g_resolver);
  dns::resolver_set_now(g_resolver, 1700000000);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* msg, size_t size) {
  uint64_t len = size;
  rt::RtBuf text{nullptr, 0, 0};
  for (uint64_t pos = 0; pos < len && pos < 512; ++pos) {
    uint64_t next = 0;
    if (dnswire::name_skip(msg, len, pos, next)) trap_unless(next > pos && next <= len);
    if (dnswire::name_read(msg, len, pos, &text, next)) trap_unless(text.len <= 255 && next <= len);
    dnswire::name_eq_ci(msg, len, pos, reinterpret_cast<const uint8_t*>("example.com"), 11);
    dnswire::DnsRr rr;
    dnswire::rr_zero(rr);
    if (dnswire::rr_read(msg, len, pos, rr, next))
      trap_unless(rr.rdata_off + rr.rdata_len == next && next <= len);
    uint64_t end = 0;
    if (dnswire::questions_skip(msg, len, 2, pos, end)) trap_unless(end <= len);
  }
  rt::buf_free(&text);

  if (len >= 12) {
    // The message as the answer to a query for the name of its own question.
    dns::Question q = dns::question_new(dns::kTypeA);
    uint64_t end = 0;
    dnswire::question_same(msg, len, 12, msg, len, 12, end);
    q.id = dnswire::hdr_id(msg);
    rt::buf_push_bytes(&q.query, msg, len < 300 ? len : 300);
    dns::answer_real(q, msg, len);
    dns::question_free(q);

    for (uint32_t kind : {dns::kKindV4, dns::kKindV6}) {
      dns::DnsAnswer a;
      dns::answer_new(a);
      const char* names[] = {"example.com", "a", "x.test"};
      const char* name = names[msg[0] % 3];
      dns::DnsResult res = dns::dns_uebernimm(g_resolver, reinterpret_cast<const uint8_t*>(name),
                                              __builtin_strlen(name), kind, msg, len, a);
      trap_unless(a.count <= dns::kMaxAnswer);
      trap_unless(res.ok == (a.count > 0));
      for (uint64_t i = 0; i < a.count; ++i)
        trap_unless(a.addrs[i].is_v6 == (kind == dns::kKindV6));
    }
    if ((msg[1] & 0x3F) == 0) dns::resolver_clear_cache(g_resolver);
  }
  return 0;
}

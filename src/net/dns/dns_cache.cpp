// The resolver's answer cache: 64 slots inside the Resolver, keyed by the
// lower-case name and the family, positive and negative entries with
// lifetimes clamped to 5..86400 seconds, replaced free first, then expired,
// then least recently used.
#include "net/dns/dns.h"
#include "net/idna/idna.h"

namespace dns {

namespace {

constexpr uint32_t kMinTtl = 5;

uint32_t clamp_ttl(uint32_t ttl) {
  if (ttl < kMinTtl) return kMinTtl;
  return ttl > kDayS ? kDayS : ttl;
}

bool storable(const Resolver& r, uint64_t n) {
  return r.cache_on && n >= 1 && n <= kSlotName;
}

}  // namespace

bool slot_name_eq(const Slot& s, const uint8_t* name, uint64_t n) {
  if (s.name_len != n) return false;
  for (uint64_t i = 0; i < n; ++i)
    if (s.name[i] != lower(name[i])) return false;
  return true;
}

int64_t cache_find(Resolver& r, const uint8_t* name, uint64_t n, uint32_t kind) {
  if (!r.cache_on || n > kSlotName) return -1;
  uint64_t now = now_unix(r);
  for (uint64_t i = 0; i < kSlots; ++i) {
    Slot& s = r.slots[i];
    if (!s.used || s.kind != kind || !slot_name_eq(s, name, n)) continue;
    if (now < s.expiry) {
      s.last_use = ++r.lru_clock;
      return static_cast<int64_t>(i);
    }
    s.used = false;
    return -1;
  }
  return -1;
}

uint64_t cache_slot(const Resolver& r) {
  for (uint64_t i = 0; i < kSlots; ++i)
    if (!r.slots[i].used) return i;
  uint64_t now = now_unix(r);
  for (uint64_t i = 0; i < kSlots; ++i)
    if (r.slots[i].expiry <= now) return i;
  uint64_t best = 0;
  for (uint64_t i = 1; i < kSlots; ++i)
    if (r.slots[i].last_use < r.slots[best].last_use) best = i;
  return best;
}

void cache_put(Resolver& r, const uint8_t* name, uint64_t n, uint32_t kind, const DnsAnswer& ans,
               uint32_t ttl, bool nxdomain, bool nodata) {
  if (!storable(r, n)) return;
  ttl = clamp_ttl(ttl);
  Slot& s = r.slots[cache_slot(r)];
  s = slot_zero();
  for (uint64_t i = 0; i < n; ++i) s.name[i] = lower(name[i]);
  s.name_len = n;
  s.kind = kind;
  s.nxdomain = nxdomain;
  s.nodata = nodata;
  s.count = 0;
  if (!nxdomain && !nodata) {
    uint64_t count = ans.count < kMaxAnswer ? ans.count : kMaxAnswer;
    for (uint64_t i = 0; i < count; ++i) s.addrs[i] = ans.addrs[i];
    s.count = count;
  }
  s.expiry = now_unix(r) + ttl;
  s.used = true;
  s.last_use = ++r.lru_clock;
}

int64_t off_memory(Resolver& r, const uint8_t* name, uint64_t n, uint32_t kind, DnsAnswer& ans,
                   uint32_t& ttl, uint32_t& status) {
  int64_t i = cache_find(r, name, n, kind);
  if (i < 0) {
    ++r.cache_misses;
    return 0;
  }
  ++r.cache_hits;
  const Slot& s = r.slots[i];
  if (s.nxdomain || s.nodata) {
    ++r.neg_hits;
    status = s.nxdomain ? kDetNxDomain : kDetNoAddress;
    return -1;
  }
  for (uint64_t k = 0; k < s.count; ++k) answer_push(ans, s.addrs[k]);
  uint64_t now = now_unix(r);
  ttl = static_cast<uint32_t>(s.expiry > now ? s.expiry - now : 0);
  return 1;
}

bool dns_in_memory(Resolver& r, const uint8_t* name, uint64_t n, uint32_t kind) {
  return cache_find(r, name, n, kind) >= 0;
}

bool dns_set_memory(Resolver& r, const uint8_t* name, uint64_t n, const DnsAnswer& ans,
                    uint32_t ttl) {
  rt::RtBuf ascii{nullptr, 0, 0};
  if (!dns_name_ascii(name, n, &ascii)) {
    rt::buf_free(&ascii);
    return false;
  }
  const uint8_t* host = ascii.data;
  uint64_t len = ascii.len;
  bool guard = r.rebind_guard && !is_allowed(r, host, len);
  DnsAnswer v4;
  DnsAnswer v6;
  answer_new(v4);
  answer_new(v6);
  for (uint64_t i = 0; i < ans.count && i < kMaxAnswer; ++i) {
    const IpAddr& ip = ans.addrs[i];
    if (guard && is_private(ip)) {
      ++r.refused_rebind;
      continue;
    }
    answer_push(ip.is_v6 ? v6 : v4, ip);
  }
  bool stored = false;
  if (v4.count > 0 && storable(r, len)) {
    cache_put(r, host, len, kKindV4, v4, ttl, false, false);
    stored = true;
  }
  if (v6.count > 0 && storable(r, len)) {
    cache_put(r, host, len, kKindV6, v6, ttl, false, false);
    stored = true;
  }
  rt::buf_free(&ascii);
  return stored;
}

bool dns_name_ascii(const uint8_t* name, uint64_t n, rt::RtBuf* out) {
  if (!idna::to_ascii(name, n, out)) return false;
  while (out->len > 0 && out->data[out->len - 1] == '.') --out->len;
  return out->len >= 1 && out->len <= 253;
}

void resolver_clear_cache(Resolver& r) {
  for (Slot& s : r.slots) s.used = false;
}

uint64_t dns_cache_used(const Resolver& r) {
  uint64_t n = 0;
  for (const Slot& s : r.slots)
    if (s.used) ++n;
  return n;
}

}  // namespace dns

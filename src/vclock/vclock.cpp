// The monotonic clock.
#include "vclock/vclock.h"

#include "lib/gc/rt.h"

namespace vclock {
namespace {

// The process-wide answer of vc_find: 0 = not looked up, 1 = none, else
// the entry's address.
// (Compiler atomics: the system headers that <atomic> pulls in define the
// call numbers as macros.)
uint64_t g_entry = 0;

constexpr uint64_t kAtNull = 0;
constexpr uint64_t kAtSysinfoEhdr = 33;
// The system's shared clock image is a few pages; anything claiming more is
// not believed.
constexpr uint64_t kMaxImage = uint64_t{1} << 20;

// ELF64 records, as far as the lookup reads them.
struct Ehdr {
  uint8_t ident[16];
  uint16_t type, machine;
  uint32_t version;
  uint64_t entry, phoff, shoff;
  uint32_t flags;
  uint16_t ehsize, phentsize, phnum, shentsize, shnum, shstrndx;
};
struct Phdr {
  uint32_t type, flags;
  uint64_t offset, vaddr, paddr, filesz, memsz, align;
};
struct Dyn {
  int64_t tag;
  uint64_t val;
};
struct Sym {
  uint32_t name;
  uint8_t info, other;
  uint16_t shndx;
  uint64_t value, size;
};
struct Verdef {
  uint16_t version, flags, ndx, cnt;
  uint32_t hash, aux, next;
};
struct Verdaux {
  uint32_t name, next;
};
static_assert(sizeof(Ehdr) == 64 && sizeof(Phdr) == 56 && sizeof(Sym) == 24 &&
              sizeof(Verdef) == 20 && sizeof(Verdaux) == 8);

constexpr uint32_t kPtLoad = 1, kPtDynamic = 2;
constexpr int64_t kDtNull = 0, kDtHash = 4, kDtStrtab = 5, kDtSymtab = 6, kDtStrsz = 10,
                  kDtGnuHash = 0x6ffffef5, kDtVersym = 0x6ffffff0, kDtVerdef = 0x6ffffffc,
                  kDtVerdefnum = 0x6ffffffd;

// Reads the address of the clock image from the auxiliary vector; 0 when
// there is none or the file cannot be read.
uint64_t image_address() {
  static const char kPath[] = "/proc/self/auxv";
  int64_t fd =
      rt::win_syscall(rt::SYS_open, reinterpret_cast<uint64_t>(kPath), 0x80000 /* O_CLOEXEC */);
  if (rt::sys_failed(fd)) return 0;
  uint64_t words[512];  // pairs of (type, value); the vector is far smaller
  uint64_t got = 0;
  while (got < sizeof words) {
    int64_t r = rt::win_syscall(rt::SYS_read, static_cast<uint64_t>(fd),
                                reinterpret_cast<uint64_t>(words) + got, sizeof words - got);
    if (r == -4) continue;  // interrupted
    if (r <= 0) break;
    got += static_cast<uint64_t>(r);
  }
  rt::win_syscall(rt::SYS_close, static_cast<uint64_t>(fd));
  for (uint64_t i = 0; i + 1 < got / 8; i += 2) {
    if (words[i] == kAtNull) break;
    if (words[i] == kAtSysinfoEhdr) return words[i + 1];
  }
  return 0;
}

// A view of the mapped image with bounds-checked access by file offset.
struct Image {
  const uint8_t* base;
  uint64_t size;
  uint64_t bias;  // file offset = virtual address - bias

  template <class T>
  const T* at(uint64_t off, uint64_t count = 1) const {
    if (off > size || count > (size - off) / sizeof(T) || off % alignof(T) != 0) return nullptr;
    return reinterpret_cast<const T*>(base + off);
  }
  bool vaddr_to_off(uint64_t vaddr, uint64_t* off) const {
    if (vaddr < bias || vaddr - bias >= size) return false;
    *off = vaddr - bias;
    return true;
  }
  // A NUL-terminated name inside [str_off, str_off + str_size).
  bool name_is(uint64_t str_off, uint64_t str_size, uint64_t name, const char* want) const {
    if (name >= str_size) return false;
    for (uint64_t i = 0;; ++i) {
      if (name + i >= str_size || str_off + name + i >= size) return false;
      char c = static_cast<char>(base[str_off + name + i]);
      if (c != want[i]) return false;
      if (c == 0) return true;
    }
  }
};

// The number of dynamic symbols, from the old-style hash table's chain
// count or, failing that, by walking the GNU hash table's chains to the
// highest symbol index.
bool symbol_count(const Image& img, uint64_t hash_off, bool has_hash, uint64_t gnu_off,
                  bool has_gnu, uint64_t* count) {
  if (has_hash) {
    const uint32_t* h = img.at<uint32_t>(hash_off, 2);
    if (h == nullptr) return false;
    *count = h[1];
    return true;
  }
  if (!has_gnu) return false;
  const uint32_t* g = img.at<uint32_t>(gnu_off, 4);
  if (g == nullptr) return false;
  uint64_t nbuckets = g[0], symoffset = g[1], bloom_size = g[2];
  uint64_t buckets_off = gnu_off + 16 + bloom_size * 8;
  if (bloom_size > img.size || nbuckets > img.size) return false;
  const uint32_t* buckets = img.at<uint32_t>(buckets_off, nbuckets);
  if (buckets == nullptr) return false;
  uint64_t last = 0;
  for (uint64_t i = 0; i < nbuckets; ++i)
    if (buckets[i] > last) last = buckets[i];
  if (last < symoffset) {
    *count = symoffset;
    return true;
  }
  uint64_t chain_off = buckets_off + nbuckets * 4;
  for (;;) {
    const uint32_t* c = img.at<uint32_t>(chain_off + (last - symoffset) * 4);
    if (c == nullptr) return false;
    if (*c & 1) break;
    if (++last > img.size) return false;
  }
  *count = last + 1;
  return true;
}

uint64_t find_entry() {
  uint64_t addr = image_address();
  if (addr == 0) return 1;
  const auto* eh = reinterpret_cast<const Ehdr*>(addr);
  if (eh->ident[0] != 0x7f || eh->ident[1] != 'E' || eh->ident[2] != 'L' || eh->ident[3] != 'F' ||
      eh->ident[4] != 2 /* 64-bit */ || eh->ident[5] != 1 /* little-endian */ ||
      eh->phentsize != sizeof(Phdr) || eh->phnum == 0 || eh->phoff % 8 != 0 || eh->phoff > 4096 ||
      eh->phoff + eh->phnum * sizeof(Phdr) > 4096)
    return 1;  // the program headers must lie in the first page, which is mapped
  const auto* ph = reinterpret_cast<const Phdr*>(addr + eh->phoff);
  // The image's extent and bias come from its loadable segment.
  Image img{reinterpret_cast<const uint8_t*>(addr), 0, 0};
  bool have_load = false;
  const Phdr* dynamic = nullptr;
  for (uint16_t i = 0; i < eh->phnum; ++i) {
    if (ph[i].type == kPtLoad && !have_load) {
      if (ph[i].offset != 0 || ph[i].filesz > kMaxImage) return 1;
      img.size = ph[i].filesz;
      img.bias = ph[i].vaddr;
      have_load = true;
    } else if (ph[i].type == kPtDynamic) {
      dynamic = &ph[i];
    }
  }
  if (!have_load || dynamic == nullptr || img.size < 4096) return 1;
  const Dyn* dyn = img.at<Dyn>(dynamic->offset, dynamic->filesz / sizeof(Dyn));
  if (dyn == nullptr) return 1;
  uint64_t symtab = 0, strtab = 0, strsz = 0, hash = 0, gnu = 0, versym = 0, verdef = 0,
           verdefnum = 0;
  bool has_sym = false, has_str = false, has_hash = false, has_gnu = false, has_versym = false,
       has_verdef = false;
  for (uint64_t i = 0; i < dynamic->filesz / sizeof(Dyn) && dyn[i].tag != kDtNull; ++i) {
    uint64_t v = dyn[i].val;
    switch (dyn[i].tag) {
      case kDtSymtab:
        has_sym = img.vaddr_to_off(v, &symtab);
        break;
      case kDtStrtab:
        has_str = img.vaddr_to_off(v, &strtab);
        break;
      case kDtStrsz:
        strsz = v;
        break;
      case kDtHash:
        has_hash = img.vaddr_to_off(v, &hash);
        break;
      case kDtGnuHash:
        has_gnu = img.vaddr_to_off(v, &gnu);
        break;
      case kDtVersym:
        has_versym = img.vaddr_to_off(v, &versym);
        break;
      case kDtVerdef:
        has_verdef = img.vaddr_to_off(v, &verdef);
        break;
      case kDtVerdefnum:
        verdefnum = v;
        break;
      default:
        break;
    }
  }
  if (!has_sym || !has_str || strtab + strsz > img.size || strsz > img.size) return 1;
  uint64_t nsyms;
  if (!symbol_count(img, hash, has_hash, gnu, has_gnu, &nsyms)) return 1;
  const Sym* syms = img.at<Sym>(symtab, nsyms);
  if (syms == nullptr) return 1;
  const uint16_t* vers = has_versym ? img.at<uint16_t>(versym, nsyms) : nullptr;
  if (has_versym && vers == nullptr) return 1;

  for (uint64_t i = 1; i < nsyms; ++i) {
    const Sym& s = syms[i];
    uint8_t type = s.info & 0xf, bind = s.info >> 4;
    if (type != 2 /* function */ || (bind != 1 && bind != 2) /* global, weak */ || s.shndx == 0)
      continue;
    if (!img.name_is(strtab, strsz, s.name, "__vdso_clock_gettime")) continue;
    // With version data, the symbol must carry the version LINUX_2.6.
    if (vers != nullptr && has_verdef) {
      uint16_t want = vers[i] & 0x7fff;
      bool ok = false;
      uint64_t off = verdef;
      for (uint64_t n = 0; n < verdefnum && n < 64; ++n) {
        const Verdef* vd = img.at<Verdef>(off);
        if (vd == nullptr) break;
        if (vd->ndx == want && (vd->flags & 1 /* base */) == 0) {
          const Verdaux* aux = img.at<Verdaux>(off + vd->aux);
          ok = aux != nullptr && img.name_is(strtab, strsz, aux->name, "LINUX_2.6");
          break;
        }
        if (vd->next == 0) break;
        off += vd->next;
      }
      if (!ok) continue;
    }
    uint64_t off;
    if (!img.vaddr_to_off(s.value, &off)) continue;
    uint64_t entry = addr + off;
    return entry > 1 ? entry : 1;
  }
  return 1;
}

}  // namespace

uint64_t vc_find() {
  return find_entry();
}

void clock_read(uint64_t id, uint64_t ts[2]) {
  uint64_t entry = __atomic_load_n(&g_entry, __ATOMIC_RELAXED);
  if (entry == 0) {
    entry = vc_find();
    __atomic_store_n(&g_entry, entry, __ATOMIC_RELAXED);
  }
  if (entry > 1) {
    auto fn = reinterpret_cast<ClockFn>(entry);
    if (fn(id, ts, reinterpret_cast<void*>(entry)) == 0) return;
  }
  if (rt::sys_failed(rt::win_syscall(rt::SYS_clock_gettime, id, reinterpret_cast<uint64_t>(ts)))) {
    ts[0] = 0;
    ts[1] = 0;
  }
}

uint64_t vclock_mono_us() {
  uint64_t ts[2];
  clock_read(1, ts);
  return ts[0] * 1000000 + ts[1] / 1000;
}

}  // namespace vclock

// The process start record built from argv and envp.
#include "browser/app/arg_block.h"

#include "lib/gc/rt.h"

namespace rt {

namespace {

const char* const* slots(const ArgBlock* block) {
  return reinterpret_cast<const char* const*>(block + 1);
}

}  // namespace

uint64_t arg_count(const ArgBlock* block) {
  return block == nullptr ? 0 : block->count;
}

const char* arg_ptr(const ArgBlock* block, uint64_t i) {
  if (block == nullptr || i >= block->count) return nullptr;
  return slots(block)[i];
}

const char* arg_env(const ArgBlock* block, uint64_t i) {
  if (block == nullptr) return nullptr;
  const char* const* env = slots(block) + block->count + 1;
  for (uint64_t k = 0; k < i; k++) {
    if (env[k] == nullptr) return nullptr;
  }
  return env[i];
}

ArgBlock* arg_block_new(int argc, char** argv, char** envp) {
  uint64_t n = argc > 0 && argv != nullptr ? static_cast<uint64_t>(argc) : 0;
  uint64_t envs = 0;
  if (envp != nullptr) {
    while (envp[envs] != nullptr) envs++;
  }
  uint64_t words = 1 + 1 + n + 1 + envs + 1;
  uint64_t bytes = words * 8;
  int64_t r = win_syscall(SYS_mmap, 0, bytes, 3 /* read, write */, 0x22 /* private, anonymous */,
                          static_cast<uint64_t>(-1), 0);
  if (r < 0 && r > -4096) return nullptr;
  uint64_t* w = reinterpret_cast<uint64_t*>(r);
  w[0] = bytes;  // the mapping's size, one word before the block
  auto* block = reinterpret_cast<ArgBlock*>(w + 1);
  block->count = n;
  auto** p = reinterpret_cast<const char**>(block + 1);
  for (uint64_t i = 0; i < n; i++) p[i] = argv[i];
  p[n] = nullptr;
  for (uint64_t i = 0; i < envs; i++) p[n + 1 + i] = envp[i];
  p[n + 1 + envs] = nullptr;
  return block;
}

void arg_block_free(ArgBlock* block) {
  if (block == nullptr) return;
  uint64_t* w = reinterpret_cast<uint64_t*>(block) - 1;
  win_syscall(SYS_munmap, reinterpret_cast<uint64_t>(w), w[0]);
}

}  // namespace rt

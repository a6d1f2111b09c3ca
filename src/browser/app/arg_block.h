// The process start record: the argument count, that many pointers to
// NUL-terminated UTF-8 arguments (argument 0 is the program path), a null
// word, the NAME=value environment entries and a closing null word. The
// program entry builds it once from argv and envp; everything that reads an
// option reads it through arg_count and arg_ptr.
#pragma once

#include <cstdint>

namespace rt {

// The record's first word; the pointers follow it in the same block.
struct ArgBlock {
  uint64_t count;
};

// Number of arguments; 0 when there is no block.
uint64_t arg_count(const ArgBlock* block);
// Argument i; null when i >= count or there is no block.
const char* arg_ptr(const ArgBlock* block, uint64_t i);
// Environment entry i (NAME=value); null past the last one.
const char* arg_env(const ArgBlock* block, uint64_t i);

// Builds a block from the program entry's argv and envp (envp may be null)
// in one anonymous mapping; the texts are not copied. Null when no memory.
ArgBlock* arg_block_new(int argc, char** argv, char** envp);
// Releases a block made by arg_block_new.
void arg_block_free(ArgBlock* block);

}  // namespace rt

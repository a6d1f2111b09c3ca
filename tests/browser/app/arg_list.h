// Test support: an argument block over a list of texts, as the process entry
// makes one from argv ("tavrel" in front).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "browser/app/arg_block.h"

namespace apptest {

struct ArgList {
  std::vector<std::string> texts;
  std::vector<char*> argv;
  rt::ArgBlock* block = nullptr;
  ArgList() = default;
  ArgList(const ArgList&) = delete;
  ArgList& operator=(const ArgList&) = delete;
  ~ArgList() { rt::arg_block_free(block); }
  // The block of "tavrel" and the arguments; the previous block is freed.
  const rt::ArgBlock* make(std::vector<std::string> args) {
    rt::arg_block_free(block);
    texts = std::move(args);
    texts.insert(texts.begin(), "tavrel");
    argv.clear();
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    block = rt::arg_block_new(static_cast<int>(texts.size()), argv.data(), nullptr);
    return block;
  }
};

}  // namespace apptest

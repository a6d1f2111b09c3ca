// Conformance: the hpack-test-case stories. Every header block of every
// story is decoded in order with one decoder per story (the dynamic table
// carries over, size updates are obeyed) and compared with the story's
// header list; the raw-data stories are encoded with our encoder and
// decoded back. Stories outside the decoder's rules are listed with their
// reason in expected/hpack-test-case.txt.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/h2/h2_support.h"
#include "net/h2/hpack.h"
#include "net/net_text.h"
#include "support/expectations.h"
#include "support/json_reader.h"
#include "support/shared_data.h"

namespace {

using nettext::read_file;
using nettext::utf8;

std::vector<std::string> stories(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0)
        out.push_back(n.substr(0, n.size() - 5));
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct Field {
  std::string name, value;
};

std::vector<Field> fields_of(const json::Json& c) {
  std::vector<Field> out;
  if (const json::Json* h = c.get("headers"))
    for (const json::Json& f : h->items)
      for (size_t i = 0; i < f.keys.size(); i++)
        out.push_back({utf8(f.keys[i]), utf8(f.items[i].str)});
  return out;
}

std::string header_text(const std::vector<Field>& fields) {
  std::string s;
  for (const Field& f : fields) s += f.name + ": " + f.value + "\r\n";
  return s;
}

const char* kEncoders[] = {"go-hpack", "nghttp2", "nghttp2-16384-4096", "nghttp2-change-table-size",
                           "python-hpack"};

TEST(HpackConformance, DecodeEveryStory) {
  SKIP_WITHOUT_SHARED_DATA("hpack-test-case");
  expectations::Suite exp("net/h2/expected/hpack-test-case.txt", "",
                          "hpack-test-case decode (stories)");
  int blocks = 0, blocks_ok = 0;
  for (const char* enc : kEncoders) {
    std::string dir = testdata::path(std::string("hpack-test-case/") + enc);
    for (const std::string& story : stories(dir)) {
      json::Json root;
      ASSERT_TRUE(json::parse(read_file(dir + "/" + story + ".json"), &root)) << story;
      const json::Json* cases = root.get("cases");
      ASSERT_NE(cases, nullptr);
      h2::HpackDec d;
      h2::h2_dec_new(&d);
      std::string detail;
      for (const json::Json& c : cases->items) {
        blocks++;
        h2test::Bytes wire = h2test::unhex(utf8(c.get("wire")->str));
        rt::RtBuf out{};
        bool ok = h2::h2_hpack_decode(&d, wire.data(), wire.size(), &out);
        std::string got = h2test::text(out);
        rt::buf_free(&out);
        if (ok && got == header_text(fields_of(c))) {
          blocks_ok++;
          continue;
        }
        detail = "block " + std::to_string(int(c.get("seqno")->num)) +
                 (ok ? ": headers differ" : ": decoding failed");
        break;  // the table is out of step from here on
      }
      exp.check(std::string(enc) + "/" + story, detail.empty(), detail);
    }
  }
  exp.finish();
  std::printf("hpack-test-case decode (header blocks of the stories run): %d passed, %d failed\n",
              blocks_ok, blocks - blocks_ok);
}

TEST(HpackConformance, EncodeRawDataAndDecodeBack) {
  SKIP_WITHOUT_SHARED_DATA("hpack-test-case/raw-data");
  std::string dir = testdata::path("hpack-test-case/raw-data");
  int passed = 0, failed = 0;
  for (const std::string& story : stories(dir)) {
    json::Json root;
    ASSERT_TRUE(json::parse(read_file(dir + "/" + story + ".json"), &root)) << story;
    h2::HpackDec d;
    h2::h2_dec_new(&d);
    for (const json::Json& c : root.get("cases")->items) {
      std::vector<Field> fields = fields_of(c);
      rt::RtBuf block{}, out{};
      for (const Field& f : fields)
        h2::h2_hpack_encode_lit(&block, h2test::u8(f.name), f.name.size(), h2test::u8(f.value),
                                f.value.size());
      bool ok = h2::h2_hpack_decode(&d, block.data, block.len, &out) &&
                h2test::text(out) == header_text(fields);
      rt::buf_free(&block);
      rt::buf_free(&out);
      ok ? passed++ : failed++;
      if (!ok) ADD_FAILURE() << story << ": a block does not decode back";
    }
    EXPECT_EQ(d.entry_count, 0u);  // literals without indexing never fill the table
  }
  std::printf("hpack-test-case raw-data encode and decode back: %d passed, %d failed\n", passed,
              failed);
  EXPECT_GT(passed, 0);
}

}  // namespace

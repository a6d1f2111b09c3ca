// Images in style values: url(), image-set() and gradient functions, and
// the image a style's generated content names.
#include "css/values/image.h"

#include <cstring>

#include "css/style/decl.h"
#include "css/style/style.h"
#include "css/syntax/tokenizer.h"
#include "css/values/values.h"

namespace cascade {

namespace {

bool fn_is(const Cv* node, const char* name, uint64_t n) {
  return node != nullptr && node->kind == cv::kFunction &&
         node::chain_equal_ascii_small(node->text, name, n);
}

}  // namespace

bool is_url_function(const Cv* node) {
  return fn_is(node, "url", 3);
}

Cv* first_string_arg(const Cv* node) {
  uint64_t n = cv::cv_kids_count(node);
  for (uint64_t i = 0; i < n; ++i) {
    Cv* c = cv::cv_kid(node, i);
    if (c != nullptr && c->kind == tok::kString) return c;
  }
  return nullptr;
}

bool is_image_set_function(const Cv* node) {
  return fn_is(node, "image-set", 9) || fn_is(node, "-webkit-image-set", 17);
}

Cv* image_set_image(Cv* node) {
  if (node == nullptr) return nullptr;
  if (node->kind == tok::kUrl || node->kind == tok::kString) return node;
  if (is_url_function(node)) return first_string_arg(node);
  return nullptr;
}

double image_set_resolution(const Cv* node) {
  if (node == nullptr || node->kind != tok::kDimension) return 0.0;
  double v = chain_number(node->text);
  const Chain* u = node->unit;
  if (node::chain_equal_ascii_small(u, "x", 1) || node::chain_equal_ascii_small(u, "dppx", 4))
    return v;
  if (node::chain_equal_ascii_small(u, "dpi", 3)) return v / 96;
  if (node::chain_equal_ascii_small(u, "dpcm", 4)) return v * 2.54 / 96;
  return 0.0;
}

bool chain_has_word(const Chain* text, const char* word, uint64_t n) {
  uint64_t len = node::chain_len(text);
  if (text == nullptr || n > len) return false;
  if (n == 0) return true;
  // Text lengths of the callers are small; a plain window compare suffices.
  for (uint64_t at = 0; at + n <= len; ++at) {
    uint64_t k = 0;
    while (k < n &&
           node::ascii_small(node::chain_at(text, at + k)) == static_cast<uint8_t>(word[k]))
      ++k;
    if (k == n) return true;
  }
  return false;
}

bool image_set_type_unknown(const Cv* node) {
  if (!fn_is(node, "type", 4)) return false;
  const Cv* s = first_string_arg(node);
  if (s == nullptr) return false;
  const Chain* t = s->text;
  return chain_has_word(t, "avif", 4) || chain_has_word(t, "jxl", 3) ||
         chain_has_word(t, "heic", 4) || chain_has_word(t, "heif", 4);
}

Cv* image_set_pick(const Cv* node) {
  if (node == nullptr) return nullptr;
  uint64_t n = cv::cv_kids_count(node);
  Cv* chosen = nullptr;
  double chosen_res = 0;
  Cv* image = nullptr;
  double res = 1.0;
  bool skipped = false;
  for (uint64_t i = 0; i <= n; ++i) {
    Cv* c = i < n ? cv::cv_kid(node, i) : nullptr;
    if (i == n || (c != nullptr && c->kind == tok::kComma)) {
      if (image != nullptr && !skipped && res > 0) {
        bool take = chosen == nullptr || (chosen_res < device_density && res > chosen_res) ||
                    (chosen_res >= device_density && res >= device_density && res < chosen_res);
        if (take) {
          chosen = image;
          chosen_res = res;
        }
      }
      image = nullptr;
      res = 1.0;
      skipped = false;
      continue;
    }
    if (c == nullptr || c->kind == tok::kWhitespace) continue;
    Cv* img = image_set_image(c);
    if (img != nullptr) {
      if (image == nullptr) image = img;
    } else if (image_set_type_unknown(c)) {
      skipped = true;
    } else if (c->kind == tok::kDimension) {
      res = image_set_resolution(c);
    }
  }
  return chosen;
}

Chain* style_content_image(const Style* s) {
  if (s == nullptr || s->content.get() == nullptr) return nullptr;
  const Cv* content = s->content;
  if (non_ws_count(content) != 1) return nullptr;
  Cv* item = non_ws_at(content, 0);
  Cv* named = nullptr;
  if (is_image_set_function(item))
    named = image_set_pick(item);
  else if (item->kind == tok::kUrl || is_url_function(item))
    named = image_set_image(item);
  return named == nullptr ? nullptr : named->text.get();
}

bool is_gradient_function(const Cv* fn) {
  if (fn == nullptr) return false;
  static const char* const kNames[] = {"linear-gradient",           "repeating-linear-gradient",
                                       "repeating-radial-gradient", "conic-gradient",
                                       "repeating-conic-gradient",  "radial-gradient"};
  for (const char* name : kNames)
    if (node::chain_equal_ascii_small(fn->text, name, std::strlen(name))) return true;
  return false;
}

}  // namespace cascade

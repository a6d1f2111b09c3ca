// HKDF-Extract and HKDF-Expand over HMAC-SHA-256; each expansion block's
// input is assembled in a runtime byte buffer.
#include "std/crypto/hkdf.h"

#include "lib/gc/rt.h"
#include "std/crypto/hmac.h"

namespace hkdf {

void hkdf_extract(const uint8_t* salt, uint64_t salt_len, const uint8_t* ikm, uint64_t ikm_len,
                  uint8_t* prk) {
  hmac::hmac_sha256(salt, salt_len, ikm, ikm_len, prk);
}

bool hkdf_expand(const uint8_t* prk, uint64_t prk_len, const uint8_t* info, uint64_t info_len,
                 uint8_t* out, uint64_t out_len) {
  if (out_len > 255 * 32) return false;
  if (out_len == 0) return true;
  if (info_len > (uint64_t{1} << 46)) return false;  // no buffer can be that large
  rt::RtBuf work{};
  // One allocation holds every block's input; when it cannot be had the
  // expansion fails before anything is written.
  rt::buf_grow(&work, 32 + info_len + 1);
  if (work.cap < 32 + info_len + 1) {
    rt::buf_free(&work);
    return false;
  }
  uint8_t t[32] = {};
  uint64_t written = 0;
  for (uint64_t counter = 1; written < out_len; counter++) {
    work.len = 0;
    if (counter > 1) rt::buf_push_bytes(&work, t, 32);
    rt::buf_push_bytes(&work, info, info_len);
    rt::buf_push(&work, static_cast<uint8_t>(counter));
    hmac::hmac_sha256(prk, prk_len, work.data, work.len, t);
    uint64_t take = out_len - written < 32 ? out_len - written : 32;
    for (uint64_t i = 0; i < take; i++) out[written + i] = t[i];
    written += take;
  }
  rt::buf_free(&work);
  return true;
}

bool hkdf(const uint8_t* salt, uint64_t salt_len, const uint8_t* ikm, uint64_t ikm_len,
          const uint8_t* info, uint64_t info_len, uint8_t* out, uint64_t out_len) {
  uint8_t prk[32];
  hkdf_extract(salt, salt_len, ikm, ikm_len, prk);
  return hkdf_expand(prk, 32, info, info_len, out, out_len);
}

}  // namespace hkdf

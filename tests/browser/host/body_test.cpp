// What a body becomes: document, PDF view or download; the text test; the
// unhide pass.
#include "browser/host/render/body.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "browser/app/app_state.h"
#include "browser/host/fetch/docfetch.h"
#include "browser/host/standin/pdf_standin.h"
#include "browser/host/standin/profile_standin.h"

namespace {

struct Buf {
  mem::MemBuf b;
  explicit Buf(const std::string& s = "") {
    mem::buf_new(&b);
    mem::buf_push_bytes(&b, s.data(), s.size());
  }
  ~Buf() { mem::buf_free(&b); }
  std::string str() const { return std::string(reinterpret_cast<const char*>(b.data), b.len); }
};

struct Decide {
  const char* type;
  const char* dispo;
  const char* body;
  uint32_t outcome;
};

TEST(BodyKind, DocumentPdfOrDownload) {
  char home[] = "/tmp/tavrel-body-XXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  setenv("HOME", home, 1);
  const Decide cases[] = {
      {"text/html; charset=utf-8", "", "<p>x</p>", tavrel_app::kBodyDocument},
      {"text/plain", "", "plain", tavrel_app::kBodyDocument},
      {"image/png", "", "\x89PNG....", tavrel_app::kBodyDocument},
      {"image/png", "attachment; filename=\"bild.png\"", "\x89PNG....", tavrel_app::kBodyDownload},
      {"application/octet-stream", "", "%PDF-1.7 x", tavrel_app::kBodyPdf},
      {"application/octet-stream", "attachment", "%PDF-1.7 x", tavrel_app::kBodyDownload},
      {"application/pdf", "", "%PDF-1.4", tavrel_app::kBodyPdf},
      {"", "", "%PDF-", tavrel_app::kBodyDownload},
      {"application/zip", "", "PK..", tavrel_app::kBodyDownload},
  };
  for (const Decide& c : cases) {
    Buf profile, type(c.type), dispo(c.dispo), body(c.body),
        url("http://h.example/dir/file.bin?x#y"), status("old");
    double height = 7;
    uint32_t got = tavrel_app::pdf_or_download(&profile.b, &body.b, &type.b, &dispo.b, &url.b,
                                               &status.b, 800, &height);
    EXPECT_EQ(got, c.outcome) << c.type << " / " << c.dispo;
    if (got == tavrel_app::kBodyDownload) {
      EXPECT_EQ(height, 0);
      EXPECT_EQ(status.str().substr(0, 6), "Datei ") << status.str();
    }
    if (got == tavrel_app::kBodyPdf) {
      EXPECT_EQ(tavrel_app::app.pdf_shown, 0);  // the renderer stand-in renders nothing
      EXPECT_NE(status.str(), "old");
    }
  }
  std::string dir = std::string(home) + "/Downloads/";
  EXPECT_EQ(access((dir + "bild.png").c_str(), R_OK), 0);
  EXPECT_EQ(access((dir + "file.bin").c_str(), R_OK), 0);
  EXPECT_EQ(access((dir + "file (2).bin").c_str(), R_OK), 0);
  // A risky extension is defused; a name with path parts keeps its last part.
  Buf profile, type("application/octet-stream"), dispo("attachment; filename=\"../../x/run.exe\""),
      body("MZ"), url("http://h.example/"), status;
  double height = 0;
  tavrel_app::pdf_or_download(&profile.b, &body.b, &type.b, &dispo.b, &url.b, &status.b, 800,
                              &height);
  EXPECT_NE(status.str().find("Datei run.exe.download gespeichert unter "), std::string::npos)
      << status.str();
  EXPECT_NE(status.str().find("Hinweis: die Endung war ausfuehrbar"), std::string::npos);
  EXPECT_EQ(access((dir + "run.exe.download").c_str(), R_OK), 0);
  // An address ending in a slash and no name: the default name.
  Buf d2("attachment");
  tavrel_app::pdf_or_download(&profile.b, &body.b, &type.b, &d2.b, &url.b, &status.b, 800, &height);
  EXPECT_EQ(access((dir + "download").c_str(), R_OK), 0);
  // A folder that cannot be made.
  setenv("HOME", "/proc/no-such", 1);
  tavrel_app::pdf_or_download(&profile.b, &body.b, &type.b, &d2.b, &url.b, &status.b, 800, &height);
  EXPECT_EQ(status.str(), "Speichern fehlgeschlagen");
  unsetenv("HOME");
}

TEST(BodyKind, TextTest) {
  struct T {
    const char* type;
    const char* body;
    bool text;
  } cases[] = {{"text/html", "x", true},  {"text/plain", "x", true},
               {"image/png", "x", false}, {"application/pdf", "x", false},
               {"", "%PDF-1.7", false},   {"", "%PDF-", true},
               {"", "hello world", true}, {"application/json", "{}", false}};
  for (const T& c : cases) {
    Buf type(c.type), body(c.body);
    EXPECT_EQ(tavrel_app::body_is_text(&body.b, &type.b), c.text) << c.type << " " << c.body;
  }
}

TEST(DocFetch, UnhidePass) {
  struct U {
    const char* in;
    const char* out;
    uint64_t n;
  } cases[] = {
      {"a{opacity:0;b} c{opacity:0 }", "a{opacity:1;b} c{opacity:1 }", 2},
      {"opacity:0.5 opacity:05", "opacity:0.5 opacity:05", 0},
      {"x{opacity:0", "x{opacity:1", 1},
      {"Opacity:0;", "Opacity:0;", 0},
      {"opacity", "opacity", 0},
  };
  for (const U& c : cases) {
    Buf b(c.in);
    EXPECT_EQ(tavrel_app::entblenden(&b.b), c.n) << c.in;
    EXPECT_EQ(b.str(), c.out);
  }
  uint8_t flag = 0;
  EXPECT_EQ(tavrel_app::http_note(&flag), 0u);
  EXPECT_EQ(flag, 1);
}

}  // namespace

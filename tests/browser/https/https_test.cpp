// The browser as a whole over HTTPS: a page with two stylesheets and two
// images served by a loopback nginx with the test certificate, loaded with
// that certificate in the trust file given as the second positional
// argument; and the same page refused (the certificate error page, nothing
// sent to the server) when the trust file does not hold it or the address
// does not name it. Every run is under LeakSanitizer: a leak fails the run's
// exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "browser/shell/shell_support.h"
#include "net/http/nginx_support.h"

namespace {

using shelltest::Picture;

constexpr uint32_t kFirstSheet = 0x12A37C;   // colour of #a, from a.css
constexpr uint32_t kSecondSheet = 0x7C12A3;  // colour of #b, from b.css
constexpr uint32_t kLink = 0x0000EE;         // the error page's exception link

// An nginx of its own beside the fixture's, with the fixture's certificate
// and key: HTTPS on one loopback port, the page's types, and an access log.
struct PageServer {
  pid_t pid = -1;
  int port = 0;
  std::string dir;

  bool start(const httptest::Nginx& ng) {
    dir = ng.dir + "/page";
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/www").c_str(), 0755);
    put("www/page.html",
        "<!DOCTYPE html>\n<html><head><title>Seite</title>\n"
        "<link rel=\"stylesheet\" href=\"/a.css\">\n"
        "<link rel=\"stylesheet\" href=\"b.css\">\n"
        "</head><body><div id=\"a\"></div><div id=\"b\"></div>\n"
        "<img src=\"bild.png\" width=\"40\" height=\"40\"><img src=\"/zwei.png\" width=\"30\" "
        "height=\"20\" alt=\"zwei\">\n"
        "</body></html>\n");
    put("www/a.css",
        "body { margin: 0; background: #ffffff }\n"
        "#a { width: 500px; height: 200px; background: #12a37c }\n");
    put("www/b.css", "#b { width: 500px; height: 100px; background: #7c12a3 }\n");
    // Not decodable images: only their requests are looked for.
    put("www/bild.png", std::string("\x89PNG\r\n\x1a\n", 8) + "kein Bild");
    put("www/zwei.png", std::string("\x89PNG\r\n\x1a\n", 8) + "auch keins");
    port = httptest::free_port();
    const std::string p = std::to_string(port), t = ng.dir + "/tmp";
    put("nginx.conf",
        "daemon off; master_process off; worker_processes 1;\n"
        "error_log " +
            dir + "/error.log; pid " + dir +
            "/nginx.pid;\n"
            "events { worker_connections 64; }\n"
            "http {\n  access_log " +
            dir + "/access.log;\n  client_body_temp_path " + t + "; proxy_temp_path " + t +
            "; fastcgi_temp_path " + t + "; uwsgi_temp_path " + t + "; scgi_temp_path " + t +
            ";\n  types { text/html html; text/css css; image/png png; }\n"
            "  server { listen 127.0.0.1:" +
            p + " ssl http2; root " + dir + "/www; ssl_certificate " + ng.dir +
            "/cert.pem; ssl_certificate_key " + ng.dir +
            "/key.pem; ssl_protocols TLSv1.2 TLSv1.3; }\n}\n");
    std::vector<std::string> argv = {"/usr/sbin/nginx", "-p", dir, "-c", dir + "/nginx.conf"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
      pid = -1;
      return false;
    }
    return httptest::await_listen(port);
  }

  void put(const std::string& rel, const std::string& data) {
    std::ofstream(dir + "/" + rel, std::ios::binary) << data;
  }

  // The request lines of the access log ("GET /a.css"), in order.
  std::vector<std::string> requests() const {
    std::vector<std::string> found;
    std::istringstream in(shelltest::read_file(dir + "/access.log"));
    for (std::string line; std::getline(in, line);) {
      size_t q = line.find('"');
      size_t end = q == std::string::npos ? q : line.find(' ', line.find(' ', q + 1) + 1);
      if (end != std::string::npos) found.push_back(line.substr(q + 1, end - q - 1));
    }
    return found;
  }

  // The requests after the first `from`, once `want` of them are logged
  // (nginx writes a line when it ends a request, which may be just after
  // the browser has read the response), or as many as there are.
  std::vector<std::string> requests_after(size_t from, size_t want) const {
    std::vector<std::string> all;
    for (int i = 0; i < 500; i++) {
      all = requests();
      if (all.size() >= from + want) break;
      poll(nullptr, 0, 10);
    }
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())),
                                    all.end());
  }

  ~PageServer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// The page server, started once per test program after the fixture's
// nginx (which made the certificate), so it stops before that one removes
// the folder.
PageServer* page_server() {
  httptest::Nginx* ng = httptest::nginx();
  if (ng == nullptr || ng->tls == 0) return nullptr;
  static PageServer s;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (!s.start(*ng)) return nullptr;
  }
  return s.pid > 0 ? &s : nullptr;
}

#define NEED_SERVER()                                                                      \
  if (access("/usr/sbin/nginx", X_OK) != 0)                                                \
    GTEST_SKIP() << "nginx is not installed (scripts/deps.sh installs nginx-light)";       \
  if (access("/usr/bin/openssl", X_OK) != 0)                                               \
    GTEST_SKIP() << "openssl is not installed: no test certificate";                       \
  if (access(shelltest::browser().c_str(), X_OK) != 0)                                     \
    GTEST_SKIP() << "tavrel is not built beside the test program";                         \
  PageServer* srv = page_server();                                                         \
  ASSERT_NE(srv, nullptr) << "the loopback nginx with the test certificate did not start"; \
  httptest::Nginx* ng = httptest::nginx()

struct Outcome {
  shelltest::Run run;
  Picture frame;
};

// Runs the browser on the address with the trust file for a few turns and
// returns its run and the frame it wrote at exit.
Outcome load(const std::string& address, const std::string& trust) {
  Outcome o;
  std::string ppm = shelltest::scratch() + "/out.ppm";
  o.run =
      shelltest::run({"--update=aus", "--laut=1", "--groesse=800x674", address, trust, "20", ppm});
  o.frame = shelltest::read_ppm(ppm);
  return o;
}

// The lines of the run that begin with the tag.
std::vector<std::string> lines_of(const std::string& out, const std::string& tag) {
  std::vector<std::string> found;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, tag.size() + 1, tag + " ") == 0) found.push_back(line);
  return found;
}

uint64_t count_of(const Picture& p, uint32_t colour) {
  uint64_t n = 0;
  for (uint64_t y = 0; y < p.h; y++)
    for (uint64_t x = 0; x < p.w; x++) n += p.at(x, y) == colour ? 1 : 0;
  return n;
}

TEST(HttpsPage, LoadsWithItsStylesheetsAndImagesWhenTheTrustFileHoldsTheCertificate) {
  NEED_SERVER();
  const std::string base = "https://localhost:" + std::to_string(srv->port);
  size_t before = srv->requests().size();
  Outcome o = load(base + "/page.html", ng->dir + "/cert.pem");
  EXPECT_EQ(o.run.code, 0) << o.run.err;
  EXPECT_EQ(lines_of(o.run.out, "NETZFEHL"), std::vector<std::string>{}) << o.run.out;
  EXPECT_EQ(lines_of(o.run.out, "STILE"), std::vector<std::string>{"STILE 2 2 0"}) << o.run.out;
  ASSERT_TRUE(o.frame.ok());
  EXPECT_EQ(o.frame.w, 800u);
  EXPECT_EQ(o.frame.h, 600u);
  // #a at the top left, #b below it, both coloured by their stylesheets.
  EXPECT_EQ(o.frame.at(10, 10), kFirstSheet);
  EXPECT_EQ(o.frame.at(490, 190), kFirstSheet);
  EXPECT_EQ(o.frame.at(250, 250), kSecondSheet);
  EXPECT_EQ(o.frame.at(600, 100), 0xFFFFFFu);  // beside the blocks
  EXPECT_EQ(count_of(o.frame, kLink), 0u);
  // The page, both stylesheets and both images were asked of the server.
  std::vector<std::string> got = srv->requests_after(before, 5);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"GET /a.css", "GET /b.css", "GET /bild.png",
                                           "GET /page.html", "GET /zwei.png"}));
}

TEST(HttpsPage, RefusedWithoutTheCertificateShowsTheCertificatePage) {
  NEED_SERVER();
  const std::string port = std::to_string(srv->port);
  // A trust file with another self-signed certificate.
  std::string other = shelltest::scratch();
  ASSERT_TRUE(httptest::run({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                             "ec_paramgen_curve:P-256", "-nodes", "-days", "2", "-subj",
                             "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout",
                             other + "/key.pem", "-out", other + "/cert.pem"}));
  struct Case {
    const char* what;
    std::string address, trust;
  } cases[] = {
      // No trust file: the built-in anchors, which do not hold the test certificate.
      {"empty trust argument", "https://localhost:" + port + "/page.html", ""},
      {"trust file of another certificate", "https://localhost:" + port + "/page.html",
       other + "/cert.pem"},
      {"trust file without certificates", "https://localhost:" + port + "/page.html",
       other + "/key.pem"},
      // The certificate names localhost as a dNSName and 127.0.0.1 only as
      // an iPAddress, which host-name matching does not consult.
      {"address the certificate does not name", "https://127.0.0.1:" + port + "/page.html",
       ng->dir + "/cert.pem"},
  };
  for (const Case& c : cases) {
    size_t before = srv->requests().size();
    Outcome o = load(c.address, c.trust);
    EXPECT_EQ(o.run.code, 0) << c.what << "\n" << o.run.err;
    EXPECT_EQ(lines_of(o.run.out, "NETZFEHL"), std::vector<std::string>{"NETZFEHL 1 4 0"})
        << c.what;
    EXPECT_EQ(lines_of(o.run.out, "NETZOK"), std::vector<std::string>{}) << c.what;
    ASSERT_TRUE(o.frame.ok()) << c.what;
    // The certificate error page (with its exception link), not the page.
    EXPECT_GT(count_of(o.frame, kLink), 0u) << c.what;
    EXPECT_EQ(count_of(o.frame, kFirstSheet), 0u) << c.what;
    EXPECT_EQ(count_of(o.frame, kSecondSheet), 0u) << c.what;
    // Nothing was sent after the failed verification.
    EXPECT_EQ(srv->requests_after(before, 0), std::vector<std::string>{}) << c.what;
  }
}

}  // namespace

// The text rendering tests (shared data text-rendering-tests): every case of
// testcases/*.html is rendered by the font-render driver, as the suite's own
// check.py does, and its SVG is compared with the expected one the way
// svgutil.py compares them (same elements and attributes; numbers in path
// data, viewBox, x and y within one font unit; symbols with empty paths
// dropped with their uses). Known failures are listed with their reason in
// expected/text-rendering-tests.txt; a new failure or an unexpected pass
// fails the test.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/expectations.h"
#include "support/shared_data.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// XML character references and the five predefined entities.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    size_t semi = s.find(';', i);
    if (semi == std::string::npos) {
      out += s[i];
      continue;
    }
    std::string ent = s.substr(i + 1, semi - i - 1);
    uint32_t cp = 0;
    if (ent == "amp")
      cp = '&';
    else if (ent == "lt")
      cp = '<';
    else if (ent == "gt")
      cp = '>';
    else if (ent == "quot")
      cp = '"';
    else if (ent == "apos")
      cp = '\'';
    else if (ent.size() > 1 && ent[0] == '#')
      cp = (uint32_t)strtoul(ent.c_str() + (ent[1] == 'x' ? 2 : 1), nullptr,
                             ent[1] == 'x' ? 16 : 10);
    if (cp == 0) {
      out += s[i];
      continue;
    }
    if (cp < 0x80) {
      out += (char)cp;
    } else if (cp < 0x800) {
      out += (char)(0xC0 | cp >> 6), out += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += (char)(0xE0 | cp >> 12), out += (char)(0x80 | ((cp >> 6) & 0x3F));
      out += (char)(0x80 | (cp & 0x3F));
    } else {
      out += (char)(0xF0 | cp >> 18), out += (char)(0x80 | ((cp >> 12) & 0x3F));
      out += (char)(0x80 | ((cp >> 6) & 0x3F)), out += (char)(0x80 | (cp & 0x3F));
    }
    i = semi;
  }
  return out;
}

// One start tag: its name and attributes (namespace prefixes dropped).
struct Tag {
  std::string name;
  std::map<std::string, std::string> attrs;
  size_t end;  // position after '>'
};

bool next_tag(const std::string& s, size_t from, Tag* t) {
  size_t lt = s.find('<', from);
  while (lt != std::string::npos && (s[lt + 1] == '/' || s[lt + 1] == '!' || s[lt + 1] == '?'))
    lt = s.find('<', lt + 1);
  if (lt == std::string::npos) return false;
  size_t i = lt + 1;
  t->name.clear();
  t->attrs.clear();
  while (i < s.size() && !isspace((unsigned char)s[i]) && s[i] != '>' && s[i] != '/')
    t->name += s[i++];
  while (i < s.size() && s[i] != '>') {
    while (i < s.size() && (isspace((unsigned char)s[i]) || s[i] == '/')) i++;
    if (i >= s.size() || s[i] == '>') break;
    std::string key;
    while (i < s.size() && s[i] != '=' && !isspace((unsigned char)s[i]) && s[i] != '>')
      key += s[i++];
    while (i < s.size() && s[i] != '"' && s[i] != '\'' && s[i] != '>') i++;
    if (i >= s.size() || s[i] == '>') break;
    char q = s[i++];
    size_t close = s.find(q, i);
    if (close == std::string::npos) return false;
    size_t colon = key.find(':');
    if (colon != std::string::npos && key.compare(0, colon, "xmlns") != 0)
      key = key.substr(colon + 1);
    t->attrs[key] = unescape(s.substr(i, close - i));
    i = close + 1;
  }
  t->end = i + 1;
  return true;
}

// The comparable content of one SVG: viewBox, then symbols (id, path data)
// and uses (href, x, y) in document order, empty-path symbols dropped.
struct Item {
  char kind;  // 's' symbol, 'u' use
  std::string id;
  std::string d;  // symbol path data, or "x y" of a use
};
struct Svg {
  std::string view_box;
  std::vector<Item> items;
};

bool parse_svg(const std::string& s, Svg* out) {
  Tag t;
  size_t pos = 0;
  if (!next_tag(s, 0, &t) || t.name != "svg") return false;
  out->view_box = t.attrs["viewBox"];
  pos = t.end;
  std::set<std::string> empty;
  std::vector<Item> items;
  while (next_tag(s, pos, &t)) {
    pos = t.end;
    if (t.name == "symbol") {
      Item it{'s', t.attrs["id"], ""};
      Tag p;
      if (next_tag(s, pos, &p) && p.name == "path") {
        it.d = p.attrs["d"];
        pos = p.end;
      }
      bool blank = it.d.find_first_not_of(" \t\r\n") == std::string::npos;
      if (blank)
        empty.insert(it.id);
      else
        items.push_back(it);
    } else if (t.name == "use") {
      std::string href = t.attrs["href"];
      if (!href.empty() && href[0] == '#') href = href.substr(1);
      items.push_back({'u', href, t.attrs["x"] + " " + t.attrs["y"]});
    }
  }
  for (const Item& it : items)
    if (!(it.kind == 'u' && empty.count(it.id))) out->items.push_back(it);
  return true;
}

// Path tokens as svgutil splits them: commands and numbers, with subpaths
// that only move dropped.
std::vector<std::string> path_tokens(const std::string& d) {
  std::vector<std::string> raw;
  std::string cur;
  bool dot = false;
  auto flush = [&] {
    if (!cur.empty()) raw.push_back(cur);
    cur.clear();
    dot = false;
  };
  for (char c : d) {
    if (isdigit((unsigned char)c) || c == 'e' || c == 'E') {
      cur += c;
    } else if (strchr(", \t\n\r\f\v", c)) {
      flush();
    } else if (strchr("MmZzLlHhVvCcSsQqTtAa", c)) {
      flush();
      raw.push_back(std::string(1, c));
    } else if (c == '.') {
      if (dot) {
        flush();
        cur = ".";
      } else {
        cur += '.';
      }
      dot = true;
    } else if (c == '+' || c == '-') {
      if (!cur.empty() && cur.back() != 'e' && cur.back() != 'E') flush();
      cur += c;
    }
  }
  flush();
  std::vector<std::string> out, sub;
  for (const std::string& t : raw) {
    sub.push_back(t);
    if (t == "Z" || t == "z") {
      bool only_moves = true;
      for (const std::string& u : sub)
        if (strchr("LlHhVvCcSsQqTtAa", u[0]) && u.size() == 1) only_moves = false;
      if (!only_moves) out.insert(out.end(), sub.begin(), sub.end());
      sub.clear();
    }
  }
  out.insert(out.end(), sub.begin(), sub.end());
  return out;
}

bool similar_numbers(const std::string& a, const std::string& b) {
  std::vector<std::string> ta = path_tokens(a), tb = path_tokens(b);
  if (ta.size() != tb.size()) return false;
  for (size_t i = 0; i < ta.size(); i++) {
    char* ea;
    char* eb;
    double va = strtod(ta[i].c_str(), &ea), vb = strtod(tb[i].c_str(), &eb);
    bool na = *ea == 0 && ea != ta[i].c_str(), nb = *eb == 0 && eb != tb[i].c_str();
    if (na && nb) {
      if (std::fabs(va - vb) > 1.0) return false;
    } else if (ta[i] != tb[i]) {
      return false;
    }
  }
  return true;
}

bool similar(const Svg& want, const Svg& got) {
  if (!similar_numbers(want.view_box, got.view_box)) return false;
  if (want.items.size() != got.items.size()) return false;
  for (size_t i = 0; i < want.items.size(); i++) {
    const Item &a = want.items[i], &b = got.items[i];
    if (a.kind != b.kind || a.id != b.id || !similar_numbers(a.d, b.d)) return false;
  }
  return true;
}

struct Case {
  std::string id, font, render, var;
  bool no_crash;
  std::string expected;  // the expected <svg>...</svg>
};

std::vector<Case> load_cases(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 5 && n.compare(n.size() - 5, 5, ".html") == 0 && n != "index.html")
        files.push_back(n);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  std::vector<Case> cases;
  for (const std::string& f : files) {
    std::string s = read_file(dir + "/" + f);
    size_t pos = 0;
    Tag t;
    while (next_tag(s, pos, &t)) {
      pos = t.end;
      std::string cls = t.attrs["class"];
      if (cls != "expected" && cls != "expected-no-crash") continue;
      Case c{t.attrs["id"],
             t.attrs["font"],
             t.attrs["render"],
             t.attrs["var"],
             cls == "expected-no-crash",
             ""};
      if (!c.no_crash) {
        size_t a = s.find("<svg", pos), b = s.find("</svg>", pos);
        if (a == std::string::npos || b == std::string::npos) continue;
        c.expected = s.substr(a, b + 6 - a);
        pos = b + 6;
      }
      cases.push_back(c);
    }
  }
  return cases;
}

std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs the driver; false when it does not exit with status 0.
bool render(const std::string& driver, const std::string& fonts, const Case& c, std::string* out) {
  std::string cmd = shell_quote(driver) + " " + shell_quote("--font=" + fonts + "/" + c.font) +
                    " " + shell_quote("--testcase=" + c.id) + " --engine=Tavrel";
  if (!c.render.empty()) cmd += " " + shell_quote("--render=" + c.render);
  if (!c.var.empty()) cmd += " " + shell_quote("--variation=" + c.var);
  cmd += " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  char buf[4096];
  size_t n;
  out->clear();
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
  return pclose(p) == 0;
}

std::string driver_path() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  exe[n] = 0;
  std::string dir = exe;
  return dir.substr(0, dir.rfind('/')) + "/font-render";
}

}  // namespace

TEST(TextRenderingConformance, SuiteMatchesExpectations) {
  SKIP_WITHOUT_SHARED_DATA("text-rendering-tests/testcases");
  std::string driver = driver_path();
  if (access(driver.c_str(), X_OK) != 0) GTEST_SKIP() << "driver not built: " << driver;
  std::string root = testdata::path("text-rendering-tests");
  std::vector<Case> cases = load_cases(root + "/testcases");
  ASSERT_GT(cases.size(), 700u);

  expectations::Suite suite("font/sfnt/expected/text-rendering-tests.txt");
  std::map<std::string, std::pair<int, int>> groups;  // pass, total
  for (const Case& c : cases) {
    std::string out;
    bool ran = render(driver, root + "/fonts", c, &out);
    bool ok = ran;
    if (ok && !c.no_crash) {
      Svg want, got;
      ok = parse_svg(c.expected, &want) && parse_svg(out, &got) && similar(want, got);
    }
    std::string group = c.id.substr(0, c.id.find('-'));
    groups[group].second++;
    if (ok) groups[group].first++;
    suite.check(c.id, ok, ran ? "the drawing differs" : "the driver failed");
  }
  for (auto& [g, pt] : groups) printf("  %-7s %3d / %3d\n", g.c_str(), pt.first, pt.second);
  suite.finish();
}

// The property table and the style record's initial values, each checked
// whole against tools/data/properties.txt: every name yields its id (in any
// ASCII case), the inherited flags, the ids no name yields, and every field
// of fresh style_initial and style_new records.
#include "css/style/props.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "css/style/style.h"
#include "support/style_support.h"

namespace {

using namespace cascade;

struct DataProp {
  uint32_t id;
  std::string enum_name;
  bool inherited;
  std::vector<std::pair<std::string, uint32_t>> names;  // name, place
};

struct DataField {
  std::string name;
  std::string type;
  uint64_t count;
  std::string initial;
  std::string fresh;  // style_new values
};

struct Data {
  std::vector<DataProp> props;
  std::vector<DataField> fields;
  uint32_t early = 0;
};

Data read_data() {
  Data d;
  std::ifstream in(std::string(TAVREL_SOURCE_DIR) + "/tools/data/properties.txt");
  EXPECT_TRUE(in.good()) << "tools/data/properties.txt";
  std::string line, section;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first[0] == '[') {
      section = first;
    } else if (section == "[properties]" && first == "early") {
      words >> d.early;
    } else if (section == "[properties]") {
      DataProp p;
      std::string inherited, name;
      p.id = static_cast<uint32_t>(std::stoul(first));
      words >> p.enum_name >> inherited;
      p.inherited = inherited == "yes";
      while (words >> name) {
        if (name == "-") continue;
        size_t at = name.find('@');
        p.names.push_back(
            {name.substr(0, at), static_cast<uint32_t>(std::stoul(name.substr(at + 1)))});
      }
      d.props.push_back(p);
    } else if (section == "[style]") {
      DataField f;
      f.name = first;
      std::string rest;
      words >> f.type >> f.count >> f.initial;
      f.fresh = f.initial;
      while (words >> rest) {
        if (rest.rfind("new=", 0) == 0) f.fresh = rest.substr(4);
      }
      d.fields.push_back(f);
    }
  }
  return d;
}

// "a,b*3,c" -> a b b b c
std::vector<std::string> expand(const std::string& list) {
  std::vector<std::string> out;
  std::istringstream items(list);
  std::string item;
  while (std::getline(items, item, ',')) {
    size_t star = item.find('*');
    uint64_t n = star == std::string::npos ? 1 : std::stoull(item.substr(star + 1));
    for (uint64_t i = 0; i < n; ++i) out.push_back(item.substr(0, star));
  }
  return out;
}

std::string upper(std::string s) {
  for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return s;
}

TEST(PropertyTable, EveryNameAgainstTheDataFile) {
  Data d = read_data();
  ASSERT_EQ(d.props.size(), property_count);
  std::set<uint32_t> places, named;
  for (uint32_t i = 0; i < d.props.size(); ++i) {
    const DataProp& p = d.props[i];
    EXPECT_EQ(p.id, i);
    EXPECT_EQ(property_inherited(p.id), p.inherited) << p.id;
    for (const auto& [name, place] : p.names) {
      EXPECT_EQ(property_id(ct::chain(name)), p.id) << name;
      EXPECT_EQ(property_id(ct::chain(upper(name))), p.id) << name;
      EXPECT_TRUE(places.insert(place).second) << name;
      named.insert(p.id);
    }
  }
  EXPECT_EQ(places.size(), 155u);
  EXPECT_EQ(*places.rbegin(), 155u);
  EXPECT_EQ(d.early, 130u);
  // Only the two border-spacing ids have no name.
  for (uint32_t id = 0; id < property_count; ++id) {
    EXPECT_EQ(named.count(id) == 0, id == kPropBorderSpacingH || id == kPropBorderSpacingV) << id;
  }
  EXPECT_FALSE(property_inherited(property_count));
  EXPECT_FALSE(property_inherited(property_unknown));
}

struct FieldPlace {
  const char* name;
  size_t offset;
  size_t size;
};

constexpr FieldPlace kFields[] = {
#include "css/style/style_fields.inc"
};

// Element i of a field as text in the data file's notation.
std::string element_text(const Style* s, const FieldPlace& f, const std::string& type, uint64_t i) {
  const uint8_t* base = reinterpret_cast<const uint8_t*>(s) + f.offset;
  if (type == "f64") {
    double v;
    std::memcpy(&v, base + 8 * i, 8);
    std::ostringstream o;
    o.precision(17);
    o << v;
    return o.str();
  }
  if (type == "u32") {
    uint32_t v;
    std::memcpy(&v, base + 4 * i, 4);
    return std::to_string(v);
  }
  uint64_t v;
  std::memcpy(&v, base + 8 * i, 8);
  if (type == "ref") return v == 0 ? "null" : "ref";
  return std::to_string(v);
}

std::string normal(const std::string& type, const std::string& v) {
  if (type == "u32" && v.rfind("0x", 0) == 0) return std::to_string(std::stoul(v, nullptr, 16));
  if (type == "f64") {
    std::ostringstream o;
    o.precision(17);
    o << std::strtod(v.c_str(), nullptr);
    return o.str();
  }
  return v;
}

TEST(StyleRecord, EveryInitialValueAgainstTheDataFile) {
  Data d = read_data();
  ASSERT_EQ(d.fields.size(), sizeof(kFields) / sizeof(kFields[0]));
  EXPECT_EQ(d.fields.size(), 147u);
  Style* initial = style_initial().value;
  Style* fresh = style_new().value;
  ASSERT_NE(initial, nullptr);
  ASSERT_NE(fresh, nullptr);
  size_t end = 0;
  for (size_t k = 0; k < d.fields.size(); ++k) {
    const DataField& f = d.fields[k];
    const FieldPlace& place = kFields[k];
    ASSERT_EQ(f.name, place.name);
    size_t width = f.type == "u32" ? 4 : 8;
    EXPECT_EQ(place.size, width * f.count) << f.name;
    EXPECT_GE(place.offset, end) << f.name << " out of order";
    end = place.offset + place.size;
    std::vector<std::string> want_initial = expand(f.initial), want_new = expand(f.fresh);
    ASSERT_EQ(want_initial.size(), f.count) << f.name;
    ASSERT_EQ(want_new.size(), f.count) << f.name;
    for (uint64_t i = 0; i < f.count; ++i) {
      EXPECT_EQ(element_text(initial, place, f.type, i), normal(f.type, want_initial[i]))
          << f.name << "[" << i << "]";
      EXPECT_EQ(element_text(fresh, place, f.type, i), normal(f.type, want_new[i]))
          << f.name << "[" << i << "] new";
    }
  }
  EXPECT_LE(end, sizeof(Style));
  EXPECT_GT(end + 8, sizeof(Style));
}

}  // namespace

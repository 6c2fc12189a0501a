// The WebView2 declarations against the runtime's recorded ABI: every interface that
// the header defines has the runtime's IID and base, and its methods are a prefix of
// the runtime's vtable with the same names, return types and parameter types. A slot
// or type that is off would only show on a real Windows machine, as a crash.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened comes back as an empty string, not as an error; the fixture's SetUp
// catches that, by its check for empty text and, for the ABI, by the parse error that empty JSON
// gives.
std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first pass turns each run of blanks and line breaks into one blank, so the second has at
// most one to take off at either end: "  a \n b " becomes "a b".
std::string Collapse(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\s+)"), " ");
  text = std::regex_replace(text, std::regex(R"(^ | $)"), "");
  return text;
}

// A parameter's type as the ABI records it: no name, no top-level const, no blanks
// before '*'.
std::string ParameterType(std::string parameter) {
  // The order matters: blanks are made single first, so that the later patterns can count on one.
  // "const wchar_t * uri" becomes "wchar_t * uri", then "wchar_t* uri", and the name is split off
  // last, leaving "wchar_t*". The ABI's own strings pass through here too, so both sides lose the
  // same things.
  parameter = Collapse(parameter);
  parameter = std::regex_replace(parameter, std::regex(R"(^const )"), "");
  parameter = std::regex_replace(parameter, std::regex(R"( \*)"), "*");
  const std::smatch named = [&] {
    std::smatch match;
    std::regex_match(parameter, match, std::regex(R"((.*[\w\*]) ([A-Za-z_]\w*))"));
    return match;
  }();
  return named.empty() ? parameter : named[1].str();
}

// Cuts at each comma, so a type may not contain one itself. An empty or blank list gives no
// parameters, where one empty type would otherwise be compared.
std::vector<std::string> SplitParameters(const std::string& list) {
  std::vector<std::string> result;
  if (Collapse(list).empty()) return result;
  std::stringstream in(list);
  for (std::string part; std::getline(in, part, ',');) result.push_back(ParameterType(part));
  return result;
}

struct TMethod {
  std::string Name, Return;
  std::vector<std::string> Parameters;
};

// Methods stand in the order of declaration, which is their order in the vtable; the comparison
// goes by that index. Iid is text in the ABI's grouped form, and stays empty when no UUID
// declaration names the interface.
struct TInterface {
  std::string Base, Iid;
  std::vector<TMethod> Methods;
};

// The header's statements (text up to each ';'), blanks collapsed. Regular expressions
// then work on one short statement at a time (a long match overflows the stack of a
// recursive matcher).
std::vector<std::string> Statements(const std::string& header) {
  std::vector<std::string> statements;
  std::string current;
  std::istringstream lines(header);
  for (std::string line; std::getline(lines, line);) {
    if (const size_t comment = line.find("//"); comment != std::string::npos) line.erase(comment);
    // A directive has no ';' to end it and would run into the next statement. It is known by a '#'
    // in the first column.
    if (line.rfind("#", 0) == 0) continue;
    // The added blank stands for the line break, so that words on two lines do not join.
    for (char c : line + " ") {
      current += c;
      // A '{' also ends a statement, which gives a struct's opening line one of its own. The UUID
      // macro has no ';' after it, so it ends at the ')' that balances its brackets, not at an
      // earlier one. Text after the last cut is dropped.
      if (c == ';' || c == '{' || (c == ')' && current.find("__CRT_UUID_DECL") != std::string::npos &&
                                   std::count(current.begin(), current.end(), '(') ==
                                       std::count(current.begin(), current.end(), ')'))) {
        statements.push_back(Collapse(current));
        current.clear();
      }
    }
  }
  return statements;
}

std::map<std::string, TInterface> DeclaredInterfaces(const std::string& header) {
  std::map<std::string, TInterface> interfaces;
  const std::regex opening(R"(^struct (\w+) : (\w+) \{$)");
  const std::regex method(R"(^virtual (\w+) STDMETHODCALLTYPE (\w+)\(([^)]*)\) = 0;$)");
  const std::regex uuid(R"(^__CRT_UUID_DECL\((\w+), 0x(\w+), 0x(\w+), 0x(\w+), (.*)\)$)");
  const std::regex hexByte(R"(0x(\w+))");
  // The interface whose body is being read, null between bodies. It may point into the map because
  // later insertions into a std::map do not move its elements.
  TInterface* open = nullptr;
  for (const std::string& statement : Statements(header)) {
    std::smatch match;
    if (std::regex_match(statement, match, opening)) {
      open = &interfaces[match[1].str()];
      open->Base = match[2].str();
    } else if (open && std::regex_match(statement, match, method)) {
      open->Methods.push_back({match[2].str(), match[1].str(), SplitParameters(match[3].str())});
    } else if (statement.rfind("};", 0) == 0) {
      open = nullptr;
    } else if (std::regex_match(statement, match, uuid)) {
      std::string tail;
      const std::string bytes = match[5].str();
      for (auto b = std::sregex_iterator(bytes.begin(), bytes.end(), hexByte); b != std::sregex_iterator(); ++b) {
        std::string byte = (*b)[1].str();
        // A byte written with one digit gets its zero: 0x9, 0xab gives "09ab", and the dash
        // follows after these two bytes. The three groups before the tail are taken as written.
        tail += std::string(2 - byte.size(), '0') + byte;
        if (tail.size() == 4) tail += '-';
      }
      // Creates the entry if no struct of that name was read; such an entry has no methods and
      // fails the comparison.
      interfaces[match[1].str()].Iid = match[2].str() + "-" + match[3].str() + "-" + match[4].str() + "-" + tail;
    }
  }
  return interfaces;
}

class WebView2Abi : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every header that declares runtime interfaces, ','-separated, read as one.
    std::stringstream headers(PELLOKIN_WEBVIEW2_HEADERS);
    for (std::string path; std::getline(headers, path, ',');) {
      const std::string text = ReadFile(path.c_str());
      ASSERT_FALSE(text.empty()) << path;
      // The line break keeps one header's last line apart from the next header's first.
      FHeader += text + "\n";
    }
    FAbi.Parse(ReadFile(PELLOKIN_WEBVIEW2_ABI).c_str());
    ASSERT_FALSE(FAbi.HasParseError());
    FDeclared = DeclaredInterfaces(FHeader);
  }
  std::string FHeader;
  rapidjson::Document FAbi;
  std::map<std::string, TInterface> FDeclared;
};

TEST_F(WebView2Abi, EveryDeclaredInterfaceMatchesTheRuntime) {
  // If the patterns matched nothing, the loop below would pass without comparing anything.
  ASSERT_GE(FDeclared.size(), 20u) << "the header's interfaces were not found";
  const auto& interfaces = FAbi["interfaces"];
  for (const auto& [name, declared] : FDeclared) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(interfaces.HasMember(name.c_str())) << "not an interface of the runtime";
    const auto& facts = interfaces[name.c_str()];
    EXPECT_EQ(declared.Iid, facts["iid"].GetString());
    EXPECT_EQ(declared.Base, facts["base"].IsNull() ? "" : facts["base"].GetString());
    const auto& methods = facts["methods"].GetArray();
    // Checked before the loop, which indexes the runtime's list by the header's positions.
    ASSERT_GE(methods.Size(), declared.Methods.size());
    ASSERT_FALSE(declared.Methods.empty());
    for (size_t i = 0; i < declared.Methods.size(); ++i) {
      const auto& fact = methods[static_cast<rapidjson::SizeType>(i)];
      const TMethod& method = declared.Methods[i];
      SCOPED_TRACE(method.Name);
      EXPECT_EQ(method.Name, fact["name"].GetString()) << "slot " << facts["first_slot"].GetInt() + int(i);
      // The ABI leaves out the return type where it is HRESULT.
      EXPECT_EQ(method.Return, fact.HasMember("ret") ? fact["ret"].GetString() : "HRESULT");
      std::vector<std::string> expected;
      for (const auto& parameter : fact["params"].GetArray()) expected.push_back(ParameterType(parameter.GetString()));
      EXPECT_EQ(method.Parameters, expected);
    }
    // A derived interface's slots follow its base's, so the base must be whole.
    if (declared.Base != "IUnknown") {
      // The runtime may have more methods than the header at the end of an interface, but not in
      // one that others derive from: a missing method there would shift each slot of the derived
      // interface.
      ASSERT_TRUE(FDeclared.count(declared.Base)) << "base not declared";
      EXPECT_EQ(FDeclared.at(declared.Base).Methods.size(), interfaces[declared.Base.c_str()]["method_count"].GetUint());
    }
  }
}

TEST_F(WebView2Abi, DeclaredEnumValuesMatchTheRuntime) {
  // Takes lines with a plain decimal value and a comma, such as "COREWEBVIEW2_X = 3,"; other lines
  // are passed over.
  const std::regex value(R"(^ *(COREWEBVIEW2_\w+) = (\d+),$)");
  int checked = 0;
  std::istringstream lines(FHeader);
  for (std::string line; std::getline(lines, line);) {
    std::smatch it;
    if (!std::regex_match(line, it, value)) continue;
    const std::string name = it[1].str();
    bool found = false;
    const rapidjson::Value& enums = FAbi["enums"];
    // The name does not say which enum it belongs to, so all groups are searched.
    for (auto group = enums.MemberBegin(); group != enums.MemberEnd(); ++group)
      if (group->value.HasMember(name.c_str())) {
        found = true;
        EXPECT_EQ(group->value[name.c_str()].GetInt(), std::stoi(it[2].str())) << name;
      }
    EXPECT_TRUE(found) << name;
    ++checked;
  }
  // Guards against a pattern that no longer fits the header and so checks nothing.
  EXPECT_GE(checked, 20);
}

TEST_F(WebView2Abi, LoaderExportTakesTheRuntimeParameters) {
  const std::regex entry(R"(^using TCreateCoreWebView2EnvironmentWithOptions = HRESULT\(STDAPICALLTYPE\*\)\(([^)]*)\);$)");
  std::smatch match;
  bool found = false;
  const std::vector<std::string> statements = Statements(FHeader);  // the match points into them
  for (const std::string& statement : statements)
    if (std::regex_match(statement, match, entry)) {
      found = true;
      break;
    }
  // Stops here when nothing matched, as the match then holds no parameter list to read below.
  ASSERT_TRUE(found);
  std::vector<std::string> expected;
  for (const auto& parameter : FAbi["exports"]["CreateCoreWebView2EnvironmentWithOptions"]["params"].GetArray())
    expected.push_back(ParameterType(parameter.GetString()));
  EXPECT_EQ(SplitParameters(match[1].str()), expected);
}

}  // namespace

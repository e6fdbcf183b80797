// The README tells a new user what to install and which manual pages there
// are: its lists must be the scripts' and the build's own.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "quovant_programs.h"

namespace qv::install {
namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The words of the bash array `name=(...)` in `script`.
std::vector<std::string> bash_array(const std::string& script, const std::string& name) {
  const std::regex array("\n" + name + "=\\(([^)]*)\\)");
  std::smatch m;
  if (!std::regex_search(script, m, array)) return {};
  std::istringstream words(m[1].str());
  std::vector<std::string> out;
  for (std::string w; words >> w;) out.push_back(w);
  return out;
}

// The README's section that starts with the heading `heading`.
std::string section(const std::string& readme, const std::string& heading) {
  const auto start = readme.find("\n## " + heading + "\n");
  if (start == std::string::npos) return "";
  const auto end = readme.find("\n## ", start + 1);
  return readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(Readme, NamesEveryPackageTheScriptsInstall) {
  const std::string deps = read_text(QV_SOURCE_DIR "/scripts/deps.sh");
  const std::string setup = section(read_text(QV_SOURCE_DIR "/README.md"), "Set-up");
  ASSERT_NE(setup, "");
  for (const char* list : {"program_packages", "test_packages"}) {
    const std::vector<std::string> packages = bash_array(deps, list);
    EXPECT_FALSE(packages.empty()) << list;
    for (const std::string& p : packages) {
      EXPECT_TRUE(std::regex_search(setup, std::regex("(^|[^-a-z])" + p + "($|[^-a-z])")))
          << p << " (" << list << ") is not in the README's Set-up";
    }
  }
  EXPECT_NE(setup.find("clang"), std::string::npos);
}

TEST(Readme, NamesEveryManualPage) {
  const std::string installing = section(read_text(QV_SOURCE_DIR "/README.md"), "Installing");
  ASSERT_NE(installing, "");
  for (std::string_view page : installed::kManualPages) {
    EXPECT_NE(installing.find("`man " + std::string(page) + "`"), std::string::npos) << page;
  }
}

}  // namespace
}  // namespace qv::install

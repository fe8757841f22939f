// The core's folders are layers: a file includes only its own folder and those below it, and
// only the top layer knows the window model.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace lot5::test {
namespace {

namespace fs = std::filesystem;

// From the bottom up.
const std::vector<std::string> kLayers = {"controls", "platform", "text",        "view",
                                          "link",     "sensor",   "calibration", "tank",
                                          "report",   "tools",    "app"};

// Position in kLayers, counted from the bottom: "controls" gives 0 and "app" gives 10. A folder
// not listed gives -1, which both ASSERT_GE checks below turn into a failure.
int Rank(const std::string& folder) {
  const auto it = std::find(kLayers.begin(), kLayers.end(), folder);
  return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

struct Source {
  std::string Folder, Name, Text;
};

// Folder is the first component of the path relative to the source root, so files in nested
// folders count for their top folder. A source lying directly in the root gets its own file name
// as Folder.
std::vector<Source> CoreSources() {
  std::vector<Source> out;
  const fs::path root = LOT5_CORE_SOURCE_DIR;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const fs::path rel = fs::relative(e.path(), root);
    out.push_back({rel.begin()->string(), rel.generic_string(), text});
  }
  return out;
}

TEST(Layers, EachFileIncludesOnlyItsOwnLayerAndThoseBelow) {
  const std::vector<Source> sources = CoreSources();
  // With no sources found the loop below would check nothing and pass.
  ASSERT_GT(sources.size(), 20u);
  // Captures the first path component of a quoted include. Includes in angle brackets and quoted
  // names without a folder do not match and are not checked.
  const std::regex include(R"re(#include "([a-z_]+)/)re");
  for (const Source& s : sources) {
    SCOPED_TRACE(s.Name);
    const int own = Rank(s.Folder);
    ASSERT_GE(own, 0) << "a folder outside the layers";
    for (auto it = std::sregex_iterator(s.Text.begin(), s.Text.end(), include);
         it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1];
      const int rank = Rank(target);
      ASSERT_GE(rank, 0) << target;
      // For example, a file in link (4) may include view (3), but view including link fails, as 4
      // exceeds 3.
      EXPECT_LE(rank, own) << "includes " << target << ", a layer above";
    }
  }
}

// A plain text search, so a mention in a comment or a string counts as well.
TEST(Layers, OnlyTheTopLayerKnowsTheWindowModel) {
  for (const Source& s : CoreSources()) {
    if (s.Folder == "app") continue;
    EXPECT_EQ(s.Text.find("TForm1"), std::string::npos) << s.Name;
    EXPECT_EQ(s.Text.find("app/form.h"), std::string::npos) << s.Name;
  }
}

}  // namespace
}  // namespace lot5::test

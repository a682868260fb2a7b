#include "conditions/manifest.h"

#include <gtest/gtest.h>

#include <string>

#include "conditions/conditions_error.h"

namespace {

struct ManifestCase {
  const char* name;
  std::string manifest;  ///< the manifest's file name
  std::string text;
  std::vector<conditions::ManifestEntry> entries;
};

const ManifestCase manifests[] = {
    {"relativeToTheManifestsFolder",
     "runs/matrix.csv",
     "file,G,T\nc1.txt,800,45\nsub/c2.txt,200,15\n",
     {{"runs/c1.txt", {800, 318.15}, 2}, {"runs/sub/c2.txt", {200, 288.15}, 3}}},
    {"absoluteKeptOtherColumnsIgnored",
     "m.csv",
     "T, note ,G,FILE\n25,first,1000,/data/c.txt\n",
     {{"/data/c.txt", {1000, 298.15}, 2}}},  // 25 °C is exactly 298.15 K
    {"quotedCrlfBomEmptyLines",
     "a/m.csv",
     "\xEF\xBB\xBF"
     "file,G,T\r\n\r\n\"x, y.txt\",1.1e3,-5\r\n",
     {{"a/x, y.txt", {1100, 268.15}, 3}}},
    {"headerOnly", "m.csv", "file,G,T\n", {}},
};

class ManifestReading : public testing::TestWithParam<ManifestCase> {};

TEST_P(ManifestReading, ReadsFilesAndConditions) {
  const ManifestCase& c = GetParam();
  const auto entries = conditions::parseManifest(c.text, c.manifest);
  ASSERT_EQ(entries.size(), c.entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    EXPECT_EQ(entries[k].file, c.entries[k].file);
    EXPECT_EQ(entries[k].at.G, c.entries[k].at.G);
    EXPECT_EQ(entries[k].at.T, c.entries[k].at.T);
    EXPECT_EQ(entries[k].line, c.entries[k].line);
  }
}

INSTANTIATE_TEST_SUITE_P(Manifests, ManifestReading, testing::ValuesIn(manifests),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadManifest {
  const char* name;
  std::string text;
  const char* message;
};

const BadManifest badManifests[] = {
    {"empty", "", "m.csv: 見出しの行がありません"},
    {"noTemperatureColumn", "file,G\nc.txt,800\n", "m.csv: 列 T がありません"},
    {"columnTwice", "file,G,T,g\n", "m.csv: 列 g が二つあります"},
    {"tooFewFields", "file,G,T\nc.txt,800\n", "m.csv: 行 2: 列 T の値がありません"},
    {"emptyFileName", "file,G,T\nc.txt,800,25\n ,800,25\n", "m.csv: 行 3: ファイル名が空です"},
    {"irradianceNotANumber", "file,G,T\nc.txt,800 W/m2,25\n", nullptr},
    {"irradianceNotPositive", "file,G,T\nc.txt,0,25\n",
     "m.csv: 行 2: G は正でなければなりません (0)"},
    {"belowAbsoluteZero", "file,G,T\nc.txt,800,-300\n",
     "m.csv: 行 2: T は 0 K より上でなければなりません (-300 C)"},
    {"quoteLeftOpen", "file,G,T\n\"c.txt,800,25\n", "m.csv: 行 2: 引用符が閉じていません"},
    {"binary", std::string("file,G,T\nc\0.txt,1,2\n", 20), "m.csv: バイナリファイルです"},
};

class ManifestErrors : public testing::TestWithParam<BadManifest> {};

// Each error is one line naming the manifest and, for a row, its line.
TEST_P(ManifestErrors, NameTheFileAndTheLine) {
  const BadManifest& c = GetParam();
  try {
    conditions::parseManifest(c.text, "m.csv");
    FAIL() << "no error";
  } catch (const conditions::ConditionsError& e) {
    const std::string message = e.what();
    if (c.message) {
      EXPECT_EQ(message, c.message);
    } else {
      EXPECT_EQ(message.rfind("m.csv: 行 2: G: ", 0), 0u) << message;
    }
    EXPECT_EQ(message.find('\n'), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Manifests, ManifestErrors, testing::ValuesIn(badManifests),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

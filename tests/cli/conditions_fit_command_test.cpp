#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calc/number_text.h"
#include "cli/fit_command.h"
#include "model/figures.h"
#include "model/operating_conditions.h"
#include "model/single_diode.h"

namespace {

const model::CellParameters module60{1, 9.0054, 0.2997, 500.86, 6.03e-11, 57.5, 298.15};
const model::DeSotoLaw law60{0.0045, 4};

/// The module's exact curve at (G, T) as a file in amperes with `header` (or G and T lines).
std::string curveFile(double G, double T, const std::string* header = nullptr) {
  const model::CellParameters cell = model::deSotoCell(module60, law60, {G, T});
  const model::SingleDiode diode(cell);
  const double Voc = *model::exactFigures(cell).Voc;
  std::string text = header ? *header
                            : "# G = " + calc::formatShortest(G) +
                                  " W/m2\n# T = " + calc::formatShortest(T) + " K\n";
  for (int k = 0; k < 40; ++k) {
    const double V = 1.01 * Voc * k / 39;
    text += calc::formatShortest(V) + " " + calc::formatShortest(diode.current(V)) + "\n";
  }
  std::string path = testing::TempDir() + "matrix_" + std::to_string(int(G)) + "_" +
                     std::to_string(int(T)) + ".txt";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

struct CommandRun {
  int status;
  std::string out, err;
};

CommandRun fit(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = cli::runFitCommand(arguments, out, err);
  return {status, out.str(), err.str()};
}

// solariv-fit --conditions on a matrix made from the law gives the reference cell back, as the
// seven texts of its last line.
TEST(ConditionsFitCommand, MatrixGivesTheReferenceBack) {
  std::vector<std::string> arguments{"--conditions",   "--alpha-sc", "0.0045", "--adjust", "4",
                                     "--current-unit", "A"};
  for (double G : {200.0, 500.0, 800.0, 1000.0}) {
    for (double T : {288.15, 318.15}) arguments.push_back(curveFile(G, T));
  }
  const CommandRun run = fit(arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream last(run.out.substr(run.out.find_last_of('\n', run.out.size() - 2) + 1));
  double values[7];
  for (double& v : values) last >> v;
  const double expected[7] = {module60.S,  module60.Jph, module60.Rs, module60.Rsh,
                              module60.Jo, module60.n,   module60.T};
  for (int k = 0; k < 7; ++k) EXPECT_NEAR(values[k], expected[k], 1e-9 * expected[k]) << k;

  arguments.insert(arguments.begin(), "--json");
  const CommandRun json = fit(arguments);
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out.rfind("{\"reference\": {\"S\": 1, \"Jph\": ", 0), 0u) << json.out;
  EXPECT_NE(json.out.find("\"converged\": true"), std::string::npos);
}

TEST(ConditionsFitCommand, ErrorsWriteNothing) {
  const std::string noHeader = "";
  const std::string plain = curveFile(700, 300, &noHeader);
  const CommandRun missing = fit({"--conditions", "--alpha-sc", "0.0045", plain});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "solariv-fit: " + plain + ": 測定の G と T がありません (# G = … W/m2、# T = … C)\n");
  const CommandRun noAlpha = fit({"--conditions", plain});
  EXPECT_EQ(noAlpha.status, 2);
  EXPECT_EQ(noAlpha.err.rfind("solariv-fit: --conditions needs --alpha-sc", 0), 0u);
}

}  // namespace

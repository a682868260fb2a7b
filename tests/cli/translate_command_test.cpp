#include "cli/translate_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calc/number_text.h"
#include "conditions/measurement_conditions.h"
#include "fit/measured_curve.h"
#include "model/figures.h"
#include "model/operating_conditions.h"
#include "model/single_diode.h"

namespace {

struct CommandRun {
  int status;
  std::string out, err;
};

CommandRun translate(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = cli::runTranslateCommand(arguments, out, err);
  return {status, out.str(), err.str()};
}

const model::CellParameters module60{1, 9.0054, 0.2997, 500.86, 6.03e-11, 57.5, 298.15};
const model::DeSotoLaw law60{0.0045, 0};

/// The exact curve of the module at 800 W/m² and 45 °C as a file in amperes, with `header`.
std::string measuredFile(const std::string& name, const std::string& header) {
  const model::CellParameters cell = model::deSotoCell(module60, law60, {800, 318.15});
  const model::SingleDiode diode(cell);
  const double Voc = *model::exactFigures(cell).Voc;
  std::string text = header;
  for (int k = 0; k < 80; ++k) {
    const double V = 1.01 * Voc * k / 79;
    text += calc::formatShortest(V) + "\t" + calc::formatShortest(diode.current(V)) + "\n";
  }
  std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The model's translation of a model-made curve is a curve file at STC whose points lie on the
// module's exact STC curve.
TEST(TranslateCommand, ModelTranslationReadsBackAtStc) {
  const std::string file = measuredFile("at800.txt", "# G = 800 W/m2\n# T = 45 C\n");
  const CommandRun run = translate({"--alpha-sc", "0.0045", "--current-unit", "A", file});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto conditionsRead = conditions::readMeasurementConditions(run.out, "out");
  EXPECT_EQ(conditionsRead.G, 1000);
  EXPECT_EQ(conditionsRead.T, 298.15);
  const fit::MeasuredCurve back =
      fit::parseCurve(run.out, "out", {fit::CurrentUnit::ampere, fit::SignConvention::load});
  ASSERT_EQ(back.voltages.size(), 80u);
  const model::SingleDiode stc(module60);
  for (std::size_t k = 0; k < back.voltages.size(); ++k) {
    EXPECT_LE(std::fabs(back.currents[k] - stc.current(back.voltages[k])), 1e-9 * 9) << k;
  }
}

TEST(TranslateCommand, ProcedureOneAsJson) {
  const std::string file = measuredFile("at800b.txt", "");
  const CommandRun run =
      translate({"--json", "--procedure", "1", "--G", "800", "--T", "45", "--alpha-sc", "0.0045",
                 "--beta-voc", "-0.12", "--rs", "0.3", "--current-unit", "A", file});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.rfind("{\"procedure\": \"1\", \"from\": {\"G\": 800, \"T\": 318.15}, \"to\": "
                          "{\"G\": 1000, \"T\": 298.15}, \"points\": [[",
                          0),
            0u)
      << run.out.substr(0, 200);
  EXPECT_NE(run.out.find("\"model\": null}"), std::string::npos);
}

TEST(TranslateCommand, ErrorsWriteNothing) {
  const std::string noConditions = measuredFile("plain.txt", "");
  const std::string badHeader = measuredFile("badT.txt", "# T = 45\n");
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } cases[] = {
      {{"--alpha-sc", "0.0045", noConditions},
       1,
       "solariv-translate: " + noConditions + ": 測定の G と T がありません"},
      {{"--alpha-sc", "0.0045", badHeader},
       1,
       "solariv-translate: " + badHeader + ": 行 1: T の単位は C または K です"},
      {{noConditions}, 2, "solariv-translate: --alpha-sc is needed by this procedure"},
      {{"--procedure", "3", noConditions}, 2, "solariv-translate: --procedure is model, 1 or 2"},
      {{"--alpha-sc", "0.0045"}, 2, "solariv-translate: no FILE given"},
  };
  for (const auto& c : cases) {
    const CommandRun run = translate(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
  }
}

}  // namespace

#include "cli/translate_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "calc/number_text.h"
#include "conditions/conditions_law.h"
#include "conditions/kelvin.h"
#include "conditions/measurement_conditions.h"
#include "conditions/translation.h"
#include "fit/cell_fit.h"
#include "fit/measured_curve.h"
#include "model/figures.h"
#include "model/operating_conditions.h"
#include "model/single_diode.h"
#include "report/cell_output.h"
#include "support/test_file.h"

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
/// The module by the PVsyst law: a dark shunt well above its reference one, γ falling with T.
const model::PvsystLaw pvsyst60{0.0045, 60, -0.0003, 2000, 5.5};

/// The exact curve of the module at `at` (800 W/m² and 45 °C) by `law` as a file in amperes,
/// with `header`, points from 0 to 1.01·Voc.
std::string measuredFile(const std::string& name, const std::string& header,
                         model::OperatingConditions at = {800, 318.15},
                         const conditions::ConditionsLaw& law = law60) {
  const model::CellParameters cell = conditions::cellAtConditions(module60, law, at);
  const model::SingleDiode diode(cell);
  const double Voc = *model::exactFigures(cell).Voc;
  std::string text = header;
  for (int k = 0; k < 80; ++k) {
    const double V = 1.01 * Voc * k / 79;
    text += calc::formatShortest(V) + "\t" + calc::formatShortest(diode.current(V)) + "\n";
  }
  return writeTestFile(name, text);
}

/// Each point of `back` on the module's exact STC curve, within 1e-9 of its Isc.
void expectOnTheStcCurve(const fit::MeasuredCurve& back) {
  const model::SingleDiode stc(module60);
  for (std::size_t k = 0; k < back.voltages.size(); ++k) {
    EXPECT_LE(std::fabs(back.currents[k] - stc.current(back.voltages[k])), 1e-9 * 9) << k;
  }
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
  expectOnTheStcCurve(back);
}

/// A manifest of the module's curves by `law` at 200–1000 W/m² and 15–75 °C in the test's
/// folder, its files' names starting with `prefix`.
std::string setManifest(const std::string& prefix = "set",
                        const conditions::ConditionsLaw& law = law60) {
  std::string manifest = "file,G,T\n";
  for (double G : {200.0, 600.0, 1000.0}) {
    for (double T : {15.0, 25.0, 50.0, 75.0}) {
      const std::string name = prefix + "_" + std::to_string(int(G)) + "_" + std::to_string(int(T));
      measuredFile(name, "", {G, conditions::kelvinOf(T)}, law);
      manifest += name + "," + calc::formatShortest(G) + "," + calc::formatShortest(T) + "\n";
    }
  }
  return writeTestFile(prefix + ".csv", manifest);
}

/// The number after `"key": ` in a JSON text.
double jsonValue(const std::string& json, const std::string& key, std::size_t from = 0) {
  const std::size_t at = json.find("\"" + key + "\": ", from);
  EXPECT_NE(at, std::string::npos) << key;
  return std::stod(json.substr(at + key.size() + 4));
}

// With a set of the device's curves the model is the device fitted to the whole set (αsc
// too): a model-made curve lands on the exact STC curve, and the STC report carries
// uncertainties; the procedures take their coefficients from the set.
TEST(TranslateCommand, SetGivesTheModelAndTheCoefficients) {
  const std::string set = setManifest();
  const std::string file =
      measuredFile("dim.txt", "# G = 200 W/m2\n# T = 75 C\n", {200, conditions::kelvinOf(75)});
  const CommandRun run = translate({"--manifest", set, "--current-unit", "A", file});
  ASSERT_EQ(run.status, 0) << run.err;
  const fit::MeasuredCurve back =
      fit::parseCurve(run.out, "out", {fit::CurrentUnit::ampere, fit::SignConvention::load});
  expectOnTheStcCurve(back);
  EXPECT_NE(run.out.find("# STC Pmax = "), std::string::npos);

  const CommandRun json = translate({"--json", "--manifest", set, "--current-unit", "A", file});
  ASSERT_EQ(json.status, 0) << json.err;
  const std::size_t uncertainties = json.out.find("\"uncertainties\": ");
  ASSERT_NE(uncertainties, std::string::npos);
  const double Pmax = *model::exactFigures(module60).Pmax;
  EXPECT_NEAR(jsonValue(json.out, "Pmax", json.out.find("\"stc\": ")), Pmax, 1e-9 * Pmax);
  // exact curves: the fit's uncertainties are those of rounding
  EXPECT_LT(jsonValue(json.out, "Pmax", uncertainties), 1e-6 * Pmax);

  const CommandRun one =
      translate({"--json", "--procedure", "1", "--manifest", set, "--current-unit", "A", file});
  ASSERT_EQ(one.status, 0) << one.err;
  const std::size_t coefficients = one.out.find("\"coefficients\": {");
  ASSERT_NE(coefficients, std::string::npos) << one.out.substr(one.out.size() - 200);
  EXPECT_GT(jsonValue(one.out, "alpha", coefficients), 0);
  EXPECT_LT(jsonValue(one.out, "beta", coefficients), 0);
  // a coefficient given is used instead of the one found
  const CommandRun given = translate({"--json", "--procedure", "1", "--manifest", set, "--rs",
                                      "0.5", "--current-unit", "A", file});
  ASSERT_EQ(given.status, 0) << given.err;
  EXPECT_NE(given.out.substr(0, given.out.find("\"coefficients\"")),
            one.out.substr(0, one.out.find("\"coefficients\"")));

  // procedure 4 finds α and Rs; its translation comes within 3 % of the STC Pmax
  const CommandRun four = translate({"--json", "--procedure", "4", "--cells", "60", "--manifest",
                                     set, "--current-unit", "A", file});
  ASSERT_EQ(four.status, 0) << four.err;
  EXPECT_EQ(four.out.rfind("{\"procedure\": \"4\", ", 0), 0u);
  const std::size_t found = four.out.find("\"coefficients\": {\"alpha\": ");
  ASSERT_NE(found, std::string::npos) << four.out.substr(four.out.size() - 200);
  EXPECT_NEAR(jsonValue(four.out, "alpha", found), law60.alphaSc, 0.05 * law60.alphaSc);
  EXPECT_GT(jsonValue(four.out, "rs", found), 0.3 * module60.Rs);
  EXPECT_LT(jsonValue(four.out, "rs", found), 3 * module60.Rs);
  EXPECT_NEAR(jsonValue(four.out, "Pmax", four.out.find("\"point_figures\"")), Pmax, 0.03 * Pmax);
}

/// The text after `key` up to the end of its line in the command's output.
std::string lineAfter(const std::string& out, const std::string& key) {
  const std::size_t at = out.find(key);
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size();
  return out.substr(from, out.find('\n', from) - from);
}

struct PvsystCall {
  const char* name;
  std::vector<std::string> options;  ///< besides --law pvsyst, --alpha-sc 0.0045, -A
  model::PvsystLaw law;              ///< the law as the options give it
  model::OperatingConditions to;
  bool lawOfTheCurve;  ///< the curve made by `law`: its points land on the module's curve
};

// By the PVsyst law the command translates as the conditions code does in process: the same
// fit taken back to its reference and on by the law (Rsh_exp 5.5 and μγ 0 unless given), the
// same points, the same device at the new conditions and at STC.
TEST(TranslateCommand, PvsystLawAsTheConditionsCodeTranslates) {
  const std::string file =
      measuredFile("pvsyst800.txt", "# G = 800 W/m2\n# T = 45 C\n", {800, 318.15}, pvsyst60);
  const model::OperatingConditions from{800, 318.15}, stc{};
  const PvsystCall calls[] = {
      {"allGiven",
       {"--cells", "60", "--rsh-0", "2000", "--rsh-exp", "5.5", "--mu-gamma", "-0.0003"},
       pvsyst60,
       stc,
       true},
      {"defaults", {"--cells", "60", "--rsh-0", "2000"}, {0.0045, 60, 0, 2000, 5.5}, stc, false},
      {"toOtherConditions",
       {"--cells", "60", "--rsh-0", "1500", "--rsh-exp", "4", "--mu-gamma", "-0.0002", "--to-G",
        "400", "--to-T", "60"},
       {0.0045, 60, -0.0002, 1500, 4},
       {400, 333.15},
       false},
  };
  const fit::MeasuredCurve curve =
      fit::readCurveFile(file, {fit::CurrentUnit::ampere, fit::SignConvention::load});
  const fit::FitResult fitted = fit::fitCurves({curve}, 1, from.T);
  for (const PvsystCall& call : calls) {
    SCOPED_TRACE(call.name);
    std::vector<std::string> arguments{"--law",  "pvsyst",         "--alpha-sc",
                                       "0.0045", "--current-unit", "A"};
    arguments.insert(arguments.end(), call.options.begin(), call.options.end());
    arguments.push_back(file);
    const CommandRun run = translate(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const conditions::ModelTranslation expected = conditions::translateByModel(
        {curve.voltages, curve.currents}, fitted.cell, call.law, from, call.to);
    const fit::MeasuredCurve back =
        fit::parseCurve(run.out, "out", {fit::CurrentUnit::ampere, fit::SignConvention::load});
    EXPECT_EQ(back.voltages, expected.points.voltages);
    EXPECT_EQ(back.currents, expected.points.currents);
    EXPECT_EQ(lineAfter(run.out, "# 換算先での当てはめた素子: "),
              report::parameterTexts(expected.translatedCell));
    const double stcPmax =
        *model::exactFigures(conditions::cellAtConditions(expected.referenceCell, call.law, stc))
             .Pmax;
    EXPECT_EQ(lineAfter(run.out, "# STC Pmax = ").rfind(calc::formatShortest(stcPmax) + " ± ", 0),
              0u);
    if (call.lawOfTheCurve) {
      expectOnTheStcCurve(back);
    }
  }
}

// With a set made by the PVsyst law, the device fitted across it by that law (αsc too) carries
// a dim, hot curve onto the module's exact STC curve.
TEST(TranslateCommand, PvsystLawAcrossASet) {
  const std::string set = setManifest("pvset", pvsyst60);
  const std::string file = measuredFile("pvdim.txt", "# G = 200 W/m2\n# T = 75 C\n",
                                        {200, conditions::kelvinOf(75)}, pvsyst60);
  const CommandRun run =
      translate({"--law", "pvsyst", "--cells", "60", "--rsh-0", "2000", "--mu-gamma", "-0.0003",
                 "--manifest", set, "--current-unit", "A", file});
  ASSERT_EQ(run.status, 0) << run.err;
  const fit::MeasuredCurve back =
      fit::parseCurve(run.out, "out", {fit::CurrentUnit::ampere, fit::SignConvention::load});
  ASSERT_EQ(back.voltages.size(), 80u);
  expectOnTheStcCurve(back);
  const double Pmax = *model::exactFigures(module60).Pmax;
  EXPECT_NEAR(std::stod(lineAfter(run.out, "# STC Pmax = ")), Pmax, 1e-9 * Pmax);
}

// The STC report of a single-curve translation has an uncertainty for each figure: for an exact
// curve, one near rounding.
TEST(TranslateCommand, StcReportHasUncertainties) {
  const std::string file = measuredFile("at800c.txt", "# G = 800 W/m2\n# T = 45 C\n");
  const CommandRun run = translate({"--json", "--alpha-sc", "0.0045", "--current-unit", "A", file});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t uncertainties = run.out.find("\"uncertainties\": ");
  ASSERT_NE(uncertainties, std::string::npos);
  for (const char* figure : {"Pmax", "Voc", "Isc", "Vmax", "Imax", "FF"}) {
    const double u = jsonValue(run.out, figure, uncertainties);
    EXPECT_GE(u, 0) << figure;
    EXPECT_LT(u, 1e-6) << figure;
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
  EXPECT_NE(run.out.find("\"model\": null, \"coefficients\": null}"), std::string::npos);
}

// A curve of the set whose header lines contradict its manifest row is an error naming the
// file, the manifest and the row's line, whatever the translation; one that repeats its row is
// read.
TEST(TranslateCommand, SetCurvesHeadersMustAgreeWithTheManifest) {
  const std::string file = measuredFile("at800d.txt", "# G = 800 W/m2\n# T = 45 C\n");
  const std::string contradicting =
      measuredFile("set_hot.txt", "# G = 1000 W/m2\n# T = 50 C\n", {1000, 323.15});
  const std::string manifest =
      writeTestFile("contradicted.csv", "file,G,T\nat800d.txt,800,45\nset_hot.txt,1000,75\n");
  std::string expected = "solariv-translate: " + contradicting;
  expected += ": 見出しの G、T が目録 " + manifest + " の行 3 と違います\n";
  for (const char* procedure : {"model", "1", "2", "4"}) {
    const CommandRun run = translate({"--procedure", procedure, "--cells", "60", "--manifest",
                                      manifest, "--current-unit", "A", file});
    EXPECT_EQ(run.status, 1) << procedure;
    EXPECT_EQ(run.out, "") << procedure;
    EXPECT_EQ(run.err, expected) << procedure;
  }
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
      {{"--procedure", "3", noConditions}, 2, "solariv-translate: --procedure is model, 1, 2 or 4"},
      {{"--procedure", "4", "--alpha-sc", "0.0045", noConditions},
       2,
       "solariv-translate: --cells is needed by procedure 4"},
      {{"--alpha-sc", "0.0045"}, 2, "solariv-translate: no FILE given"},
      // the PVsyst law's options and its needs
      {{"--alpha-sc", "0.0045", "--rsh-0", "2000", noConditions},
       2,
       "solariv-translate: --rsh-0 belongs to --law pvsyst"},
      {{"--law", "desoto", "--alpha-sc", "0.0045", "--mu-gamma", "0", noConditions},
       2,
       "solariv-translate: --mu-gamma belongs to --law pvsyst"},
      {{"--law", "pvsyst", "--alpha-sc", "0.0045", "--cells", "60", noConditions},
       2,
       "solariv-translate: --law pvsyst needs --cells and --rsh-0"},
      {{"--law", "pvsyst", "--alpha-sc", "0.0045", "--rsh-0", "2000", noConditions},
       2,
       "solariv-translate: --law pvsyst needs --cells and --rsh-0"},
      {{"--law", "pvsyst", "--alpha-sc", "0.0045", "--cells", "60", "--rsh-0", "2000", "--adjust",
        "4", noConditions},
       2,
       "solariv-translate: --adjust belongs to the De Soto law"},
      {{"--procedure", "1", "--law", "pvsyst", "--alpha-sc", "0.0045", "--cells", "60", "--rsh-0",
        "2000", noConditions},
       2,
       "solariv-translate: --law belongs to --procedure model"},
      {{"--law", "cec", "--alpha-sc", "0.0045", noConditions},
       2,
       "solariv-translate: --law is desoto or pvsyst"},
      {{"--law", "pvsyst", "--alpha-sc", "0.0045", "--cells", "60", "--rsh-0", "0", noConditions},
       2,
       "solariv-translate: --rsh-0 must be positive"},
  };
  for (const auto& c : cases) {
    const CommandRun run = translate(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
  }
}

}  // namespace

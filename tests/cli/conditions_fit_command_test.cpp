#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "calc/number_text.h"
#include "cli/fit_command.h"
#include "model/figures.h"
#include "model/operating_conditions.h"
#include "model/single_diode.h"
#include "support/test_file.h"

namespace {

const model::CellParameters module60{1, 9.0054, 0.2997, 500.86, 6.03e-11, 57.5, 298.15};
const model::DeSotoLaw law60{0.0045, 4};

/// The module's exact curve at (G, T) as a file in amperes with `header` (or G and T lines);
/// with `seriesShift`, each voltage is V − seriesShift·I (the series resistance less by it).
std::string curveFile(double G, double T, const std::string* header = nullptr,
                      double seriesShift = 0) {
  const model::CellParameters cell = model::deSotoCell(module60, law60, {G, T});
  const model::SingleDiode diode(cell);
  const double Voc = *model::exactFigures(cell).Voc;
  std::string text = header ? *header
                            : "# G = " + calc::formatShortest(G) +
                                  " W/m2\n# T = " + calc::formatShortest(T) + " K\n";
  for (int k = 0; k < 40; ++k) {
    const double V = 1.01 * Voc * k / 39;
    const double I = diode.current(V);
    text += calc::formatShortest(V - seriesShift * I) + " " + calc::formatShortest(I) + "\n";
  }
  return writeTestFile("matrix_" + std::to_string(int(G)) + "_" + std::to_string(int(T)) +
                           (seriesShift ? "_shifted" : "") + ".txt",
                       text);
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

struct StatusCall {
  const char* name;
  double seriesShift;
  std::vector<std::string> options;
  std::vector<const char*> text, json;  ///< what the plain output and the JSON hold
};

// Each parameter's status as solariv-fit prints it for one curve: the error after the value
// where it is ok, "—" with the reason and a "警告: " line where not; in JSON "status" (αsc's
// where it is fitted), "correlation" and "warnings". A converged fit exits 0 either way.
TEST(ConditionsFitCommand, StatusesAsTheCellFitPrintsThem) {
  const StatusCall calls[] = {
      {"allOk",
       0,
       {"--alpha-sc", "0.0045", "--adjust", "4"},
       {"  Rs   = 0.29", " Ω  ± "},
       {"\"status\": {\"Jph\": \"ok\", \"Rs\": \"ok\", \"Rsh\": \"ok\", \"Jo\": \"ok\", \"n\": "
        "\"ok\"}, "
        "\"correlation\": [[1, ",
        "\"warnings\": []"}},
      {"alphaScFitted",
       0,
       {"--adjust", "4"},
       {"  αsc  = 0.004", " A/K  ± "},
       {"\"n\": \"ok\", \"alpha_sc\": \"ok\"}, \"correlation\": [[1, ", "\"warnings\": []"}},
      // a series resistance 0.35 Ω less than the module's, below 0: Rs and Rsh on their bounds
      {"onBounds",
       0.35,
       {"--alpha-sc", "0.0045", "--adjust", "4"},
       {"  Rs   = 0 Ω  — (範囲の端)\n", "警告: Rs がモデルの範囲の端にあります",
        "警告: Rsh がモデルの範囲の端にあります"},
       {"\"Rs\": \"at_bound\", \"Rsh\": \"at_bound\"",
        "\"warnings\": [\"Rs がモデルの範囲の端にあります: 最適点は範囲の外です\", "}},
  };
  for (const StatusCall& call : calls) {
    std::vector<std::string> arguments{"--conditions", "--current-unit", "A"};
    arguments.insert(arguments.end(), call.options.begin(), call.options.end());
    for (double G : {200.0, 600.0, 1000.0}) {
      for (double T : {288.15, 318.15})
        arguments.push_back(curveFile(G, T, nullptr, call.seriesShift));
    }
    const CommandRun text = fit(arguments);
    ASSERT_EQ(text.status, 0) << call.name << ": " << text.err;
    for (const char* part : call.text)
      EXPECT_NE(text.out.find(part), std::string::npos) << call.name << ": " << part << "\n"
                                                        << text.out;
    if (call.seriesShift == 0) {
      EXPECT_EQ(text.out.find("警告"), std::string::npos) << call.name;
    }
    arguments.emplace_back("--json");
    const CommandRun json = fit(arguments);
    ASSERT_EQ(json.status, 0) << call.name << ": " << json.err;
    for (const char* part : call.json)
      EXPECT_NE(json.out.find(part), std::string::npos) << call.name << ": " << part << "\n"
                                                        << json.out;
  }
}

TEST(ConditionsFitCommand, ErrorsWriteNothing) {
  const std::string noHeader = "";
  const std::string plain = curveFile(700, 300, &noHeader);
  const CommandRun missing = fit({"--conditions", "--alpha-sc", "0.0045", plain});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "solariv-fit: " + plain + ": 測定の G と T がありません (# G = … W/m2、# T = … C)\n");
  // without --alpha-sc αsc is fitted, which one temperature cannot give
  const std::string one = curveFile(700, 300);
  const CommandRun noAlpha = fit({"--conditions", "--current-unit", "A", one});
  EXPECT_EQ(noAlpha.status, 1);
  EXPECT_EQ(noAlpha.out, "");
  EXPECT_EQ(noAlpha.err, "solariv-fit: αsc を当てはめるには二つ以上の温度の曲線が要ります\n");
}

struct WrongCall {
  std::vector<std::string> arguments;
  const char* firstLine;
};

// Wrong calls: exit 2, the problem and the usage on stderr, nothing on stdout.
TEST(ConditionsFitCommand, WrongCallsExitTwo) {
  const WrongCall calls[] = {
      {{"--conditions", "--law", "cec", "a.txt"}, "solariv-fit: --law is desoto or pvsyst"},
      {{"--conditions", "--law", "pvsyst", "--cells", "60", "a.txt"},
       "solariv-fit: --law pvsyst needs --cells and --rsh-0"},
      {{"--conditions", "--law", "pvsyst", "--cells", "60", "--rsh-0", "2000", "--adjust", "4",
        "a.txt"},
       "solariv-fit: --adjust belongs to the De Soto law"},
      {{"--conditions", "--rsh-exp", "0", "a.txt"}, "solariv-fit: --rsh-exp must be positive"},
      {{"--conditions", "--manifest"}, "solariv-fit: --manifest needs a value"},
      {{"--conditions"}, "solariv-fit: no file given"},
  };
  for (const WrongCall& call : calls) {
    const CommandRun run = fit(call.arguments);
    EXPECT_EQ(run.status, 2) << call.firstLine;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), call.firstLine);
  }
}

// A manifest names the curves relative to its own folder and gives their conditions; αsc is
// fitted without --alpha-sc; a header line that contradicts the manifest is an error naming
// the file, the manifest and its line.
TEST(ConditionsFitCommand, ManifestGivesCurvesAndConditions) {
  const std::string none = "";
  std::string manifest = "file,G,T\n";
  for (double G : {200.0, 600.0, 1000.0}) {
    for (double T : {15.0, 45.0, 75.0}) {
      const std::string path = curveFile(G, T + 273.15, &none);
      manifest += path.substr(path.find_last_of('/') + 1) + "," + calc::formatShortest(G) + "," +
                  calc::formatShortest(T) + "\n";
    }
  }
  const std::string list = writeTestFile("matrix_manifest.csv", manifest);
  const CommandRun run =
      fit({"--conditions", "--json", "--adjust", "4", "--current-unit", "A", "--manifest", list});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"alpha_sc_fitted\": true"), std::string::npos);
  const std::size_t at = run.out.find("\"alpha_sc\": ", run.out.find("\"law\"")) + 12;
  EXPECT_NEAR(std::stod(run.out.substr(at)), law60.alphaSc, 1e-9 * law60.alphaSc);
  const std::size_t jph = run.out.find("\"Jph\": ") + 7;
  EXPECT_NEAR(std::stod(run.out.substr(jph)), module60.Jph, 1e-9 * module60.Jph);

  const std::string header = "# G = 800 W/m2\n";
  const std::string contradicting = curveFile(1000, 298.15, &header);
  const std::string bad = writeTestFile(
      "bad_manifest.csv",
      "file,G,T\n" + contradicting.substr(contradicting.find_last_of('/') + 1) + ",1000,25\n");
  const CommandRun wrong = fit({"--conditions", "--current-unit", "A", "--manifest", bad});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, "solariv-fit: " + contradicting + ": 見出しの G、T が目録 " + bad +
                           " の行 2 と違います\n");
}

}  // namespace

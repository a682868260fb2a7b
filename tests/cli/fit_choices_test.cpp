/*
 * Drives the solariv-fit command in-process through cli::runFitCommand with string streams,
 * capturing exit status, stdout and stderr. Synthetic current–voltage curves are generated from
 * model::SingleDiode and written to temporary files, fitted, checked by substring search against
 * the JSON or plain text, and then removed. The first group of tests covers --hold, --range,
 * --residual and --estimator on whole calls. The second calls cli::readFitChoice directly on a
 * one-argument cursor and checks that estimator names are read exactly or refused with one
 * message.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/fit_choices.h"
#include "cli/fit_command.h"
#include "model/single_diode.h"
#include "support/test_file.h"

// solariv-fit's choices (--hold, --range, --residual, --estimator) and what its answers say
// beyond the parameters.
namespace {

struct CommandRun {
  int status;
  std::string out, err;
};

// Status 0 is a fit, 1 a failed file, and 2 a usage error, as the tests below expect.
CommandRun fitFiles(const std::vector<std::string>& arguments) {
  std::ostringstream out, err;
  const int status = cli::runFitCommand(arguments, out, err);
  return {status, out.str(), err.str()};
}

/// A curve of `cell` from `low` to `high` volts, in V and mA, written to a temporary file.
std::string curveFile(const std::string& name, const model::CellParameters& cell, double low,
                      double high, int count) {
  const model::SingleDiode diode(cell);
  std::ostringstream text;
  // Seventeen significant digits let each double read back exactly, so the fit sees the model's
  // own values.
  text.precision(17);
  for (int k = 0; k < count; ++k) {
    // Spaces the points evenly with both ends included, so count must be at least 2. With -0.1 to
    // 0.68 and 80 points, the step is 0.78/79 ≈ 0.0098734.
    const double V = low + (high - low) * k / (count - 1);
    // Scales the model's current by 1e3 so that the column is in mA.
    text << V << ' ' << 1e3 * diode.current(V) << '\n';
  }
  return writeTestFile(name, text.str());
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(SolarivFitChoices, ADarkCurveIsFittedWithRelativeResidualsAndSaysSo) {
  // The zero in second place, where the lit curves below have 0.01, gives a curve with no
  // photocurrent.
  const std::string dark =
      curveFile("dark.txt", {1, 0, 1, 1e5, 1e-10, 1.5, 298.15}, -0.5, 0.75, 60);
  const CommandRun json = fitFiles({"--json", "--temperature", "298.15", dark});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(has(json.out, "\"residual\": \"relative\"")) << json.out;
  EXPECT_TRUE(has(json.out, "\"n\": \"ok\"")) << json.out;
  EXPECT_TRUE(has(json.out, "\"warnings\": [\"暗い曲線です")) << json.out;
  EXPECT_TRUE(has(json.out, "\"solver_status\": \"converged_on_")) << json.out;
  // Without --json, the same warning appears as a plain-text line.
  const CommandRun text = fitFiles({"--temperature", "298.15", dark});
  EXPECT_EQ(text.status, 0);
  EXPECT_TRUE(has(text.out, "警告: 暗い曲線です")) << text.out;
  // Chosen by hand, the absolute residual is taken and no warning is needed.
  const CommandRun absolute =
      fitFiles({"--json", "--residual", "absolute", "--temperature", "298.15", dark});
  EXPECT_TRUE(has(absolute.out, "\"residual\": \"absolute\"")) << absolute.out;
  std::remove(dark.c_str());
}

TEST(SolarivFitChoices, HeldParametersAndTheRangeAreReported) {
  const std::string lit =
      curveFile("lit.txt", {0.5, 0.01, 10, 50000, 1e-13, 1, 300}, -0.1, 0.68, 80);
  // The held values equal the curve's own Rs and n, so the fit can still converge.
  const CommandRun r =
      fitFiles({"--json", "--area", "0.5", "--hold", "n=1,Rs=10", "--range", "0:0.6", lit});
  EXPECT_EQ(r.status, 0) << r.err;
  // Every one of the five parameters is listed under "held", with null for those left free.
  EXPECT_TRUE(has(r.out,
                  "\"held\": {\"Jph\": null, \"Rs\": 10, \"Rsh\": null, \"Jo\": null, "
                  "\"n\": 1}"))
      << r.out;
  EXPECT_TRUE(has(r.out, "\"Rs\": \"held\"")) << r.out;
  // A held parameter has no interval; the fitted ones have theirs beside their errors.
  EXPECT_TRUE(has(r.out, "\"intervals_95\": {\"Jph\": [")) << r.out;
  EXPECT_TRUE(has(r.out, "\"Rs\": null, \"Rsh\": [")) << r.out;
  EXPECT_TRUE(has(r.out, "\"n\": null}, \"rmse\": ")) << r.out;
  // The span of the points fitted: 60 of the 80, from 0.0086 V to 0.59 V.
  EXPECT_TRUE(has(r.out, "\"points\": 60,")) << r.out;
  // With the 0.0098734 V step, the first point at or above 0 is k = 11, giving -0.1 + 11·0.0098734
  // ≈ 0.0086076. The last at or below 0.6 is k = 70, so points 11 to 70 make the 60 expected.
  EXPECT_TRUE(has(r.out, "\"range\": {\"low\": 0.0086075949367088")) << r.out;
  EXPECT_TRUE(has(r.out, "\"estimator\": \"fgls\"")) << r.out;
  // This text run has no --range, so all 80 points are fitted.
  const CommandRun text = fitFiles({"--area", "0.5", "--hold", "n=1", lit});
  EXPECT_TRUE(has(text.out, "n    = 1  (固定)")) << text.out;
  EXPECT_TRUE(has(text.out, "  (95 %: ")) << text.out;
  EXPECT_TRUE(has(text.out, "測定点そのものの値:")) << text.out;
  const CommandRun whitened = fitFiles({"--json", "--area", "0.5", "--estimator", "fgls", lit});
  EXPECT_EQ(whitened.status, 0) << whitened.err;
  EXPECT_TRUE(has(whitened.out, "\"estimator\": \"fgls\"")) << whitened.out;
  std::remove(lit.c_str());
}

TEST(SolarivFitChoices, AStraightLineStillExitsZeroWithAWarningPerParameter) {
  const std::string path =
      writeTestFile("line.txt", "0 -5\n0.1 -4.8\n0.2 -4.6\n0.3 -4.4\n0.4 -4.2\n0.5 -4\n");
  // Six points on a straight line cannot determine the diode's parameters, yet the fit still exits
  // 0.
  const CommandRun r = fitFiles({path});
  EXPECT_EQ(r.status, 0) << r.err;
  std::size_t warnings = 0;
  // Searching from at + 1 moves past each match, so every occurrence is counted once.
  for (std::size_t at = r.out.find("警告: "); at != std::string::npos;
       at = r.out.find("警告: ", at + 1)) {
    ++warnings;
  }
  EXPECT_GE(warnings, 3u) << r.out;
  EXPECT_TRUE(has(r.out, "— (")) << r.out;
  std::remove(path.c_str());
}

TEST(SolarivFitChoices, WrongChoicesAreUsageErrors) {
  // The short calls show that an option is refused rather than matched to some other meaning.
  for (const std::vector<std::string>& call : std::vector<std::vector<std::string>>{
           {"--hold", "f"},  // the file name taken as the list, and no file left
           {"--hold", "x=1", "f"},
           {"--hold", "n", "f"},
           {"--hold", "n=abc", "f"},
           {"--hold", "n=1,", "f"},
           {"--range", "1", "f"},
           {"--range", "1:0", "f"},
           {"--range", "a:1", "f"},
           {"--residual", "log", "f"},
           {"--estimator", "best", "f"},
           {"--estimator"}}) {
    // Indexing with 1 % call.size() reads call[0] for the one-element call, so it stays in range.
    EXPECT_EQ(fitFiles(call).status, 2) << call[0] << ' ' << call[1 % call.size()];
  }
}

}  // namespace

namespace {

struct EstimatorCase {
  const char* value;
  // An empty optional marks a name that must be refused.
  std::optional<fit::Estimator> chosen;  // nothing: refused with the message
};

TEST(SolarivFitChoices, EstimatorNamesAreReadOrRefused) {
  const EstimatorCase cases[] = {
      {"ls", fit::Estimator::leastSquares},
      {"fgls", fit::Estimator::whitened},
      {"region", fit::Estimator::region},
      {"Region", std::nullopt},  // names are exact
      {"", std::nullopt},
      {"wls", std::nullopt},
  };
  for (const EstimatorCase& c : cases) {
    const std::vector<std::string> arguments{c.value};
    // The cursor starts on the value, because the option name is passed to readFitChoice
    // separately.
    cli::ArgumentCursor values(arguments);
    fit::FitOptions options;
    options.estimator = fit::Estimator::region;  // so that the default shows it was read
    std::string problem;
    const bool taken = cli::readFitChoice("--estimator", values, options, problem);
    // The return value alone tells the caller whether the value was accepted.
    EXPECT_EQ(taken, bool(c.chosen)) << c.value;
    if (c.chosen) {
      EXPECT_EQ(options.estimator, *c.chosen) << c.value;
      EXPECT_TRUE(problem.empty()) << c.value;
    } else {
      EXPECT_EQ(problem, "--estimator is ls, fgls or region") << c.value;
    }
  }
}

TEST(SolarivFitChoices, TheRegionEstimatorIsReported) {
  const std::string lit =
      curveFile("region.txt", {0.5, 0.01, 10, 50000, 1e-13, 1, 300}, -0.1, 0.68, 80);
  // The lit curve's values match those of the earlier hold test, but no --hold or --range is
  // given.
  const CommandRun r = fitFiles({"--json", "--area", "0.5", "--estimator", "region", lit});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out, "\"estimator\": \"region\"")) << r.out;
  std::remove(lit.c_str());
}

}  // namespace

#include "sweep_command.h"

#include <optional>

#include "calc/errors.h"
#include "calc/fast_sweep.h"
#include "calc/literal_sweep.h"
#include "calc/working_values.h"
#include "chart/draw_graph.h"
#include "chart/raster_canvas.h"
#include "command_call.h"
#include "json_output.h"
#include "recording_sink.h"
#include "sweep_options.h"

namespace cli {
namespace {

constexpr int chartSize = chart::windowChartSize;

}  // namespace

int runSweepCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    const ChartOutput* chartOutput) {
  std::string problem;
  std::optional<SweepOptions> options = parseSweepOptions(arguments, problem);
  if (const auto status = earlyExit("solariv-sweep", options ? &*options : nullptr, problem,
                                    usageText(), out, err)) {
    return *status;
  }
  if (options->plotFile && !(chartOutput && chartOutput->writePng)) {
    err << "solariv-sweep: --plot is not available here\n";
    return 2;
  }

  calc::WorkingValues state;
  chart::RasterCanvas chart(chartSize, chartSize, chartOutput ? chartOutput->glyphs : nullptr);
  chart::ChartGeometry geometry;
  chart::DrawGraph(chart, chartSize, chartSize, geometry);
  chart::storeGeometry(geometry, state);

  RecordingSink sink(chart);
  AnswerList answers(out, options->json, "runs", "");
  bool failed = false;
  for (size_t run = 0; run < options->groups.size() && !failed; ++run) {
    sink.startRun(options->groups[run]);
    std::optional<std::string> error;
    try {
      if (options->literal) {
        calc::runLiteralSweep(state, sink);
      } else {
        calc::runFastSweep(state, sink);
      }
    } catch (const calc::Error& e) {
      error = calc::displayText(e.what());
      failed = true;
    }
    answers.add(
        failed, [&] { return jsonRun(sink, error); },
        [&] {
          std::string lines;
          for (const std::string& line : sink.listing()) lines.append(line).append("\n");
          return lines;
        });
    if (error) err << *error << '\n';
  }
  int status = answers.close();
  if (options->plotFile && !chartOutput->writePng(chart, *options->plotFile)) {
    err << "solariv-sweep: cannot write " << *options->plotFile << '\n';
    status = 1;
  }
  return status;
}

}  // namespace cli

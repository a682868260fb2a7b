#include "analysis/solved_cell.h"

namespace analysis {

SolvedCell::SolvedCell(const model::CellParameters& c)
    : cell(c), diode(c), figures(model::exactFigures(c)) {}

SolvedCell::SolvedCell(const model::CellParameters& c, const model::CellFigures& f)
    : cell(c), diode(c), figures(f) {}

}  // namespace analysis

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "datasheet.h"

namespace conditions {

/// One row of a datasheet library.
struct LibraryModule {
  std::string name;     ///< the Name column's text; empty without one
  Datasheet datasheet;  ///< the row's values, in A, V, A/K, V/K
  int line = 0;         ///< where the row starts in the file, from 1
};

/// Reads a library of datasheets as CSV: a header line, then one module a row. The columns
/// `Isc, Voc, Imp, Vmp, alpha_sc, beta_voc, Ns` are found by these names (ASCII case ignored,
/// blanks around them too) in any order; a `Name` column is carried through; other columns are
/// ignored. Fields are separated by commas and may be quoted ("Canadian Solar, Inc.", a quote
/// doubled inside), also across lines. LF or CR LF; a UTF-8 byte-order mark and empty lines are
/// passed over. Numbers as the program reads them (calc::parseNumber, a decimal point):
///   "Name,Isc,Voc,Imp,Vmp,alpha_sc,beta_voc,Ns\nA,9,38,8.5,31,0.0045,-0.12,60\n"
///   -> {{"A", {9, 38, 8.5, 31, 0.0045, -0.12, 60}, 2}}
/// Throws ConditionsError "NAME: …" for a missing header or column, a column named twice or
/// binary content, and "NAME: 行 N: …" for a row with too few fields, a value that is no number,
/// or a quote left open. A file without rows is an empty library.
std::vector<LibraryModule> parseDatasheetLibrary(std::string_view text, const std::string& name);

}  // namespace conditions

namespace conditions {

/// Solves every module of a library, side by side on `workers` threads (0: one for each core
/// the process may run on, machine::usableCores); the answers keep the library's order and do
/// not depend on the number of threads.
std::vector<DatasheetSolution> solveLibrary(const std::vector<LibraryModule>& modules,
                                            DatasheetLaw law, unsigned workers = 0);

}  // namespace conditions

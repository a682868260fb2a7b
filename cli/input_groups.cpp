#include "input_groups.h"

#include "calc/default_inputs.h"
#include "calc/number_text.h"
#include "model/quantity_table.h"

namespace cli {

bool readInputGroups(const std::vector<std::string>& texts, std::vector<InputGroup>& groups,
                     std::string& problem) {
  if (texts.size() % 7 != 0) {
    problem = "the input texts come in groups of seven (S Jph Rs Rsh Jo n T); got " +
              std::to_string(texts.size());
    return false;
  }
  groups.clear();
  for (std::size_t i = 0; i < texts.size(); i += 7) {
    InputGroup group;
    for (std::size_t k = 0; k < 7; ++k) group[k] = texts[i + k];
    groups.push_back(group);
  }
  if (groups.empty()) {
    InputGroup defaults;
    for (std::size_t k = 0; k < defaults.size(); ++k) defaults[k] = calc::defaultInputTexts[k];
    groups.push_back(defaults);
  }
  return true;
}

model::CellParameters parseCellTexts(const InputGroup& texts) {
  model::CellParameters cell;
  for (std::size_t k = 0; k < texts.size(); ++k)
    cell.*model::parameterTable[k].value = calc::parseNumber(texts[k]);
  return cell;
}

}  // namespace cli

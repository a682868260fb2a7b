#include "option_table.h"

#include <exception>

#include "calc/number_text.h"

namespace cli {

void OptionTable::flag(std::string name, std::function<void()> store) {
  entries_.push_back(
      {std::move(name), false, [store = std::move(store)](const std::string&, std::string&) {
         store();
         return true;
       }});
}

void OptionTable::number(std::string name, std::function<void(double)> store, bool positive) {
  auto take = [name, store = std::move(store), positive](const std::string& value,
                                                         std::string& problem) {
    double parsed = 0;
    try {
      parsed = calc::parseNumber(value);
    } catch (const std::exception& e) {
      problem = name + ": " + e.what();
      return false;
    }
    if (positive && !(parsed > 0)) {
      problem = name + " must be positive";
      return false;
    }
    store(parsed);
    return true;
  };
  entries_.push_back({std::move(name), true, std::move(take)});
}

void OptionTable::choice(std::string name, std::vector<std::string> words,
                         std::function<void(std::size_t)> store) {
  // "--procedure is model, 1 or 2"
  std::string refusal = name + " is ";
  for (std::size_t k = 0; k < words.size(); ++k) {
    refusal += (k == 0 ? "" : k + 1 == words.size() ? " or " : ", ") + words[k];
  }
  entries_.push_back({std::move(name), true,
                      [words = std::move(words), refusal = std::move(refusal),
                       store = std::move(store)](const std::string& value, std::string& problem) {
                        for (std::size_t k = 0; k < words.size(); ++k) {
                          if (value == words[k]) {
                            store(k);
                            return true;
                          }
                        }
                        problem = refusal;
                        return false;
                      }});
}

void OptionTable::text(std::string name, std::function<void(const std::string&)> store) {
  entries_.push_back(
      {std::move(name), true, [store = std::move(store)](const std::string& value, std::string&) {
         store(value);
         return true;
       }});
}

OwnOptions OptionTable::reader() const {
  return [this](const std::string& option, ArgumentCursor& values, std::string& problem) {
    for (const Entry& entry : entries_) {
      if (entry.name != option) continue;
      if (!entry.takesValue) return entry.take({}, problem);
      const std::optional<std::string> value = values.value();
      if (!value) {
        problem = option + " needs a value";
        return false;
      }
      return entry.take(*value, problem);
    }
    return false;
  };
}

}  // namespace cli

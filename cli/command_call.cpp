#include "command_call.h"

namespace cli {

std::optional<std::string> ArgumentCursor::value() {
  if (next_ == arguments_.size()) return std::nullopt;
  return arguments_[next_++];
}

bool readArguments(const std::vector<std::string>& arguments, CommonOptions& common,
                   const OwnOptions& own, std::string& problem) {
  ArgumentCursor cursor(arguments);
  bool optionsEnded = false;
  while (const std::optional<std::string> next = cursor.value()) {
    const std::string& argument = *next;
    if (optionsEnded || !argument.starts_with("--")) {
      common.operands.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help") {
      common.help = true;
    } else if (argument == "--json") {
      common.json = true;
    } else if (!own(argument, cursor, problem)) {
      if (problem.empty()) problem = "unknown option " + argument;
      return false;
    }
  }
  return true;
}

std::optional<int> earlyExit(std::string_view name, const CommonOptions* options,
                             const std::string& problem, const std::string& usage,
                             std::ostream& out, std::ostream& err) {
  if (!options) {
    err << name << ": " << problem << "\n" << usage;
    return 2;
  }
  if (options->help) {
    out << usage;
    return 0;
  }
  return std::nullopt;
}

AnswerList::AnswerList(std::ostream& out, bool json, std::string_view arrayName,
                       std::string separator)
    : out_(out), json_(json), separator_(std::move(separator)) {
  if (json_) out_ << "{\"" << arrayName << "\": [";
}

void AnswerList::add(bool failed, const std::function<std::string()>& element,
                     const std::function<std::string()>& text) {
  if (failed) status_ = 1;
  if (json_) {
    out_ << (count_ ? ", " : "") << element();
  } else if (const std::string written = text(); !written.empty()) {
    out_ << (count_ ? separator_ : "") << written;
  }
  ++count_;
}

int AnswerList::close() {
  if (json_) out_ << "]}\n";
  return status_;
}

}  // namespace cli

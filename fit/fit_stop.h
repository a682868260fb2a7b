#pragma once

#include <functional>

#include "fit_error.h"

namespace fit {

/// Asked between the fit's steps (before each iteration of each of its solves, so a few
/// microseconds to a few milliseconds apart): true stops the fit. Runs on the fit's thread.
///   [&stop] { return stop.stop_requested(); }  // a std::stop_token's stop
using StopCheck = std::function<bool()>;

/// @brief What a fit throws when its StopCheck asked it to stop: not a failure of the curve,
/// and no result. what() is "当てはめを中止しました".
class FitStopped : public FitError {
 public:
  FitStopped() : FitError("当てはめを中止しました") {}
};

/// @brief While it lives, the solves on this thread ask `check` between their steps, and throw
/// FitStopped once it says stop. Scopes nest; the outer check returns with the inner scope's
/// end. An empty check never stops.
class StopCheckScope {
 public:
  explicit StopCheckScope(const StopCheck& check);
  ~StopCheckScope();
  StopCheckScope(const StopCheckScope&) = delete;
  StopCheckScope& operator=(const StopCheckScope&) = delete;

 private:
  const StopCheck* outer_;
};

/// Throws FitStopped when the check of this thread's innermost scope says stop; nothing
/// without a scope. The solvers call it between their steps.
void stopIfAsked();

}  // namespace fit

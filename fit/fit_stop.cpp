#include "fit_stop.h"

namespace fit {
namespace {

/// The check of the innermost scope on this thread, or null. A thread's own, so that fits on
/// other threads (a batch, the window's runner) never see each other's stops.
thread_local const StopCheck* currentCheck = nullptr;

}  // namespace

StopCheckScope::StopCheckScope(const StopCheck& check) : outer_(currentCheck) {
  currentCheck = &check;
}

StopCheckScope::~StopCheckScope() { currentCheck = outer_; }

void stopIfAsked() {
  if (currentCheck && *currentCheck && (*currentCheck)()) throw FitStopped();
}

}  // namespace fit

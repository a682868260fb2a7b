#pragma once

#include <QtTest>
#include <memory>

#include "app/analysis_window/analysis_form.h"
#include "app/main_window/form1.h"

namespace testing_support {

/// @brief The main window and its analysis window, opened as a run of the program opens them:
/// the main window shown, then ツール → 解析. A window suite holds one and opens it for each
/// case:
///   testing_support::AnalysisWindows windows_;
///   void init() { QVERIFY(windows_.open()); }
///   void cleanup() { windows_.close(); }
class AnalysisWindows {
 public:
  /// Closes any windows open and opens both anew; false, with the case failed, when either is
  /// not shown.
  [[nodiscard]] bool open() {
    close();
    form_ = std::make_unique<app::TForm1>();
    app::Form1 = form_.get();
    form_->show();
    if (!QTest::qWaitForWindowExposed(form_.get())) return failed("the main window is not shown");
    form_->Analysis1->trigger();
    if (!form_->AnalysisForm1) return failed("ツール → 解析 opened no window");
    if (!QTest::qWaitForWindowExposed(form_->AnalysisForm1.get()))
      return failed("the analysis window is not shown");
    return true;
  }

  /// Closes both windows, as the program's end does.
  void close() {
    app::Form1 = nullptr;
    form_.reset();
  }

  app::TForm1& form() { return *form_; }
  app::TAnalysisForm& analysis() { return *form_->AnalysisForm1; }

 private:
  static bool failed(const char* why) {
    QTest::qFail(why, __FILE__, __LINE__);
    return false;
  }

  std::unique_ptr<app::TForm1> form_;
};

}  // namespace testing_support

#pragma once

#include <QPlainTextEdit>
#include <QTextCursor>

namespace app {

/// @brief The listing box: an editable, wrapping text box whose text is a list of lines.
///
/// Its text uses CR LF between lines, as the saved file does. A line added by the program ends
/// with a line break, so the text of N added lines is N lines each ended by CR LF; when the user
/// has removed the final break, the next added line is put on a line of its own without one.
class TMemo : public QPlainTextEdit {
 public:
  explicit TMemo(QWidget* parent);

  /// Adds `line` as the new last line.
  void addLine(const QString& line);
  /// The whole text, lines separated by CR LF.
  QString text() const;
  /// Replaces the whole text; "" empties the listing.
  void setText(const QString& text);
  /// The lines, without their breaks.
  QStringList lines() const;

  /// While one lives, additions are laid out and shown together when it ends: a run adds
  /// hundreds of lines, and laying out each on its own would cost more than the run.
  class Batch {
   public:
    explicit Batch(TMemo& memo);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    QTextCursor cursor_;
  };
};

}  // namespace app

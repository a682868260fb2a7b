#pragma once

#include <QPlainTextEdit>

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
};

}  // namespace app

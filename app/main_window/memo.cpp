#include "app/main_window/memo.h"

#include <QTextBlock>
#include <QTextCursor>

namespace app {

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  setUndoRedoEnabled(false);  // the program's own additions are not the user's edits to undo
}

void TMemo::addLine(const QString& line) {
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  // The last block is empty exactly when the text is empty or ends with a line break.
  const bool atLineStart = document()->lastBlock().length() <= 1;
  end.insertText(atLineStart ? line + u'\n' : u'\n' + line);
}

QString TMemo::text() const {
  QString plain = toPlainText();
  plain.replace(u'\n', QStringLiteral("\r\n"));
  return plain;
}

void TMemo::setText(const QString& text) {
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  setPlainText(plain);
}

QStringList TMemo::lines() const {
  QStringList all = toPlainText().split(u'\n');
  if (!all.isEmpty() && all.last().isEmpty()) all.removeLast();
  return all;
}

}  // namespace app

namespace app {

TMemo::Batch::Batch(TMemo& memo) : cursor_(memo.document()) { cursor_.beginEditBlock(); }

TMemo::Batch::~Batch() { cursor_.endEditBlock(); }

}  // namespace app

/*
 * Small Qt widgets that mirror shared model objects, plus twip conversion and naming helpers.
 * MessageListView and TextWindowView first load the model's current content and then follow its
 * signals. While they change themselves, a following_ flag is set so that their own change signals
 * are not passed back to the model. Changes flow the other way only from the user: a selected row
 * goes to MessageList::select, and typed text is spliced into the window's CR LF text and handed
 * to TextWindow::setText. Twip conversions use the primary screen's logical vertical resolution,
 * with 96 as the fallback.
 */
#include "GuiWidgets.h"

#include <QComboBox>

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "Sinks.h"

namespace {
// Falls back to 96 when there is no screen or it reports no positive resolution, so the
// conversions never divide by zero.
double LogicalDpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  return dpi > 0 ? dpi : 96.0;
}
}  // namespace

// At 96 DPI, 1440 twips (one inch) give 96 pixels and 720 twips give 48.
int TwipsToPixels(double twips) { return qRound(twips * LogicalDpi() / 1440.0); }
// The result is rounded to a whole number of twips despite the double type; at 96 DPI, 96 pixels
// give 1440.
double PixelsToTwips(int pixels) { return qRound(pixels * 1440.0 / LogicalDpi()); }

ClickFrame::ClickFrame(const QString& name, const QString& title, QWidget* parent) : QGroupBox(title, parent) {
  setObjectName(name);
}

void ClickFrame::mousePressEvent(QMouseEvent* event) {
  QGroupBox::mousePressEvent(event);
  // The base handler runs first, and only a left-button press emits clicked.
  if (event->button() == Qt::LeftButton) emit clicked();
}

MessageListView::MessageListView(const QString& name, MessageList& list, QWidget* parent)
    : QListWidget(parent), list_(list) {
  setObjectName(name);
  setUniformItemSizes(true);  // keeps adding lines cheap
  addItems(list.lines());
  if (list.selectedIndex() >= 0) setCurrentRow(list.selectedIndex());
  // following_ marks changes that come from the list, so the currentRowChanged handler below does
  // not send them back as a user selection.
  connect(&list, &MessageList::lineAdded, this, [this](const QString& line) {
    following_ = true;
    addItem(line);
    following_ = false;
  });
  connect(&list, &MessageList::cleared, this, [this] {
    following_ = true;
    clear();
    following_ = false;
  });
  connect(&list, &MessageList::selectionChanged, this, [this](int index) {
    following_ = true;
    setCurrentRow(index);
    // A negative index clears the current row and skips the scroll.
    if (index >= 0) scrollToItem(item(index));
    following_ = false;
  });
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    // Only a row the user picks reaches the list.
    if (!following_) list_.select(row);
  });
}

TextWindowView::TextWindowView(const QString& name, TextWindow& window, QWidget* parent)
    : QPlainTextEdit(parent), window_(window) {
  setObjectName(name);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  follow(window.text());
  connect(&window, &TextWindow::textChanged, this, [this](const QString& text) {
    follow(text);
    // Each change scrolls to the bottom so the newest lines stay in view.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
  });
  // contentsChange gives the editor position plus the counts of removed and added characters,
  // which passEditBack maps onto the stored CR LF text.
  connect(document(), &QTextDocument::contentsChange, this, &TextWindowView::passEditBack);
}

void TextWindowView::follow(const QString& text) {
  following_ = true;
  // The texts end their lines with CR LF; the editor works with LF.
  setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  following_ = false;
  // shown_ keeps the CR LF form so that edits can be spliced back without losing the original line
  // ends.
  shown_ = text;
  mapPositions();
}

void TextWindowView::mapPositions() {
  // One editor character per text character, a CR LF pair being one.
  positions_.clear();
  positions_.reserve(shown_.size() + 1);
  // For "a\r\nb", positions_ becomes 0, 1, 3, 4: the editor's single line break at position 1
  // stands for both CR and LF.
  for (qsizetype i = 0; i < shown_.size(); ++i) {
    positions_.append(i);
    if (shown_[i] == QLatin1Char('\r') && i + 1 < shown_.size() && shown_[i + 1] == QLatin1Char('\n')) ++i;
  }
  positions_.append(shown_.size());
}

void TextWindowView::passEditBack(int position, int removed, int added) {
  if (following_) return;
  // last is the editor length the map covers; positions_[last] is the text's end.
  const int last = int(positions_.size()) - 1;
  // characterCount includes a final paragraph separator, hence minus one; the edit is spliced only
  // when the editor's new length matches the mapped length plus the change.
  if (document()->characterCount() - 1 != last + added - removed) {
    // The editor holds other characters than the text (it may turn some
    // control characters into line breaks): pass its whole text back.
    shown_ = toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  } else {
    // Only the edited stretch changes; every other character stays as it was
    // (toPlainText would turn no-break spaces into spaces).
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    const QString typed = cursor.selectedText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    // Editor positions are clamped into the map and converted to text positions, so deleting a
    // line break removes both its CR and LF.
    const qsizetype from = positions_[qBound(0, position, last)];
    const qsizetype to = positions_[qBound(0, position + removed, last)];
    shown_ = shown_.left(from) + typed + shown_.mid(to);
  }
  mapPositions();
  window_.setText(shown_);
}

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

QLabel* BuddyLabel(const QString& name, const QString& caption, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setBuddy(buddy);
  // A name the buddy already has is kept; otherwise the caption without its mnemonic ampersand and
  // trailing colon is used, so "&Slot:" gives "Slot".
  if (buddy && buddy->accessibleName().isEmpty()) {
    QString words = caption;
    words.remove(QLatin1Char('&'));
    if (words.endsWith(QLatin1Char(':'))) words.chop(1);
    buddy->setAccessibleName(words.trimmed());
  }
  return label;
}

QString ArrayName(const QString& name, int index) { return name + QLatin1Char('_') + QString::number(index); }

void FillNumberList(QComboBox* list, int last) {
  list->clear();
  // last is included, so a last of 3 gives the four items 0 to 3; a negative last adds nothing.
  for (int i = 0; i <= last; ++i) list->addItem(QString::number(i));
  list->setCurrentIndex(0);
}

/*
 * Sends every message box through a replaceable Prompter, starting with a DefaultPrompter that
 * declines. MsgBox packs the text, icon, buttons and application title into a MessageRequest and
 * passes it to the current prompter. ButtonsOf lists each button set's answers left to right, and
 * both the default answer and preselected() pick from that list.
 */
#include "Prompts.h"

#include "AppTitle.h"

namespace {
DefaultPrompter g_default;
Prompter* g_prompter = &g_default;
}  // namespace

QList<MsgAnswer> ButtonsOf(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok: return {MsgAnswer::Ok};
    case MsgButtons::OkCancel: return {MsgAnswer::Ok, MsgAnswer::Cancel};
    case MsgButtons::AbortRetryIgnore: return {MsgAnswer::Abort, MsgAnswer::Retry, MsgAnswer::Ignore};
    case MsgButtons::YesNoCancel: return {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel};
    case MsgButtons::YesNo: return {MsgAnswer::Yes, MsgAnswer::No};
    case MsgButtons::RetryCancel: return {MsgAnswer::Retry, MsgAnswer::Cancel};
  }
  // Reached only for a value outside the enum; falls back to a single OK.
  return {MsgAnswer::Ok};
}

QString AnswerText(MsgAnswer answer) {
  switch (answer) {
    case MsgAnswer::Ok: return QStringLiteral("OK");
    case MsgAnswer::Cancel: return QStringLiteral("Cancel");
    case MsgAnswer::Abort: return QStringLiteral("Abort");
    case MsgAnswer::Retry: return QStringLiteral("Retry");
    case MsgAnswer::Ignore: return QStringLiteral("Ignore");
    case MsgAnswer::Yes: return QStringLiteral("Yes");
    case MsgAnswer::No: return QStringLiteral("No");
  }
  return {};
}

MsgAnswer DefaultPrompter::message(const MessageRequest& request) {
  const QList<MsgAnswer> buttons = ButtonsOf(request.buttons);
  // Cancel is preferred, then No, then Abort, so YesNoCancel answers Cancel and AbortRetryIgnore
  // answers Abort.
  for (MsgAnswer decline : {MsgAnswer::Cancel, MsgAnswer::No, MsgAnswer::Abort})
    if (buttons.contains(decline)) return decline;
  return buttons.first();
}

MsgAnswer MessageRequest::preselected() const {
  const QList<MsgAnswer> list = ButtonsOf(buttons);
  // An out-of-range defaultButton falls back to the first button; for example, 5 with OkCancel
  // gives Ok.
  return list.value(defaultButton, list.first());
}

Prompter& Prompts() { return *g_prompter; }

// A null pointer restores the built-in decliner, so Prompts() never returns a dangling reference
// to nothing.
void SetPrompter(Prompter* prompter) { g_prompter = prompter ? prompter : &g_default; }

MsgAnswer MsgBox(const QString& text, MsgIcon icon, MsgButtons buttons, int defaultButton) {
  MessageRequest request;
  request.text = text;
  request.icon = icon;
  request.buttons = buttons;
  request.defaultButton = defaultButton;
  request.title = AppTitle();
  return Prompts().message(request);
}

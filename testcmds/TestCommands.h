#pragma once
// What the Test Cmds console's "Execute" does for each catalogue command, on
// the parameters the page read from its panels when the button was pressed.
// Results go to the response window (TestResponseShow), questions and
// completion boxes through Prompts().

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The catalogue of test commands; the position is the command number.
QStringList TestCommandCatalogue();
// The 44 menu text identifiers of the display list.
QStringList MenuTextIdentifiers();

// The command numbers the page treats specially.
enum TestCommand : int {
  TestCmdGetAllCellData = 15,
  TestCmdGetProgramChecksum = 20,
  TestCmdIssueErrorCode = 30,
  TestCmdSendTextToDisplay = 35,
};
inline constexpr int TestCommandCount = 38;
inline constexpr int CellChannelCount = 22;

// The parameters of one execution, copied from the panels when it starts.
struct TestCmdParams {
  qint16 prod = 0;
  qint16 lang = 0;
  int eds = 2;         // 0 "Enable", 1 "Disable", else "Status"
  int ckSum = -1;      // 0 "BootBlock", 1 "Main", else neither
  QList<int> channels; // the selected cell data channels, ascending
  QString errCode;     // the error code text as typed
  bool errHalt = false;
  int menuText = -1;   // the selected menu text position
};

struct TestCmdHooks {
  // The channel loop asks these between channels and after each sweep.
  std::function<bool()> halted;
  std::function<bool()> loopChecked;
  // The folder the prototype report is written to; the working folder when empty.
  QString reportFolder;
};

// Runs command `number` as "Execute" does.
void ExecuteTestCommand(int number, const TestCmdParams& params, const TestCmdHooks& hooks);

// Shows menu text number position + 2 on the meter's display; returns
// "MenuText Displayed" or "Error Index Out-of-Range".
QString DisplayMenuText(int position);

// The loop keeps at most this many lines in the response window, dropping
// the oldest ones.
inline constexpr int CellDataLineCap = 2000;

// The file name of the prototype report for a serial number: "Proto_" and its
// last five characters (padded with "0"), anything but letters, digits and
// "-" replaced by "_".
QString ProtoReportName(const QString& serial);

// The error code text as a byte for "Issue Error Code": empty gives 0, else a
// number 0..127 (plus 128 for a halt code). False for any other text.
bool ErrorCodeByte(const QString& text, bool halt, quint8& code);

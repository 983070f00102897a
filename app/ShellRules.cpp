/*
 * Holds decisions of the main window that do not draw. It covers which File menu items each page
 * permits, which text a page hands out for saving, and whether the meter's software version is new
 * enough. It also builds the message texts for a refused or undetected meter. The Customer page's
 * text comes through a callback that the window registers with SetCustomerTextSource and clears
 * before it goes.
 */
#include "ShellRules.h"

#include "ErrHdlr.h"
#include "FileIni.h"
#include "NumberFormat.h"
#include "Prompts.h"
#include "Sinks.h"

namespace {
// Empty until registered; while empty the Customer page offers empty text.
std::function<QString()> g_customerText;
const QString kCrLf = QStringLiteral("\r\n");

// A version text as a number; one too large to read counts as unreadable.
double VersionNumber(const QString& text) {
  try {
    return LeadingNumber(text);
  } catch (const AppError&) {
    // Any AppError from LeadingNumber counts as version 0.
    return 0;
  }
}
}  // namespace

FileMenuRule PageFileMenu(int page, bool customerPanelShown) {
  switch (page) {
    // On the Customer page, saving is allowed only while its file panel shows; opening is always
    // allowed.
    case PageCustomer: return {true, customerPanelShown};
    case PageFileTransfer: return {true, true};
    case PageCharacterize: return {true, true};
    case PageTestCmds: return {false, true};
    default: return {false, false};
  }
}

void SetCustomerTextSource(std::function<QString()> source) { g_customerText = std::move(source); }

QString DataFileSource(int activeTab) {
  switch (activeTab) {
    // Checked first, so a cleared source gives empty text rather than a call on nothing.
    case PageCustomer: return g_customerText ? g_customerText() : QString();
    case PageFileTransfer: return FileViewWindow().text();
    case PageCharacterize: {
      // The data window, one line per line.
      QString text;
      for (const QString& line : DataList().lines()) text += line + QStringLiteral("\r\n");
      return text;
    }
    case PageTestCmds: return TestResponseWindow().text();
    default:
      MsgBox(QStringLiteral("Unknown Tab Selected"), MsgIcon::Exclamation, MsgButtons::Ok);
      return {};
  }
}

bool MeterVersionAccepted(const QString& version) {
  // Written as "not less than", so a version equal to the minimum is accepted. A version that
  // reads as 0 is refused whenever the minimum reads above 0.
  return !(VersionNumber(MinimumMeterVersion()) > VersionNumber(version));
}

QString MeterVersionRefusedText(const QString& version) {
  return QStringLiteral("voze Tessik software is Version ") + version + QStringLiteral(".") + kCrLf +
         MinimumMeterVersion() + QStringLiteral(" or newer is required for this Application.");
}

QString MeterNotDetectedText() {
  return QStringLiteral("     Did not Detect mini Tessik.") + kCrLf + kCrLf +
         QStringLiteral("Please Attach mini Tessik to USB Cable,") + kCrLf +
         QStringLiteral(" and Ensure mini Tessik is Powered On.") + kCrLf;
}

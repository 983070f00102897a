#pragma once
// The main window's decisions that do not draw: which File menu entries a
// page allows, which text a page offers for saving, the meter software check
// and the texts of the connection questions.

#include <QString>
#include <functional>

enum PageIndex : int { PageCustomer = 0, PageFileTransfer = 1, PageCharacterize = 2, PageTestCmds = 3 };
inline constexpr int PageCount = 4;

// The File menu entries a page allows ("Save" and "Save As..." go together).
struct FileMenuRule {
  bool open = false;
  bool save = false;
};
// customerPanelShown: the Customer page shows its product or language panel.
FileMenuRule PageFileMenu(int page, bool customerPanelShown);

// The text a page offers for saving. Unknown pages give empty text after a
// message. The Customer page's text comes from the source the page
// registers; the Characterize page offers its data window.
QString DataFileSource(int activeTab);
void SetCustomerTextSource(std::function<QString()> source);

// Meter software older than this is refused.
inline QString MinimumMeterVersion() { return QStringLiteral("00.82"); }
// True when the meter's software version text is MinimumMeterVersion or newer;
// a text without a leading number counts as 0.
bool MeterVersionAccepted(const QString& version);
QString MeterVersionRefusedText(const QString& version);
QString MeterNotDetectedText();

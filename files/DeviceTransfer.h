#pragma once
// The two whole-meter actions of the File Transfer page, shared with
// tessik-cli: copying every product, language and user file of the meter into
// a folder, and sending a folder of meter files to the meter.
//
// Both work only on their own data: the copy saves exactly the text each
// command returned (without the report's padding), the send sends exactly the
// text it read from each file. Window state is never read during a run; the
// front end is told about each file through TransferHooks and asks the user
// (overwrite, "Proceed?") through Prompts().

#include <QString>
#include <QStringList>
#include <functional>

// What happened to one file of a run.
enum class FileOutcome {
  Saved,         // copy: written
  Incomplete,    // copy: written, but the meter's answer has no "<EOF>" line
  NotSaved,      // copy: declined or refused; an existing file is left as it was
  Sent,          // send: sent and, where the meter can be asked, read back unchanged
  NoData,        // send: the text is an empty slot's "No Data" answer, skipped
  KeyFile,       // send: a key file, skipped
  Normalization, // send: a normalization file, skipped
  NotRead,       // send: the file could not be read, skipped
  Refused,       // send: the text is not a valid meter file for its name or slot
  NotSent,       // send: the meter did not take it
  NotStored,     // send: the meter took it but holds another text
};

// True for the outcomes that make a run incomplete.
bool IsFailure(FileOutcome outcome);
// The line a run reports for a file: "Product_L0_P3.txt Saved",
// "Key.txt Skipped, Key File Transfer to Device is not Allowed.", ...
QString OutcomeLine(const QString& fileName, FileOutcome outcome, const QString& detail = QString());

// The messages that refuse a key or normalization file.
QString KeyFileRefusedText();
QString NormalizationFileRefusedText();

struct TransferHooks {
  // A text as read from the meter (copy) or from a file (send), for display only.
  std::function<void(const QString& text)> show;
  // Every file's outcome, in order; detail says why a file was refused.
  std::function<void(const QString& fileName, FileOutcome outcome, const QString& detail)> fileDone;
  // Files done out of files to do, after each file and once at the start.
  std::function<void(int done, int total)> progress;
  // Asked between files; true stops the run before the next file.
  std::function<bool()> cancelRequested;
};

struct TransferResult {
  int files = 0;      // files that were to be saved or sent
  int succeeded = 0;  // saved or sent
  int failed = 0;
  QStringList failures;  // the outcome lines of the failed files
  QString stoppedAt;     // the file at which the run stopped, empty when it ran to its end
  QString stopReason;
  bool cancelled = false;
  bool complete() const { return failed == 0 && stoppedAt.isEmpty() && !cancelled; }
};

// The file names of the copies.
QString ProductCopyName(int lang, int prod);
QString LanguageCopyName(int lang);
QString UserCopyName();

// The meter's slots a copy reads: 12 languages of 20 products and their
// language file each, then the user file.
inline constexpr int CopySlotCount = 12 * 21 + 1;

// Makes sure folder can take the copies: creates it when missing. Returns an
// error text for a path that is a file or a folder that cannot be created.
QString PrepareCopyFolder(const QString& folder);

// Copies the meter into folder. An empty slot ("No Data") is not saved;
// "User.txt" always is. A failed read (no answer, the meter gone, an empty
// text) stops the copy there: later reads would fail as well, and no file is
// written for it. A file that cannot be written stops it too.
TransferResult CopyDeviceToFolder(const QString& folder, const TransferHooks& hooks);

// The files Send Folder sends: regular, non-empty ".txt" files (any letter
// case), sorted by name with numbers compared as numbers.
QStringList SendFolderFiles(const QString& folder);

// Sends the files of folder to the meter, checking each first. After a
// failed send it asks "Error Occured During Transfer, Proceed?"; once the
// meter is gone it stops instead. Nothing in the folder is changed.
TransferResult SendFolderToDevice(const QString& folder, const TransferHooks& hooks);

// The closing message of a run that did not succeed completely: where it
// stopped, or "n of m files saved, k failed", with the failed files' lines.
QString CopyFailureText(const TransferResult& result);
QString SendFailureText(const TransferResult& result);

// True when text has a line that is "<EOF>" (blanks around it allowed).
bool HasEndOfFileLine(const QString& text);

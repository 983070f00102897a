/*
 * Copies every meter slot into a folder and sends a folder's text files back to the meter,
 * reporting each file as it goes. A copy walks the fixed slot plan from CopySlots, reads each
 * slot, skips empty ones and saves the rest. A send lists the folder with SendFolderFiles, checks
 * each product or language text against its slot and its file name, sends it, then reads the slot
 * back to confirm it was stored. Both runs fill a TransferResult through Report and call
 * TransferHooks between files; FailureText turns the result into the closing message.
 */
#include "DeviceTransfer.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include "DeviceFiles.h"
#include "FileComIO.h"
#include "Prompts.h"
#include "Sinks.h"
#include "USBcmds.h"
#include "ZelHID.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// Slot counts, one more than the highest index: 12 languages and 20 products.
constexpr int kLanguages = MaxLanguageIdx + 1;
constexpr int kProducts = MaxProductIdx + 1;
// The closing message lists at most this many failed files.
constexpr int kListedFailures = 12;

// Which meter command reads a slot and how its text is parsed.
enum class SlotKind { Product, Language, User };

// One entry of the copy plan: the slot's indices and the file name it is saved under.
struct Slot {
  SlotKind kind;
  int lang = 0;
  int prod = 0;
  QString name;
};

// Per language, its 20 product slots come first, then its language slot; the user file comes last.
// That is 12 × 21 + 1 = 253 entries, which matches CopySlotCount.
QList<Slot> CopySlots() {
  QList<Slot> plan;
  for (int lang = 0; lang < kLanguages; ++lang) {
    for (int prod = 0; prod < kProducts; ++prod) plan.append({SlotKind::Product, lang, prod, ProductCopyName(lang, prod)});
    plan.append({SlotKind::Language, lang, 0, LanguageCopyName(lang)});
  }
  plan.append({SlotKind::User, 0, 0, UserCopyName()});
  return plan;
}

// Reads through the command that fits the slot's kind; product slots pass the product index before
// the language index.
QString ReadSlot(const Slot& slot) {
  switch (slot.kind) {
    case SlotKind::Product: return GetProductFile(qint16(slot.prod), qint16(slot.lang));
    case SlotKind::Language: return GetLanguageFile(qint16(slot.lang));
    case SlotKind::User: return GetUserFile();
  }
  return {};
}

// An empty slot as the parsers see it (the user file is saved always).
bool SlotHoldsNoData(const Slot& slot, const QString& text) {
  // A text counts as empty only when it parses cleanly and the parser marks it No Data. A text
  // that does not parse is saved and not skipped.
  switch (slot.kind) {
    case SlotKind::Product: {
      ProductFileData product;
      return ParseProductFile(text, product).ok() && product.NoData;
    }
    case SlotKind::Language: {
      LanguageFileData language;
      return ParseLanguageFile(text, language).ok() && language.NoData;
    }
    case SlotKind::User: return false;
  }
  return false;
}

// Saved and Sent count as successes and every IsFailure outcome counts as a failure. NoData,
// KeyFile and Normalization count as neither, so for a finished run files equals succeeded plus
// failed.
void Report(const TransferHooks& hooks, TransferResult& result, const QString& name, FileOutcome outcome,
            const QString& detail = QString()) {
  if (IsFailure(outcome)) {
    ++result.failed;
    result.failures.append(OutcomeLine(name, outcome, detail));
  } else if (outcome == FileOutcome::Saved || outcome == FileOutcome::Sent) {
    ++result.succeeded;
  }
  if (hooks.fileDone) hooks.fileDone(name, outcome, detail);
}

void Progress(const TransferHooks& hooks, int done, int total) {
  if (hooks.progress) hooks.progress(done, total);
}

// A missing cancelRequested hook means the run is never cancelled.
bool Cancelled(const TransferHooks& hooks) { return hooks.cancelRequested && hooks.cancelRequested(); }

// The text the meter keeps of a file it was sent: everything up to and
// including the "<EOF>" line; the meter never reads past it.
QString StoredForm(const QString& text) {
  // The loop stops once it has passed the "<EOF>" line. The result is cut just after that line,
  // and the cut is capped at the text's length. A text without "<EOF>" comes back whole.
  int position = 1;
  while (MoreLines(text, position)) {
    const int start = position;
    if (TrimBlanks(NextLine(text, position)) == QLatin1String("<EOF>")) return text.left(qMin<qsizetype>(position - 1, text.size()));
    // Ends the loop if NextLine did not move the position, so a stuck read cannot loop forever.
    if (position <= start) break;
  }
  return text;
}

// A file of a send, checked before it is sent: its slot ("P 0 3", "L 2", "U"),
// or a problem that refuses it.
struct CheckedFile {
  // slot is the key that sentSlots uses to catch two files for one slot, for example
  // "Product_L0_P3", "MenuText_L2" or "User". It stays empty when problem is set.
  QString slot;
  QString problem;
};

// The indices a copy's file name carries, when it has the copy pattern.
bool NameIndices(const QString& name, const QRegularExpression& pattern, int& first, int& second) {
  // For a one-group pattern, second is set to 0. When the name does not match, first and second
  // keep their values.
  const QRegularExpressionMatch match = pattern.match(name);
  if (!match.hasMatch()) return false;
  first = match.captured(1).toInt();
  second = match.lastCapturedIndex() >= 2 ? match.captured(2).toInt() : 0;
  return true;
}

// The checks run in this order: parse error, No Data, missing "<EOF>", index range, and a name
// that disagrees with the text. The first one that fails is the reason given. Only names that
// follow the copy pattern are checked against the indices. "Product_L1_P4.txt" holding LangIdx 1,
// PrdIdx 5 is refused, while "mine.txt" holding the same text is accepted.
CheckedFile CheckProductText(const QString& name, const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^Product_L(\\d+)_P(\\d+)\\.txt$"),
                                          QRegularExpression::CaseInsensitiveOption);
  ProductFileData product;
  const ParseResult parsed = ParseProductFile(text, product);
  if (!parsed.ok()) return {{}, parsed.error};
  if (product.NoData) return {{}, QStringLiteral("it holds No Data")};
  if (!parsed.ended) return {{}, QStringLiteral("no <EOF> line")};
  if (product.LangIdx < 0 || product.LangIdx >= kLanguages) return {{}, QStringLiteral("LngIdx out of range")};
  if (product.ProdIdx < 0 || product.ProdIdx >= kProducts) return {{}, QStringLiteral("PrdIdx out of range")};
  int lang = 0, prod = 0;
  if (NameIndices(name, pattern, lang, prod) && (lang != product.LangIdx || prod != product.ProdIdx))
    return {{}, QStringLiteral("its text is for LangIdx %1, PrdIdx %2").arg(product.LangIdx).arg(product.ProdIdx)};
  return {QStringLiteral("Product_L%1_P%2").arg(product.LangIdx).arg(product.ProdIdx), {}};
}

CheckedFile CheckLanguageText(const QString& name, const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^MenuText_L(\\d+)\\.txt$"),
                                          QRegularExpression::CaseInsensitiveOption);
  LanguageFileData language;
  const ParseResult parsed = ParseLanguageFile(text, language);
  if (!parsed.ok()) return {{}, parsed.error};
  if (language.NoData) return {{}, QStringLiteral("it holds No Data")};
  if (!parsed.ended) return {{}, QStringLiteral("no <EOF> line")};
  if (language.LangIdx < 0 || language.LangIdx >= kLanguages) return {{}, QStringLiteral("LngIdx out of range")};
  int lang = 0, unused = 0;
  if (NameIndices(name, pattern, lang, unused) && lang != language.LangIdx)
    return {{}, QStringLiteral("its text is for LangIdx %1").arg(language.LangIdx)};
  return {QStringLiteral("MenuText_L%1").arg(language.LangIdx), {}};
}

// The slot a product, language or user text fills, read back after sending.
QString ReadBack(const QString& text) {
  // Called only after the text passed its check and was sent, so it is not empty and a 'P' or 'L'
  // text parses. The result of the parse is not checked again here. The slot to read comes from
  // the indices inside the text, not from the file name.
  switch (text.front().unicode()) {
    case 'P': {
      ProductFileData product;
      ParseProductFile(text, product);
      return GetProductFile(product.ProdIdx, product.LangIdx);
    }
    case 'L': {
      LanguageFileData language;
      ParseLanguageFile(text, language);
      return GetLanguageFile(language.LangIdx);
    }
    case 'U': return GetUserFile();
    default: return {};
  }
}

// Keeps at least one digit, so "000" becomes "0" and "007" becomes "7".
QStringView TrimmedZeros(QStringView digits) {
  while (digits.size() > 1 && digits.front() == QLatin1Char('0')) digits = digits.mid(1);
  return digits;
}

// Compares file names ignoring letter case, runs of digits as numbers
// (Product_L0_P2 before Product_L0_P10).
int CompareNames(const QString& a, const QString& b) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      const qsizetype startA = i, startB = j;
      while (i < a.size() && a[i].isDigit()) ++i;
      while (j < b.size() && b[j].isDigit()) ++j;
      // Compare the runs as numbers of any length: without leading zeros,
      // the longer one is the larger.
      const QStringView runA = TrimmedZeros(QStringView(a).mid(startA, i - startA));
      const QStringView runB = TrimmedZeros(QStringView(b).mid(startB, j - startB));
      // Once leading zeros are gone, a longer run is the larger number: "10" (2 digits) sorts
      // after "2" (1 digit). Runs of equal length compare digit by digit. "007" and "7" compare
      // equal here and the scan goes on.
      if (runA.size() != runB.size()) return runA.size() < runB.size() ? -1 : 1;
      if (const int order = runA.compare(runB); order != 0) return order;
      continue;
    }
    // Outside digit runs, characters compare case-folded, so "product" and "PRODUCT" are equal.
    const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  // When one name is a prefix of the other, the one with less text left over comes first: "User"
  // before "User2".
  return (a.size() - i) < (b.size() - j) ? -1 : (a.size() - i) > (b.size() - j) ? 1 : 0;
}

QString FailureList(const TransferResult& result) {
  QString text;
  // Lists at most kListedFailures lines. With 15 failures, 12 lines are shown, followed by "and 3
  // more".
  const QStringList shown = result.failures.mid(0, kListedFailures);
  for (const QString& line : shown) text += kCrLf + line;
  if (result.failures.size() > shown.size())
    text += kCrLf + QStringLiteral("and %1 more").arg(result.failures.size() - shown.size());
  return text;
}

QString FailureText(const TransferResult& result, const QString& action, const QString& done) {
  QString text;
  // A stop at a file takes priority over a cancel. A run that reached its end reports "s of n
  // files saved, k failed". Every form ends with the list of failed files.
  if (!result.stoppedAt.isEmpty()) {
    text = action + QStringLiteral(" stopped at ") + result.stoppedAt + QStringLiteral(" (") + result.stopReason +
           QStringLiteral("): ") + QString::number(result.succeeded) + QStringLiteral(" files ") + done;
    if (result.failed > 0) text += QStringLiteral(", ") + QString::number(result.failed) + QStringLiteral(" failed");
  } else if (result.cancelled) {
    text = action + QStringLiteral(" cancelled: ") + QString::number(result.succeeded) + QStringLiteral(" files ") + done;
    if (result.failed > 0) text += QStringLiteral(", ") + QString::number(result.failed) + QStringLiteral(" failed");
  } else {
    text = QStringLiteral("%1 of %2 files %3, %4 failed").arg(result.succeeded).arg(result.files).arg(done).arg(result.failed);
  }
  return text + FailureList(result);
}
}  // namespace

// Saved, Sent, NoData, KeyFile and Normalization return false. All other outcomes make a run
// incomplete.
bool IsFailure(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::Incomplete:
    case FileOutcome::NotSaved:
    case FileOutcome::NotRead:
    case FileOutcome::Refused:
    case FileOutcome::NotSent:
    case FileOutcome::NotStored: return true;
    default: return false;
  }
}

// For example, ("Product_L0_P3.txt", Refused, "no <EOF> line") gives "Product_L0_P3.txt Refused,
// no <EOF> line".
QString OutcomeLine(const QString& fileName, FileOutcome outcome, const QString& detail) {
  QString text;
  switch (outcome) {
    case FileOutcome::Saved: text = QStringLiteral("Saved"); break;
    case FileOutcome::Incomplete: text = QStringLiteral("Saved, Incomplete (no <EOF> line)"); break;
    case FileOutcome::NotSaved: text = QStringLiteral("Not Saved"); break;
    case FileOutcome::Sent: text = QStringLiteral("Sent"); break;
    case FileOutcome::NoData: text = QStringLiteral("Skipped, No Data"); break;
    case FileOutcome::KeyFile: text = QStringLiteral("Skipped, ") + KeyFileRefusedText(); break;
    case FileOutcome::Normalization: text = QStringLiteral("Skipped, ") + NormalizationFileRefusedText(); break;
    case FileOutcome::NotRead: text = QStringLiteral("Not Read, Skipped"); break;
    case FileOutcome::Refused: text = QStringLiteral("Refused"); break;
    case FileOutcome::NotSent: text = QStringLiteral("Not Sent"); break;
    case FileOutcome::NotStored: text = QStringLiteral("Sent but not stored"); break;
  }
  if (!detail.isEmpty()) text += QStringLiteral(", ") + detail;
  return fileName + QLatin1Char(' ') + text;
}

QString KeyFileRefusedText() { return QStringLiteral("Key File Transfer to Device is not Allowed."); }
QString NormalizationFileRefusedText() { return QStringLiteral("Normalization File Transfer to Device is not Allowed."); }

// ProductCopyName(2, 10) gives "Product_L2_P10.txt", the form that CheckProductText's name pattern
// reads back.
QString ProductCopyName(int lang, int prod) {
  return QStringLiteral("Product") + QStringLiteral("_L") + QString::number(lang) + QStringLiteral("_P") +
         QString::number(prod) + QStringLiteral(".txt");
}
QString LanguageCopyName(int lang) {
  return QStringLiteral("MenuText") + QStringLiteral("_L") + QString::number(lang) + QStringLiteral(".txt");
}
QString UserCopyName() { return QStringLiteral("User.txt"); }

bool HasEndOfFileLine(const QString& text) {
  int position = 1;
  while (MoreLines(text, position)) {
    if (TrimBlanks(NextLine(text, position)) == QLatin1String("<EOF>")) return true;
  }
  return false;
}

// Returns an empty text when the folder can be used. mkpath also creates missing parent folders.
QString PrepareCopyFolder(const QString& folder) {
  const QFileInfo info(folder);
  if (folder.isEmpty()) return QStringLiteral("No folder given");
  if (info.exists() && !info.isDir()) return folder + QStringLiteral(" is not a folder");
  if (!info.exists() && !QDir().mkpath(folder)) return folder + QStringLiteral(" cannot be created");
  return {};
}

TransferResult CopyDeviceToFolder(const QString& folder, const TransferHooks& hooks) {
  TransferResult result;
  const QList<Slot> plan = CopySlots();
  const QDir target(folder);
  int done = 0;
  // Reports 0 of 253 before the first read, so the front end knows the total from the start.
  Progress(hooks, done, int(plan.size()));
  for (const Slot& slot : plan) {
    if (Cancelled(hooks)) {
      result.cancelled = true;
      break;
    }
    const QString text = TextBeforeNul(ReadSlot(slot));
    // A read counts only with the meter still there and a text in the answer;
    // nothing is saved for a failed one, and the reads after it would fail too.
    if (!DeviceConnected || text.isEmpty()) {
      result.stoppedAt = slot.name;
      result.stopReason = DeviceConnected ? QStringLiteral("the device sent no text")
                                          : QStringLiteral("the device is not connected");
      break;
    }
    if (hooks.show) hooks.show(text);
    Prompts().processEvents();
    // Empty slots are not counted in files and are not saved. They still advance the progress.
    if (!SlotHoldsNoData(slot, text)) {
      ++result.files;
      const SaveOutcome saved = SaveTextFileOutcome(target.filePath(slot.name), text, false);
      if (saved == SaveOutcome::Written) {
        // The user file is never skipped, so a No Data answer can reach this point. It counts as
        // complete even though it has no "<EOF>" line.
        const bool complete = HasEndOfFileLine(text) || IsNoDataAnswer(text);
        Report(hooks, result, slot.name, complete ? FileOutcome::Saved : FileOutcome::Incomplete);
      } else {
        Report(hooks, result, slot.name, FileOutcome::NotSaved);
        // Only SaveOutcome::Failed stops the run. Any other result that is not Written is reported
        // as NotSaved, and the copy goes on.
        if (saved == SaveOutcome::Failed) {
          // A folder that cannot take one file (gone, full, read-only) takes no other.
          result.stoppedAt = slot.name;
          result.stopReason = QStringLiteral("the file could not be written");
          // The file that stopped the run still counts as done, so the progress matches the files
          // handled.
          Progress(hooks, ++done, int(plan.size()));
          break;
        }
      }
    }
    Progress(hooks, ++done, int(plan.size()));
  }
  return result;
}

QStringList SendFolderFiles(const QString& folder) {
  QStringList names;
  const QDir dir(folder);
  // Hidden files are included. Empty files and names that do not end in ".txt" (in any letter
  // case) are left out.
  for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
    if (info.isFile() && info.size() > 0 && info.fileName().endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
      names.append(info.fileName());
  }
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int order = CompareNames(a, b);
    // Names that CompareNames finds equal, such as "P7.txt" and "P007.txt", are put in order by
    // plain string order so the sort is deterministic.
    return order != 0 ? order < 0 : a < b;
  });
  return names;
}

TransferResult SendFolderToDevice(const QString& folder, const TransferHooks& hooks) {
  TransferResult result;
  const QStringList names = SendFolderFiles(folder);
  const QDir source(folder);
  // Only a file whose outcome is Sent claims its slot. A later file for a slot whose earlier send
  // failed can still fill it.
  QHash<QString, QString> sentSlots;  // slot -> the file that filled it
  int done = 0;
  for (const QString& name : names) {
    // Progress counts files started, so done runs one ahead of the file being handled.
    Progress(hooks, done++, int(names.size()));
    if (Cancelled(hooks)) {
      result.cancelled = true;
      break;
    }
    MessageToDebug(name);
    QString text;
    const bool read = OpenFile(source.filePath(name), text);
    // A file that cannot be read, or is empty, counts as a failure. The run goes on without asking
    // the user.
    if (!read || text.isEmpty()) {
      ++result.files;
      Report(hooks, result, name, FileOutcome::NotRead);
      continue;
    }
    if (hooks.show) hooks.show(text);
    Prompts().processEvents();
    // No Data answers, key files and normalization files are not counted in files. Only their
    // outcome is reported.
    if (IsNoDataAnswer(text)) {
      Report(hooks, result, name, FileOutcome::NoData);
      continue;
    }
    // The first character decides the kind: 'P' product, 'L' language, 'U' user. Any other text is
    // sent unchecked, with no slot and no read-back.
    const QChar type = text.front();
    if (type == QLatin1Char('K') || type == QLatin1Char('N')) {
      Report(hooks, result, name, type == QLatin1Char('K') ? FileOutcome::KeyFile : FileOutcome::Normalization);
      continue;
    }
    ++result.files;
    CheckedFile checked;
    if (type == QLatin1Char('P')) checked = CheckProductText(name, text);
    else if (type == QLatin1Char('L')) checked = CheckLanguageText(name, text);
    else if (type == QLatin1Char('U')) checked.slot = QStringLiteral("User");
    // The second file for the same slot is refused, and the message names the file that already
    // filled it.
    if (checked.problem.isEmpty() && !checked.slot.isEmpty() && sentSlots.contains(checked.slot))
      checked.problem = QStringLiteral("its slot was already sent from ") + sentSlots.value(checked.slot);
    if (!checked.problem.isEmpty()) {
      Report(hooks, result, name, FileOutcome::Refused, checked.problem);
      continue;
    }

    FileOutcome outcome = FileOutcome::NotSent;
    // A send only counts while the meter is still connected afterwards. A text without a slot is
    // taken as Sent without being read back.
    if (SendFileToDevice(text, FileTypeAny) && DeviceConnected) {
      outcome = FileOutcome::Sent;
      // The meter drops a file it cannot store without a word: ask it.
      if (!checked.slot.isEmpty()) {
        const QString stored = TextBeforeNul(ReadBack(text));
        if (!DeviceConnected) outcome = FileOutcome::NotSent;
        else if (stored != StoredForm(text)) outcome = FileOutcome::NotStored;
      }
    }
    Report(hooks, result, name, outcome);
    if (outcome == FileOutcome::Sent) {
      if (!checked.slot.isEmpty()) sentSlots.insert(checked.slot, name);
      continue;
    }
    // Once the meter is gone every later send would fail, so the run stops without asking.
    if (!DeviceConnected) {
      result.stoppedAt = name;
      result.stopReason = QStringLiteral("the device is not connected");
      break;
    }
    if (MsgBox(QStringLiteral("Error Occured During Transfer, Proceed?"), MsgIcon::Exclamation, MsgButtons::YesNo) !=
        MsgAnswer::Yes) {
      result.stoppedAt = name;
      result.stopReason = QStringLiteral("the transfer failed");
      break;
    }
  }
  // A cancel leaves done one ahead for the file that was never handled. With 3 files cancelled
  // before the second one, the final progress is 1 of 3.
  Progress(hooks, result.cancelled ? done - 1 : done, int(names.size()));
  return result;
}

QString CopyFailureText(const TransferResult& result) { return FailureText(result, QStringLiteral("Copy"), QStringLiteral("saved")); }

QString SendFailureText(const TransferResult& result) { return FailureText(result, QStringLiteral("Send"), QStringLiteral("sent")); }

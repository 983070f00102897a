/*
 * Loads a product file from disk, runs the same parse and field checks as a send would, and prints
 * what it read. Any check that fails prints its reason on err and returns 1.
 */
#include "CheckProductOperation.h"

#include "CliCommon.h"
#include "DeviceFiles.h"
#include "FileComIO.h"
#include "ProductRules.h"

namespace {
int Refused(FILE* err, const QString& reason) {
  PrintMessage(err, QStringLiteral("tessik-cli check-product: ") + reason);
  return 1;
}

void PrintFields(FILE* out, const ProductFileData& p) {
  PrintLine(out, QStringLiteral("PrdIdx=%1").arg(p.ProdIdx));
  PrintLine(out, QStringLiteral("LngIdx=%1").arg(p.LangIdx));
  PrintLine(out, QStringLiteral("$Name=") + p.Name);
  PrintLine(out, QStringLiteral("Issue=") + p.Issue);
  for (int i = 0; i < ConstantCount; ++i) PrintLine(out, QStringLiteral("K%1=").arg(i + 1) + p.K[i]);
  PrintLine(out, QStringLiteral("TWBias=") + p.TWBias);
  PrintLine(out, QStringLiteral("MBias=") + p.MBias);
  PrintLine(out, QStringLiteral("JmpMax=%1").arg(p.JmpMax));
  PrintLine(out, QStringLiteral("JmpMin=%1").arg(p.JmpMin));
}
}  // namespace

int RunCheckProduct(const QStringList& args, FILE* out, FILE* err) {
  // A wrong argument count goes through UsageError, which writes to standard error whatever err is
  // and returns 2.
  if (args.size() != 1) return UsageError(QStringLiteral("check-product takes one FILE"));
  QString text;
  if (!OpenFile(args.first(), text)) return Refused(err, QStringLiteral("cannot read ") + args.first());
  if (text.isEmpty() || FileTypeOf(text) != 'P') return Refused(err, QStringLiteral("not a product file"));
  if (!OpenedTextProblem(text).isEmpty()) return Refused(err, OpenedTextProblem(text));

  ProductFileData product;
  const ParseResult result = ParseProductFile(text, product);
  // The reader's notes are printed even when the file is refused below.
  for (const QString& note : result.notes) PrintLine(out, note);
  const QString problem = LoadedProductProblem(text, result, product);
  if (!problem.isEmpty()) return Refused(err, problem);
  // Checked after the parse problems, so a broken file reports those first.
  if (product.NoData) return Refused(err, QStringLiteral("the file is the meter's \"No Data\" answer"));

  PrintFields(out, product);
  // Checked as they stand in the file: that is what a send of it carries.
  const QString sum = KsCkSum(product.K);
  PrintLine(out, QStringLiteral("CkSum=") + sum);
  // The fields and the checksum are printed before the comparison, so a refused file still shows
  // what was read.
  if (sum != QLatin1String(ValidKsCkSum))
    return Refused(err, QStringLiteral("Product File Checksum Error.\r\nCalibration Constant Entry Invalid."));
  const QString fields = ProductFieldsProblem(product);
  if (!fields.isEmpty()) return Refused(err, fields);
  return 0;
}

// The product and language file parsers on any text: a refused text leaves
// the record as it was, and an accepted one, built again into a file, parses
// back to the same record.
#include "DeviceFiles.h"
#include "FuzzSupport.h"

namespace {
// Values set away from the defaults, so a parser that writes into the record before refusing the
// text shows up as a difference from a fresh sentinel.
ProductFileData SentinelProduct() {
  ProductFileData p;
  p.ProdIdx = 7;
  p.Name = QStringLiteral("before");
  return p;
}

LanguageFileData SentinelLanguage() {
  LanguageFileData l;
  l.LangIdx = 3;
  l.Desc = QStringLiteral("before");
  return l;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte only picks the parser (odd for product, even for language); the rest becomes
  // text, for example 0x41 0xFF 0x34 0x12 gives "A" followed by U+1234.
  FuzzInput in(data + 1, size - 1);
  const QString text = in.text();
  if (data[0] & 1) {
    ProductFileData record = SentinelProduct();
    const ParseResult result = ParseProductFile(text, record);
    if (!result.ok()) {
      FUZZ_CHECK(record == SentinelProduct(), QStringLiteral("a refused product text changed the record: ") + result.error);
      return 0;
    }
    // A record marked NoData is not built again, so the round trip is checked only for records
    // that hold data.
    if (record.NoData) return 0;
    ProductFileData again = SentinelProduct();
    // The text is rebuilt from the parsed record alone and read into a fresh sentinel, so any
    // field the builder drops or the parser reads differently makes the two records unequal.
    const QString built = BuildProductText(record.ProdIdx, record.LangIdx, record);
    const ParseResult second = ParseProductFile(built, again);
    FUZZ_CHECK(second.ok() && again == record, QStringLiteral("the built product text reads back otherwise: ") + second.error);
  } else {
    LanguageFileData record = SentinelLanguage();
    const ParseResult result = ParseLanguageFile(text, record);
    if (!result.ok()) {
      FUZZ_CHECK(record == SentinelLanguage(), QStringLiteral("a refused language text changed the record: ") + result.error);
      return 0;
    }
    if (record.NoData) return 0;
    LanguageFileData again = SentinelLanguage();
    // Only LangIdx, Desc and MenuText go into the built text, so the equality check below also
    // requires that these three carry every field the record's == compares.
    const QString built = BuildLanguageText(record.LangIdx, record.Desc, record.MenuText);
    const ParseResult second = ParseLanguageFile(built, again);
    FUZZ_CHECK(second.ok() && again == record, QStringLiteral("the built language text reads back otherwise: ") + second.error);
  }
  return 0;
}

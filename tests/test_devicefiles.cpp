// Product and language file texts: parsing, building and the checksum.
#include <QTest>

#include "DeviceFiles.h"

namespace {
// Spelt-out records, so a failing row shows every field.
QString Describe(const ProductFileData& p) {
  // Spells out every field in one line so QCOMPARE shows the whole record on failure; K's
  // constants are joined with commas, and NoData, a bool, prints as 1 or 0.
  return QStringLiteral("Prd=%1 Lng=%2 Name=[%3] Issue=[%4] K=[%5] TW=[%6] M=[%7] Max=%8 Min=%9 NoData=%10")
      .arg(p.ProdIdx)
      .arg(p.LangIdx)
      .arg(p.Name, p.Issue, QStringList(p.K.begin(), p.K.end()).join(QLatin1Char(',')), p.TWBias, p.MBias)
      .arg(p.JmpMax)
      .arg(p.JmpMin)
      .arg(p.NoData);
}

QString Describe(const LanguageFileData& l) {
  QStringList texts;
  // Each menu text becomes "Id|Text", kept in list order, so the comparison also checks the order
  // in which entries were read or built.
  for (const MenuTextEntry& e : l.MenuText) texts << e.Id + QLatin1Char('|') + e.Text;
  return QStringLiteral("Lng=%1 Desc=[%2] MT=[%3] NoData=%4").arg(l.LangIdx).arg(l.Desc, texts.join(QLatin1Char(','))).arg(l.NoData);
}

// Sets only the index and both links, leaving every other field as a default-built record has it,
// so rows can state just the numbers they exercise.
ProductFileData Product(qint16 prd, qint16 max, qint16 min) {
  ProductFileData p;
  p.ProdIdx = prd;
  p.JmpMax = max;
  p.JmpMin = min;
  return p;
}

// Product 3 of language 0, "Wheat", constants passing the checksum, no links.
ProductFileData Wheat() {
  // Both links equal the product index, matching the JmpMax=3 and JmpMin=3 lines of kWheatText.
  ProductFileData p = Product(3, 3, 3);
  p.Name = QStringLiteral("Wheat");
  p.Issue = QStringLiteral("A1");
  // Per the checksum rows, each constant adds its first two digits to its last two: 12+34 plus
  // 00+09 gives 55.
  p.K = {QStringLiteral("1234"), QStringLiteral("0009"), QStringLiteral("0000"), QStringLiteral("0000"),
         QStringLiteral("0000"), QStringLiteral("0000"), QStringLiteral("0000"), QStringLiteral("0000"),
         QStringLiteral("0000")};
  p.TWBias = QStringLiteral("0.0");
  p.MBias = QStringLiteral("-1.5");
  return p;
}

// The exact text BuildProductText gives for Wheat(): tags in this fixed order, every line, <EOF>
// included, ended by CR LF.
const char* const kWheatText =
    "P\r\nPrdIdx=3\r\nLngIdx=0\r\n$Name=Wheat\r\nIssue=A1\r\nK1=1234\r\nK2=0009\r\nK3=0000\r\nK4=0000\r\n"
    "K5=0000\r\nK6=0000\r\nK7=0000\r\nK8=0000\r\nK9=0000\r\nTWBias=0.0\r\nMBias=-1.5\r\nJmpMax=3\r\nJmpMin=3\r\n"
    "<EOF>\r\n";

// Appends forty code-0 characters, like a fixed-size buffer read whole; the parser must stop at
// the first code 0 rather than treat the padding as text.
QString Padded(const QString& text) { return text + QString(40, QChar(0)); }
}  // namespace

// Each *_data slot fills rows that QTest feeds, one at a time, to the slot of the same name
// without the suffix.
class TestDeviceFiles : public QObject {
  Q_OBJECT
 private slots:
  void parseProduct_data();
  void parseProduct();
  void parseLanguage_data();
  void parseLanguage();
  void refusedTextKeepsTheRecord();
  void buildProductText();
  void buildLanguageText();
  void checksum_data();
  void checksum();
};

// Columns: the input text, the record expected afterwards, non-fatal notes, the refusal message
// (empty when accepted) and whether an end marker was reached.
void TestDeviceFiles::parseProduct_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<QStringList>("notes");
  QTest::addColumn<QString>("error");
  QTest::addColumn<bool>("ended");

  ProductFileData named = Product(0, 0, 0);
  named.Name = QStringLiteral("Пшеница 麦");
  ProductFileData k1 = Product(0, 0, 0);
  k1.K[0] = QStringLiteral("1234");
  ProductFileData noDataAfterName;
  noDataAfterName.Name = QStringLiteral("Oats");
  noDataAfterName.NoData = true;
  ProductFileData noData;
  noData.NoData = true;

  QTest::newRow("the written example") << kWheatText << Describe(Wheat()) << QStringList() << "" << true;
  QTest::newRow("padding after the end") << Padded(kWheatText) << Describe(Wheat()) << QStringList() << "" << true;
  // A PrdIdx line also sets JmpMax and JmpMin to the same value.
  QTest::newRow("PrdIdx alone sets both links") << "P\r\nPrdIdx=7\r\n<EOF>\r\n" << Describe(Product(7, 7, 7))
                                                << QStringList() << "" << true;
  // Lines apply in order: JmpMax=2 is overwritten by PrdIdx=5, while the later JmpMin=4 stands,
  // giving 5, 5, 4; with no <EOF>, ended stays false.
  QTest::newRow("PrdIdx after a link overrides it")
      << "P\r\nJmpMax=2\r\nPrdIdx=5\r\nJmpMin=4\r\n" << Describe(Product(5, 5, 4)) << QStringList() << "" << false;
  // A product line holding a second '=' is dropped with no note.
  QTest::newRow("value holding = is ignored silently")
      << "P\r\n$Name=a=b\r\n" << Describe(Product(0, 0, 0)) << QStringList() << "" << false;
  QTest::newRow("16-bit name") << QStringLiteral("P\r\n$Name=Пшеница 麦\r\n") << Describe(named) << QStringList()
                               << "" << false;
  QTest::newRow("spaces around tag and value") << "P\r\n K1 = 1234 \r\n" << Describe(k1) << QStringList() << ""
                                               << false;
  // Halves round to the even neighbour: 2.5 to 2, 3.5 to 4 and -2.5 to -2.
  QTest::newRow("2.5 rounds to 2") << "PrdIdx=2.5" << Describe(Product(2, 2, 2)) << QStringList() << "" << false;
  QTest::newRow("3.5 rounds to 4") << "PrdIdx=3.5" << Describe(Product(4, 4, 4)) << QStringList() << "" << false;
  QTest::newRow("-2.5 rounds to -2") << "PrdIdx=-2.5" << Describe(Product(-2, -2, -2)) << QStringList() << ""
                                     << false;
  // Only the leading number is read; trailing text is ignored, unlike LngIdx in a language file.
  QTest::newRow("text after the number") << "PrdIdx=12abc" << Describe(Product(12, 12, 12)) << QStringList() << ""
                                         << false;
  // A value with no leading number reads as 0: PrdIdx=9 sets all three to 9, then JmpMax=x9 sets
  // JmpMax to 0.
  QTest::newRow("no leading number is 0") << "PrdIdx=9\r\nJmpMax=x9" << Describe(Product(9, 0, 9)) << QStringList()
                                          << "" << false;
  // 32767.4 rounds to 32767 and fits; 32767.5 rounds to 32768 and is refused in a row below.
  QTest::newRow("largest 16-bit value") << "PrdIdx=32767.4" << Describe(Product(32767, 32767, 32767))
                                        << QStringList() << "" << false;
  // Tag names are case-sensitive; an unknown tag gives a note, not an error.
  QTest::newRow("tag case matters") << "P\r\nk1=1234\r\n" << Describe(Product(0, 0, 0))
                                    << QStringList{"Ignoring Unknown Tag in File: k1"} << "" << false;
  // Only Foo is noted: Bar=1=2 holds two '=' and is dropped silently, as in the $Name=a=b row.
  QTest::newRow("unknown tag with empty value") << "Foo=\r\nBar=1=2\r\n" << Describe(Product(0, 0, 0))
                                                << QStringList{"Ignoring Unknown Tag in File: Foo"} << "" << false;
  QTest::newRow("No Data alone") << "No Data\r\n" << Describe(noData) << QStringList() << "" << true;
  QTest::newRow("No Data unended, padded") << Padded("No Data") << Describe(noData) << QStringList() << "" << true;
  // Reading stops at "No Data": the Name read before it is kept and Issue=Z after it is never
  // applied.
  QTest::newRow("No Data keeps what came before")
      << "$Name=Oats\r\nNo Data\r\nIssue=Z\r\n" << Describe(noDataAfterName) << QStringList() << "" << true;
  // After <EOF> nothing is read, so neither the unknown tag nor the out-of-range 99999 is
  // reported.
  QTest::newRow("nothing after <EOF> is read") << "PrdIdx=3\r\n<EOF>\r\nPrdIdx=4\r\nbogus=1\r\nPrdIdx=99999"
                                               << Describe(Product(3, 3, 3)) << QStringList() << "" << true;
  // Code 0 ends the text without counting as an end marker, so ended stays false and PrdIdx=4 is
  // never read.
  QTest::newRow("text ends at the first code 0") << QStringLiteral("PrdIdx=3") + QChar(0) + "PrdIdx=4\r\n"
                                                 << Describe(Product(3, 3, 3)) << QStringList() << "" << false;

  // Refused rows expect the record passed in to come back unchanged, here a default one.
  const QString none = Describe(ProductFileData());
  // Lines count from 1, split at CR LF, and the message quotes the value as written.
  QTest::newRow("PrdIdx beyond 16 bits") << "P\r\nPrdIdx=40000\r\n" << none << QStringList()
                                         << "Line 2: PrdIdx value \"40000\" is outside -32768..32767." << false;
  QTest::newRow("JmpMin below 16 bits") << "P\r\nPrdIdx=1\r\nJmpMin=-32769\r\n" << none << QStringList()
                                        << "Line 3: JmpMin value \"-32769\" is outside -32768..32767." << false;
  QTest::newRow("LngIdx rounding past 16 bits") << "LngIdx=32767.5" << none << QStringList()
                                                << "Line 1: LngIdx value \"32767.5\" is outside -32768..32767." << false;
  // A value too large even for a double is reported as out of range, not as "not a number".
  QTest::newRow("JmpMax beyond a double") << "JmpMax=1e999" << none << QStringList()
                                          << "Line 1: JmpMax value \"1e999\" is outside -32768..32767." << false;
  // Any control character other than the CR of a line end refuses the text, naming its code.
  QTest::newRow("binary") << QStringLiteral("P\r\nK1=12") + QChar(1) + QChar(2) << none << QStringList()
                          << "Line 2 holds the control character 1: not a meter file." << false;
  QTest::newRow("lines ended by LF alone") << "P\nPrdIdx=3\n" << none << QStringList()
                                           << "Line 1 holds the control character 10: not a meter file." << false;
  // The text is 3 + MaxDeviceFileChars = 32770 characters, 3 past the 32767 limit the message
  // names.
  QTest::newRow("longer than any report") << "P\r\n" + QString(MaxDeviceFileChars, QLatin1Char('x')) << none
                                          << QStringList()
                                          << "The text is 32770 characters long; a meter file holds at most 32767."
                                          << false;
}

void TestDeviceFiles::parseProduct() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  QFETCH(QStringList, notes);
  QFETCH(QString, error);
  QFETCH(bool, ended);
  ProductFileData record;
  const ParseResult result = ParseProductFile(text, record);
  QCOMPARE(result.error, error);
  // ok() must agree with an empty error message.
  QCOMPARE(result.ok(), error.isEmpty());
  QCOMPARE(result.notes, notes);
  QCOMPARE(Describe(record), expected);
  QCOMPARE(result.ended, ended);
}

// Language rows carry no ended column; the end marker is checked only through what comes after it.
void TestDeviceFiles::parseLanguage_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<QStringList>("notes");
  QTest::addColumn<QString>("error");

  // The "$" stays part of each menu text id; tag and value are trimmed, and $MT003 after <EOF> is
  // not read.
  QTest::newRow("a whole file") << QStringLiteral(
      "L\r\nLngIdx=3\r\n$Desc=Ελληνικά\r\n$MT001=Υγρασία\r\n$MT002 = Test Weight \r\n<EOF>\r\n$MT003=late\r\n")
                                << QStringLiteral("Lng=3 Desc=[Ελληνικά] MT=[$MT001|Υγρασία,$MT002|Test Weight] NoData=0")
                                << QStringList() << "";
  // Unlike a product line, a menu text with a second '=' is kept, up to that '='.
  QTest::newRow("menu text holding =") << "$MT01=a=b" << "Lng=0 Desc=[] MT=[$MT01|a] NoData=0" << QStringList()
                                       << "";
  // A line without '=' reads as an empty value: Desc stays empty and $MT05 is added with empty
  // text.
  QTest::newRow("lines without =") << "$Desc\r\n$MT05\r\n" << "Lng=0 Desc=[] MT=[$MT05|] NoData=0" << QStringList()
                                   << "";
  QTest::newRow("LngIdx 2.5 rounds to 2") << "LngIdx=2.5" << "Lng=2 Desc=[] MT=[] NoData=0" << QStringList() << "";
  // Bar is noted even without '=', and the lower-case $mt1 is not taken for a menu text.
  QTest::newRow("unknown tags, with and without =")
      << "L\r\nFoo=1\r\nBar\r\n$mt1=x\r\n" << "Lng=0 Desc=[] MT=[] NoData=0"
      << QStringList{"Ignoring Unknown Tag in File: Foo", "Ignoring Unknown Tag in File: Bar",
                     "Ignoring Unknown Tag in File: $mt1"}
      << "";
  QTest::newRow("No Data padded") << Padded("$Desc=X\r\nNo Data") << "Lng=0 Desc=[X] MT=[] NoData=1" << QStringList()
                                  << "";
  const QString none = QStringLiteral("Lng=0 Desc=[] MT=[] NoData=0");
  // Language LngIdx is strict: "2x" and an empty value are refused, where a product would read 2
  // and 0.
  QTest::newRow("LngIdx not a number") << "L\r\nLngIdx=2x\r\n" << none << QStringList()
                                       << "Line 2: LngIdx value \"2x\" is not a number.";
  QTest::newRow("LngIdx empty") << "LngIdx" << none << QStringList() << "Line 1: LngIdx value \"\" is not a number.";
  QTest::newRow("LngIdx beyond 16 bits") << "LngIdx=70000" << none << QStringList()
                                         << "Line 1: LngIdx value \"70000\" is outside -32768..32767.";
}

void TestDeviceFiles::parseLanguage() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  QFETCH(QStringList, notes);
  QFETCH(QString, error);
  LanguageFileData record;
  const ParseResult result = ParseLanguageFile(text, record);
  QCOMPARE(result.error, error);
  QCOMPARE(result.notes, notes);
  QCOMPARE(Describe(record), expected);
}

// Fields read before the refused line, Rye and Other, must not reach the record either.
void TestDeviceFiles::refusedTextKeepsTheRecord() {
  ProductFileData product = Wheat();
  QVERIFY(!ParseProductFile(QStringLiteral("P\r\n$Name=Rye\r\nPrdIdx=99999\r\n"), product).ok());
  QCOMPARE(Describe(product), Describe(Wheat()));

  LanguageFileData language;
  language.Desc = QStringLiteral("English");
  QVERIFY(!ParseLanguageFile(QStringLiteral("$Desc=Other\r\nLngIdx=one\r\n"), language).ok());
  QCOMPARE(language.Desc, QStringLiteral("English"));
}

void TestDeviceFiles::buildProductText() {
  ProductFileData fields = Wheat();
  fields.ProdIdx = 11;  // the slot being edited is written, not the one last parsed
  fields.LangIdx = 5;
  // The slot and language passed as arguments are written, not fields.ProdIdx and LangIdx, so the
  // output still matches kWheatText.
  QCOMPARE(BuildProductText(3, 0, fields), QString::fromLatin1(kWheatText));
  fields.Name = QStringLiteral(" Rye ");  // written untrimmed
  fields.JmpMax = 7;
  QVERIFY(BuildProductText(3, 0, fields).contains(QStringLiteral("\r\n$Name= Rye \r\n")));
  QVERIFY(BuildProductText(3, 0, fields).contains(QStringLiteral("\r\nJmpMax=7\r\nJmpMin=3\r\n")));
}

void TestDeviceFiles::buildLanguageText() {
  const QList<MenuTextEntry> texts{{QStringLiteral("$MT001"), QStringLiteral("Влажность")},
                                   {QStringLiteral("$MT002"), QStringLiteral("")}};
  // Entries follow the description in list order; an empty text is written as a bare "$MT002=".
  QCOMPARE(BuildLanguageText(4, QStringLiteral("Русский"), texts),
           QStringLiteral("L\r\nLngIdx=4\r\n$Desc=Русский\r\n$MT001=Влажность\r\n$MT002=\r\n<EOF>\r\n"));
}

void TestDeviceFiles::checksum_data() {
  QTest::addColumn<QStringList>("constants");
  QTest::addColumn<QString>("sum");
  const QStringList wheat{"1234", "0009", "0000", "0000", "0000", "0000", "0000", "0000", "0000"};
  QStringList changed = wheat;
  changed[8] = QStringLiteral("0001");
  QStringList high(9, QStringLiteral("9999"));  // 9 x 198 = 1782
  QStringList shortOnes(9, QString());
  shortOnes[0] = QStringLiteral("7");    // 7 + 7
  shortOnes[1] = QStringLiteral("123");  // 12 + 23
  shortOnes[2] = QStringLiteral("x5");   // 0 + 0
  // 12+34 from 1234 and 00+09 from 0009 give 55.
  QTest::newRow("valid") << wheat << "55";
  QTest::newRow("K9 0001") << changed << "56";
  // Only the last two digits of a sum are kept: 1782 gives "82".
  QTest::newRow("three-digit sum keeps two") << high << "82";
  QTest::newRow("short and odd texts") << shortOnes << "49";
  // A sum under ten is written with two digits, so 0 gives "00".
  QTest::newRow("all empty") << QStringList(9, QString()) << "00";
}

void TestDeviceFiles::checksum() {
  QFETCH(QStringList, constants);
  QFETCH(QString, sum);
  std::array<QString, ConstantCount> k;
  // Each row must hold at least ConstantCount entries; all of them hold nine.
  for (int i = 0; i < ConstantCount; ++i) k[i] = constants[i];
  QCOMPARE(KsCkSum(k), sum);
}

// Runs the tests under a non-GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestDeviceFiles)
#include "test_devicefiles.moc"

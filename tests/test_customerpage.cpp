// The Customer page driven offscreen against the simulated meter, with
// scripted prompts: lists, loading, editing rules, send and delete.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QAction>
#include <functional>

#include "CustomerPage.h"
#include "ErrHdlr.h"
#include "SimBackend.h"
#include "SimSeed.h"
#include "Sinks.h"
#include "TestSupport.h"
#include "USBcmds.h"
#include "ZelHID.h"
#include "frmMain.h"

namespace {
// A scripted prompter that also runs test code when the busy pointer comes
// on (events run then) and after a message was answered.
class HookedPrompter : public ScriptedPrompter {
 public:
  // Called each time the page switches the busy pointer on. Events are processed while it is on,
  // so a test can act in the middle of a meter operation, as oneActionAtATime does.
  std::function<void()> onBusy;
  // Receives the text of each message after its scripted answer has been taken. A test can then
  // change the simulated meter between a question and the work that follows it.
  std::function<void(const QString&)> afterMessage;
  // Only switching the pointer on runs the hook; switching it off does nothing here.
  void setBusyPointer(bool busy) override {
    if (busy && onBusy) onBusy();
  }
  MsgAnswer message(const MessageRequest& request) override {
    // The base class answers first, so the scripted expectation is used and checked before the
    // hook runs. The hook's changes affect only what the page does after the answer comes back.
    const MsgAnswer answer = ScriptedPrompter::message(request);
    if (afterMessage) afterMessage(request.text);
    return answer;
  }
};

// A control of a page or window found by its design name.
template <class T>
T* Control(const QObject* parent, const QString& name) {
  // findChild searches all descendants by object name. A missing name ends the whole run through
  // qFatal instead of returning null, so a renamed control fails loudly instead of crashing later.
  T* widget = parent->findChild<T*>(name);
  if (!widget) qFatal("no control %s", qPrintable(name));
  return widget;
}

// Nine constant texts, matching the nine K fields txtUserK_0..txtUserK_8, passed to ProductText
// when a test builds a product file.
const QStringList kConstants{"1234", "0009", "0000", "0000", "0000", "0000", "0000", "0000", "0000"};

// The page on a freshly seeded simulated meter, its lists filled. English
// (language 0) holds products 0..9; 0 Wheat links up to 5 Rye, 1 is Barley.
struct Fixture {
  TempProgramFolder program;
  QTemporaryDir meterFolder;
  // Members are built in declaration order. meterFolder must stay above sim, whose backend uses
  // its path, and timer must stay above page, which is handed &timer.
  SimBackend& sim = UseSimulatedMeter(meterFolder.path());
  HookedPrompter prompter;
  QTimer timer;
  // The page starts this timer when a list refresh is requested; twoRefreshRequestsOneRefill
  // checks that it is active after UserListUpdate.
  CustomerPage page{&timer};

  Fixture() {
    // The meter is found before the layout is built and the lists are filled, so the first refresh
    // reads from a connected meter.
    FindDevice();
    page.InitLayout();
    page.resize(1000, 640);
    page.show();
    refresh(3);
  }
  // The device is closed before the members go, so the next test starts with no device open.
  ~Fixture() { CloseDevice(); }

  // Requests a refill and then runs the timer slot directly, so the lists are filled at once
  // without an event loop. The tests pass 3 for the first fill and 2 after the meter's contents
  // change.
  void refresh(int which) {
    page.UserListUpdate(which);
    page.tmrUserListRefresh_Timer();
  }
  template <class T>
  T* get(const QString& name) {
    return Control<T>(&page, name);
  }
  QLineEdit* field(const QString& name) { return get<QLineEdit>(name); }
  QComboBox* list(const QString& name) { return get<QComboBox>(name); }
  QPushButton* button(const QString& name) { return get<QPushButton>(name); }
  // The fields are numbered from zero, while the file names them from one. For example, k(0) is
  // txtUserK_0, which loadEditSendReread finds stored as "K1=2211".
  QLineEdit* k(int i) { return field(QStringLiteral("txtUserK_%1").arg(i)); }
  QComboBox* products() { return list(QStringLiteral("cboUserProdList")); }

  // cbUserProd_0 reads the selected product's file from the meter. It acts on the list's current
  // index, so the index must be set first.
  void getProduct(int prod) {
    products()->setCurrentIndex(prod);
    button(QStringLiteral("cbUserProd_0"))->click();
  }
  // Return in the language list reads that language's file and shows the language panel.
  void getLanguage() { QTest::keyClick(list(QStringLiteral("cboUserLangList")), Qt::Key_Return); }
  void send() { button(QStringLiteral("cbUserSendFile"))->click(); }
  // Puts a product on the meter the way the meter stores it.
  void store(int prod, const QString& name, int jmpMax, int jmpMin) {
    // Writes straight to the meter through SendFileToDevice, bypassing every check of the page.
    // This lets a test store links outside 0..19, as outOfRangeLinkIgnored does with 25 and -1.
    QVERIFY(SendFileToDevice(
        ProductText(prod, 0, name, QStringLiteral("A1"), kConstants, QStringLiteral("0.0"), QStringLiteral("0.0"), jmpMax, jmpMin),
        FileTypeProduct));
  }
  // Records the reports written from now on.
  void record() {
    sim.meter().setRecordReports(false);
    sim.meter().setRecordReports(true);
  }
  // Counts the reports the meter received whose first byte, the report ID, is id. sendRefusals
  // expects no ID 2 reports after a refused send, and a single send gives exactly one in
  // oneActionAtATime.
  int reportsWithId(quint8 id) const {
    int count = 0;
    for (const QByteArray& report : sim.meter().receivedReports())
      if (!report.isEmpty() && quint8(report[0]) == id) ++count;
    return count;
  }
  // Counts reports with ID 1 whose second byte is the command. The size check keeps report[1] in
  // range.
  int reportsWithCommand(quint8 command) const {
    int count = 0;
    for (const QByteArray& report : sim.meter().receivedReports())
      if (report.size() > 1 && quint8(report[0]) == 1 && quint8(report[1]) == command) ++count;
    return count;
  }
};

// Types text as key presses (any script), through the field's key rules.
void Type(QWidget* field, const QString& text) {
  // Each character is sent with key code 0 and the character as its text. The field's key handling
  // therefore decides on the text alone, for Latin, Cyrillic or CJK alike, and control characters
  // such as "\r" go through the same rules.
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &release);
  }
}

// Selecting all and pressing Backspace goes through the field's key handling, so the page sees an
// edit. setText, which the tests use to bypass the checks, does not.
void Clear(QLineEdit* field) {
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Backspace);
}

// Sends a FocusOut event straight to the widget without moving focus. This fires the page's
// on-leave normalisation (padding, clamping, bias reset) for that field only.
void Leave(QWidget* field) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(field, &out);
}

// Types at the end of a field's text, or in place of it, and leaves the field.
void Append(QLineEdit* field, const QString& text) {
  Type(field, text);
  Leave(field);
}
void Retype(QLineEdit* field, const QString& text) {
  Clear(field);
  Append(field, text);
}

QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

QStringList Items(const QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

// The Base palette colour is how the checksum field shows its state: kGreen when the constants
// match the sum, kRed otherwise.
QColor Background(const QLineEdit* field) { return field->palette().color(QPalette::Base); }
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

// The main window on its Customer page against a freshly seeded simulated
// meter, its lists filled.
struct WindowFixture {
  TempProgramFolder program;
  QTemporaryDir meterFolder;
  // The declaration order holds the same rule as in Fixture: the temporary folders exist before
  // the backend and before the window that uses them.
  SimBackend& sim = UseSimulatedMeter(meterFolder.path());
  ScriptedPrompter prompter;
  frmMain w;

  WindowFixture() {
    // Existing folders, so start-up asks nothing.
    WriteAll(program.file("Settings.ini"), "TabSelect=0\r\nCharPath=" + program.path().toLatin1() + "\r\n");
    w.Form_Load();
    // Runs the refill at once so the window's lists are filled without an event loop.
    w.tmrUserListRefresh_Timer();
  }
  ~WindowFixture() { CloseDevice(); }
  CustomerPage* page() { return w.customerPage; }
  template <class T>
  T* get(const QString& name) {
    return Control<T>(w.customerPage, name);
  }
  void getProduct(int prod) {
    get<QComboBox>(QStringLiteral("cboUserProdList"))->setCurrentIndex(prod);
    get<QPushButton>(QStringLiteral("cbUserProd_0"))->click();
  }
  void getLanguage() { QTest::keyClick(get<QComboBox>(QStringLiteral("cboUserLangList")), Qt::Key_Return); }
  // Shows the language and types "!" at the end of the field, the first menu text chosen.
  void editLanguage(const QString& field) {
    getLanguage();
    get<QListWidget>(QStringLiteral("lstUserLang"))->setCurrentRow(0);
    QLineEdit* box = get<QLineEdit>(field);
    box->end(false);
    Type(box, QStringLiteral("!"));
  }
};
}  // namespace

// QtTest calls init before every test function. It resets the shared error handling, output sinks
// and meter identity, so one test's messages or identity never carry into the next. Each test
// builds its own fixture and meter.
class TestCustomerPage : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    ResetErrorHandling();
    ResetSinks();
    ResetMeterIdentity();
  }

  void twoRefreshRequestsOneRefill();
  // Each _data slot adds the rows QFETCH reads in the test slot of the same name, which runs once
  // per row.
  void selectorKeys_data();
  void selectorKeys();
  void loadEditSendReread();
  void typingRules_data();
  void typingRules();
  void fullFieldTakesOnlyCaretKeys();
  void leavingNormalises_data();
  void leavingNormalises();
  void openedTextShowsWhatTheFileHolds();
  void sentTextIsTheComparisonRecord();
  void refusedQuestionKeepsTheShownRecord();
  void sendRefusals_data();
  void sendRefusals();
  void failedSendIsNotASave();
  void sentButNotStored_data();
  void sentButNotStored();
  void failedReadIsNotShown();
  void refillKeepsTheLinks();
  void languageChangeHidesTheFile();
  void advancedPanelWarning();
  void linkedDelete();
  void outOfRangeLinkIgnored();
  void unconfirmedDeleteStaysListed();
  void unreadableLinksDeleteNothing();
  void deleteLanguageAndProducts();
  void nonLatinMenuTextsRoundTrip();
  void languageEditsAreProtected_data();
  void languageEditsAreProtected();
  void productFieldNotLeftIsProtected();
  void languageEditsStored_data();
  void languageEditsStored();
  void oneActionAtATime();
  void saveAndOpenText();
  void fileMenuOfTheWindow();
};

// Two requests at level 2 and two timer ticks must read the products only once.
void TestCustomerPage::twoRefreshRequestsOneRefill() {
  Fixture f;
  f.record();
  f.page.UserListUpdate(2);
  f.page.UserListUpdate(2);
  QVERIFY(f.timer.isActive());
  f.page.tmrUserListRefresh_Timer();
  f.page.tmrUserListRefresh_Timer();
  // 20 matches the 20 product slots. A second refill would make it 40.
  QCOMPARE(f.reportsWithCommand(0x12), 20);
  // The seeded products fill indices 0..9, and slots 10..19 show the reserved "--Empty--".
  QCOMPARE(f.products()->itemText(9), QStringLiteral("Sunflower"));
  QCOMPARE(f.products()->itemText(10), QStringLiteral("--Empty--"));
  const QStringList jumps = Items(f.list(QStringLiteral("cboUserJmpMax")));
  // The jump lists are "--None--" followed by the same 20 entries as the product list, so a
  // product's jump entry sits one index higher.
  QCOMPARE(jumps.size(), 21);
  QCOMPARE(jumps.first(), QStringLiteral("--None--"));
  QCOMPARE(jumps.mid(1), Items(f.products()));
  // Languages 0..4 are seeded, so index 5 is the first empty one.
  QCOMPARE(f.list(QStringLiteral("cboUserLangList"))->itemText(5), QStringLiteral("--Empty--"));
}

// Arrow keys that would move past either end of a list, and Left or Right, leave the index
// unchanged and beep once. Down inside the list moves one step without a beep. The jump lists have
// 21 entries, so their last index is 20.
void TestCustomerPage::selectorKeys_data() {
  QTest::addColumn<QString>("list");
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("after");
  QTest::addColumn<int>("beeps");
  QTest::newRow("Up on the first product") << "cboUserProdList" << 0 << int(Qt::Key_Up) << 0 << 1;
  QTest::newRow("Down on the last product") << "cboUserProdList" << 19 << int(Qt::Key_Down) << 19 << 1;
  QTest::newRow("Down inside the list") << "cboUserProdList" << 3 << int(Qt::Key_Down) << 4 << 0;
  QTest::newRow("Left on a product") << "cboUserProdList" << 3 << int(Qt::Key_Left) << 3 << 1;
  QTest::newRow("Up on the first language") << "cboUserLangList" << 0 << int(Qt::Key_Up) << 0 << 1;
  QTest::newRow("Right on a language") << "cboUserLangList" << 0 << int(Qt::Key_Right) << 0 << 1;
  QTest::newRow("Down on the last jump") << "cboUserJmpMax" << 20 << int(Qt::Key_Down) << 20 << 1;
  QTest::newRow("Up on the first jump") << "cboUserJmpMin" << 0 << int(Qt::Key_Up) << 0 << 1;
}

void TestCustomerPage::selectorKeys() {
  QFETCH(QString, list);
  QFETCH(int, start);
  QFETCH(int, key);
  QFETCH(int, after);
  QFETCH(int, beeps);
  Fixture f;
  QComboBox* box = f.list(list);
  box->setCurrentIndex(start);
  DebugList().clear();
  QTest::keyClick(box, Qt::Key(key));
  QCOMPARE(box->currentIndex(), after);
  QCOMPARE(f.prompter.beeps(), beeps);
  // Every key goes through the page's key handler, which logs "<list>_KeyDown" to DebugList; the
  // list was cleared before the key, so the line comes from this key.
  QVERIFY(DebugList().lines().contains(list + QStringLiteral("_KeyDown")));
}

// Loads Barley, edits a constant so the checksum turns red, edits it back to a matching value,
// sends, and reads the stored file back.
void TestCustomerPage::loadEditSendReread() {
  Fixture f;
  f.getProduct(1);
  QCOMPARE(f.field(QStringLiteral("txtUserName"))->text(), QStringLiteral("Barley"));
  QCOMPARE(f.k(0)->text(), QStringLiteral("1122"));
  QLineEdit* sum = f.field(QStringLiteral("txtUserKsCkSum"));
  QCOMPARE(sum->text(), QStringLiteral("55"));
  QCOMPARE(Background(sum), kGreen);
  QCOMPARE(f.list(QStringLiteral("cboUserJmpMax"))->currentIndex(), 0);  // no link: its own index
  QVERIFY(!f.page.NeedsSaved());

  // Retyping K1 from 1122 to 2212 turns the sum to 56 and red. Leaving the constant also resets
  // the moisture bias.
  Retype(f.k(0), QStringLiteral("2212"));
  QCOMPARE(sum->text(), QStringLiteral("56"));
  QCOMPARE(Background(sum), kRed);
  QCOMPARE(f.field(QStringLiteral("txtUserMBias"))->text(), QStringLiteral("0.0"));  // was -0.3
  QVERIFY(f.page.NeedsSaved());
  // Backspace turns "2212" into "221", and the appended "1" makes "2211", which brings back 55 and
  // green even though it differs from the loaded 1122.
  QTest::keyClick(f.k(0), Qt::Key_Backspace);
  Append(f.k(0), QStringLiteral("1"));
  QCOMPARE(sum->text(), QStringLiteral("55"));
  QCOMPARE(Background(sum), kGreen);

  f.prompter.expectMessage(QStringLiteral("Barley is not Empty, Overwrite?"), MsgAnswer::Yes);
  f.prompter.expectMessage(QStringLiteral("File Sent."), MsgAnswer::Ok);
  f.send();
  QVERIFY(f.prompter.allUsed());
  // A confirmed send makes the sent text the saved state.
  QVERIFY(!f.page.NeedsSaved());
  const QString stored = f.sim.meter().productFile(0, 1);
  QVERIFY(stored.contains(QStringLiteral("\r\nK1=2211\r\n")));
  QVERIFY(stored.contains(QStringLiteral("\r\nMBias=0.0\r\n")));

  // Enter in the product list reads it back, over a field cleared and not left.
  Clear(f.k(0));
  f.prompter.expectMessage(QStringLiteral("Abandon Changes?"), MsgAnswer::Yes);
  QTest::keyClick(f.products(), Qt::Key_Return);
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(f.k(0)->text(), QStringLiteral("2211"));
  QVERIFY(!f.page.NeedsSaved());
}

// Each row starts a field with setText, applies one action and gives the text and beep count
// expected. Typed refusals of constants and biases beep; refusals in Name and Issue, and any
// refused paste, are silent. A paste holding any refused character is dropped whole. Example:
// "-1.5" fills a bias field, so typing "1" is refused with one beep.
void TestCustomerPage::typingRules_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("action");  // "type", "typeOverAll", "paste", "backspace"
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<int>("beeps");
  const QString name18 = QStringLiteral("ABCDEFGHIJKLMNOPQR");
  QTest::newRow("constant takes digits") << "txtUserK_3" << "" << "type" << "0123" << "0123" << 0;
  QTest::newRow("constant refuses a letter") << "txtUserK_3" << "12" << "type" << "a" << "12" << 1;
  QTest::newRow("fifth digit over a selection") << "txtUserK_3" << "1234" << "typeOverAll" << "5" << "1234" << 1;
  QTest::newRow("constant paste of letters") << "txtUserK_3" << "" << "paste" << "12a4" << "" << 0;
  QTest::newRow("long file constant stays editable") << "txtUserK_3" << "12345" << "backspace" << "" << "1234" << 0;
  QTest::newRow("bias signs and a point") << "txtUserMBias" << "" << "type" << "-1.5" << "-1.5" << 0;
  QTest::newRow("bias second point") << "txtUserMBias" << "1.5" << "type" << "." << "1.5" << 1;
  QTest::newRow("bias paste of two points") << "txtUserMBias" << "" << "paste" << "1..5" << "" << 0;
  QTest::newRow("bias full") << "txtUserTWBias" << "-1.5" << "type" << "1" << "-1.5" << 1;
  QTest::newRow("bias letter") << "txtUserTWBias" << "" << "type" << "e" << "" << 1;
  QTest::newRow("name full at 18") << "txtUserName" << name18 << "type" << "S" << name18 << 0;
  QTest::newRow("name any script") << "txtUserName" << "" << "type" << "Пшеница" << "Пшеница" << 0;
  QTest::newRow("name refuses =") << "txtUserName" << "ab" << "type" << "=" << "ab" << 0;
  QTest::newRow("name paste of a line end") << "txtUserName" << "ab" << "paste" << "c\r\nd" << "ab" << 0;
  QTest::newRow("name paste past 18") << "txtUserName" << "" << "paste" << name18 + "S" << "" << 0;
  QTest::newRow("issue 8-bit") << "txtUserIssue" << "" << "type" << "Ré1" << "Ré1" << 0;
  QTest::newRow("issue refuses $") << "txtUserIssue" << "A" << "type" << "$" << "A" << 0;
  QTest::newRow("issue refuses 16-bit") << "txtUserIssue" << "A" << "paste" << "Ж" << "A" << 0;
  QTest::newRow("issue full at 12") << "txtUserIssue" << "ABCDEFGHIJKL" << "type" << "M" << "ABCDEFGHIJKL" << 0;
}

// Loading Barley first gives the fields a product, which leavingNormalises shows the rules depend
// on. setText bypasses the rules, so a start such as "12345" may exceed what typing allows.
void TestCustomerPage::typingRules() {
  QFETCH(QString, field);
  QFETCH(QString, start);
  QFETCH(QString, action);
  QFETCH(QString, input);
  QFETCH(QString, expected);
  QFETCH(int, beeps);
  Fixture f;
  f.getProduct(1);
  QLineEdit* box = f.field(field);
  box->setText(start);
  // With all text selected, a fifth digit is still refused, even though it would replace the
  // selection.
  if (action == QLatin1String("typeOverAll")) box->selectAll();
  if (action == QLatin1String("type") || action == QLatin1String("typeOverAll")) Type(box, input);
  if (action == QLatin1String("paste")) {
    QApplication::clipboard()->setText(input);
    box->paste();
  }
  if (action == QLatin1String("backspace")) QTest::keyClick(box, Qt::Key_Backspace);
  QCOMPARE(box->text(), expected);
  QCOMPARE(f.prompter.beeps(), beeps);
}

// In a full Name (18) or Issue (12) field, Home is refused while Left and Delete still work. Once
// a character is deleted the field is no longer full and Home works again. No key beeps.
void TestCustomerPage::fullFieldTakesOnlyCaretKeys() {
  Fixture f;
  f.getProduct(1);
  for (const QString& name : {QStringLiteral("txtUserName"), QStringLiteral("txtUserIssue")}) {
    QLineEdit* box = f.field(name);
    box->setText(QString(name == QLatin1String("txtUserName") ? 18 : 12, QLatin1Char('W')));
    // setText leaves the caret at the end of the text, so end is both the length and the caret
    // position.
    const int end = int(box->text().size());
    QTest::keyClick(box, Qt::Key_Home);  // refused
    QCOMPARE(box->cursorPosition(), end);
    QTest::keyClick(box, Qt::Key_Left);
    QCOMPARE(box->cursorPosition(), end - 1);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text().size(), end - 1);
    QTest::keyClick(box, Qt::Key_Home);  // no longer full
    QCOMPARE(box->cursorPosition(), 0);
  }
  QCOMPARE(f.prompter.beeps(), 0);
}

// On leaving, a bias is clamped to -5.0..5.0 and rounded to one decimal (1.25 gives 1.3). A lone
// "-" becomes 0.0, and exponents too large for float or double clamp to the nearest limit. A short
// constant is padded to four digits ("7" gives "0007") and a longer one is kept. With an empty
// name, neither happens.
void TestCustomerPage::leavingNormalises_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("expected");
  QTest::newRow("bias above 5") << "txtUserMBias" << "9" << "Oats" << "5.0";
  QTest::newRow("bias below -5") << "txtUserMBias" << "-7" << "Oats" << "-5.0";
  QTest::newRow("lone minus") << "txtUserTWBias" << "-" << "Oats" << "0.0";
  QTest::newRow("two decimals") << "txtUserTWBias" << "1.25" << "Oats" << "1.3";
  QTest::newRow("beyond single precision") << "txtUserMBias" << "-9e99" << "Oats" << "-5.0";
  QTest::newRow("beyond double precision") << "txtUserMBias" << "9e999" << "Oats" << "5.0";
  QTest::newRow("short constant padded") << "txtUserK_8" << "7" << "Oats" << "0007";
  QTest::newRow("long constant kept") << "txtUserK_8" << "12345" << "Oats" << "12345";
  QTest::newRow("no name, no padding") << "txtUserK_8" << "7" << "" << "7";
  QTest::newRow("no name, no clamping") << "txtUserTWBias" << "9" << "" << "9";
}

void TestCustomerPage::leavingNormalises() {
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(QString, name);
  QFETCH(QString, expected);
  Fixture f;
  // Oats (product 4). The name is set without typing so the row decides whether the field holds a
  // name.
  f.getProduct(4);
  f.field(QStringLiteral("txtUserName"))->setText(name);
  QLineEdit* box = f.field(field);
  box->setText(text);
  Leave(box);
  QCOMPARE(box->text(), expected);
  // Every row changes what is shown, including the rows with no name, so the page always needs
  // saving.
  QVERIFY(f.page.NeedsSaved());
}

// Opened text is shown padded like typed text. Whether saving is needed depends on whether what is
// shown differs from the file.
void TestCustomerPage::openedTextShowsWhatTheFileHolds() {
  Fixture f;
  QStringList k = kConstants;
  k[0] = QStringLiteral("123");
  f.page.OpenText(ProductText(3, 0, QStringLiteral("Spelt"), QStringLiteral("E1"), k, QStringLiteral("0.0"),
                              QStringLiteral("0.0"), 3, 3));
  QCOMPARE(f.k(0)->text(), QStringLiteral("0123"));
  QVERIFY(f.page.NeedsSaved());  // the padded text differs from the file

  k[0] = QStringLiteral("12345");  // a file's text is shown whole, never cut
  // The first open left unsaved changes, so the second asks before replacing them.
  f.prompter.expectMessage(QStringLiteral("Abandon Changes?"), MsgAnswer::Yes);
  f.page.OpenText(ProductText(3, 0, QStringLiteral("Spelt"), QStringLiteral("E1"), k, QStringLiteral("0.0"),
                              QStringLiteral("0.0"), 3, 3));
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(f.k(0)->text(), QStringLiteral("12345"));
  // The five-digit constant is shown whole but cannot match the sum, so the field is red. Yet what
  // is shown equals the file, so nothing needs saving.
  QCOMPARE(Background(f.field(QStringLiteral("txtUserKsCkSum"))), kRed);
  QVERIFY(!f.page.NeedsSaved());
}

// After a send, the sent text is the record that leaving a constant compares against. A bias set
// after the send survives leaving unchanged constants, and a changed constant resets it to 0.0.
// After pageTextSaved the saved text takes that role in the same way.
void TestCustomerPage::sentTextIsTheComparisonRecord() {
  Fixture f;
  f.getProduct(1);
  Retype(f.k(0), QStringLiteral("2211"));
  f.prompter.expectMessage(QStringLiteral("Overwrite?"), MsgAnswer::Yes);
  f.prompter.expectMessage(QStringLiteral("File Sent."), MsgAnswer::Ok);
  f.send();
  // A bias set for the new constants is kept by the next check.
  QLineEdit* bias = f.field(QStringLiteral("txtUserMBias"));
  Retype(bias, QStringLiteral("1.5"));
  Leave(f.k(0));
  QCOMPARE(bias->text(), QStringLiteral("1.5"));
  QVERIFY(f.page.NeedsSaved());

  // So is a saved one.
  Clear(f.k(1));
  Type(f.k(1), QStringLiteral("1824"));  // 18 + 24 as 24 + 18 before
  Leave(f.k(1));
  QCOMPARE(bias->text(), QStringLiteral("0.0"));
  Clear(bias);
  Type(bias, QStringLiteral("2.0"));
  // pageTextSaved marks the shown text as saved, so leaving K2 afterwards compares against the
  // saved bias 2.0 and keeps it.
  f.page.pageTextSaved();
  QVERIFY(!f.page.NeedsSaved());
  Leave(f.k(1));
  QCOMPARE(bias->text(), QStringLiteral("2.0"));
  QVERIFY(!f.page.NeedsSaved());
}

// Answering No to "Abandon Changes?" keeps the edited product and its record. Leaving K1
// afterwards still compares against Barley as loaded, so the bias stays -0.3.
void TestCustomerPage::refusedQuestionKeepsTheShownRecord() {
  Fixture f;
  f.getProduct(1);  // Barley, moisture bias -0.3
  QLineEdit* name = f.field(QStringLiteral("txtUserName"));
  Append(name, QStringLiteral("X"));
  QVERIFY(f.page.NeedsSaved());
  f.prompter.expectMessage(QStringLiteral("Abandon Changes?"), MsgAnswer::No);
  f.getProduct(3);
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(name->text(), QStringLiteral("BarleyX"));
  Leave(f.k(0));
  QCOMPARE(f.field(QStringLiteral("txtUserMBias"))->text(), QStringLiteral("-0.3"));
  // Nor does a language take the changed product's place unasked.
  f.prompter.expectMessage(QStringLiteral("Abandon Changes?"), MsgAnswer::No);
  f.getLanguage();
  QVERIFY(f.prompter.allUsed());
  // The product frame stays in place of the language panel.
  QVERIFY(f.get<QWidget>(QStringLiteral("fraUserProd"))->isVisible());
}

// Each row sets one field with setText, so no typing rule ran, then sends and expects the page's
// refusal. prodIdx 25 is set through setUserSlots to test the slot range. Every message ends with
// "File not Sent."
void TestCustomerPage::sendRefusals_data() {
  QTest::addColumn<QString>("field");  // set by code, so no check ran
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("prodIdx");
  QTest::addColumn<QString>("message");
  const QString notSent = QStringLiteral("\r\nFile not Sent.");
  QTest::newRow("checksum") << "txtUserK_8" << "0001" << 1
                            << "Product File Checksum Error.\r\nCalibration Constant Entry Invalid.\r\nFile not Sent.";
  QTest::newRow("empty name") << "txtUserName" << "" << 1 << "Name is empty." + notSent;
  QTest::newRow("reserved name") << "txtUserName" << "--Empty--" << 1 << "Name --Empty-- is reserved for the lists." + notSent;
  QTest::newRow("constant not four digits") << "txtUserK_0" << "11x22" << 1 << "K1 must be four digits." + notSent;
  QTest::newRow("line end in a file's long name") << "txtUserName" << "Barley\r\nK1=9999" << 1
                                                  << "Name holds a character a meter file cannot carry." + notSent;
  QTest::newRow("$ in Issue") << "txtUserIssue" << "A$1" << 1 << "Issue holds a character a meter file cannot carry." + notSent;
  QTest::newRow("bias not checked") << "txtUserMBias" << "9.9" << 1
                                    << "Moisture Bias must be a number from -5.0 to 5.0." + notSent;
  QTest::newRow("bias not a number") << "txtUserTWBias" << "+" << 1
                                     << "Test Weight Bias must be a number from -5.0 to 5.0." + notSent;
  QTest::newRow("slot outside the meter") << "txtUserIssue" << "B1" << 25 << "Product index 25 is outside 0..19." + notSent;
}

void TestCustomerPage::sendRefusals() {
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(int, prodIdx);
  QFETCH(QString, message);
  Fixture f;
  const QString before = f.sim.meter().productFile(0, 1);
  f.getProduct(1);
  f.field(field)->setText(text);
  f.page.setUserSlots(0, qint16(prodIdx));
  // Recording starts after loading, so only the reports of the send attempt are counted.
  f.record();
  f.prompter.expectMessage(message, MsgAnswer::Ok);
  f.send();
  QCOMPARE(f.prompter.messageTexts().last(), message);
  // No ID 2 report and an unchanged Barley file together show that nothing was uploaded.
  QCOMPARE(f.reportsWithId(2), 0);
  QCOMPARE(f.sim.meter().productFile(0, 1), before);
}

// A send that fails in transfer leaves the edit unsaved. The lists keep the meter's name,
// "Barley", in the product list and at index 2 of the jump list, one above its product index.
void TestCustomerPage::failedSendIsNotASave() {
  Fixture f;
  f.getProduct(1);
  QLineEdit* name = f.field(QStringLiteral("txtUserName"));
  Retype(name, QStringLiteral("Malting Barley"));
  f.sim.meter().setPluggedIn(false);
  f.prompter.expectMessage(QStringLiteral("Barley is not Empty, Overwrite?"), MsgAnswer::Yes);
  f.prompter.expectMessage(QStringLiteral("Error Occured During Transfer."), MsgAnswer::Ok);
  f.send();
  QVERIFY(f.prompter.allUsed());
  QVERIFY(f.page.NeedsSaved());
  QCOMPARE(name->text(), QStringLiteral("Malting Barley"));
  QCOMPARE(f.products()->itemText(1), QStringLiteral("Barley"));
  QCOMPARE(f.list(QStringLiteral("cboUserJmpMax"))->itemText(2), QStringLiteral("Barley"));
}

// The meter drops a file it cannot use without a word: a send counts only
// when the slot reads back as sent.
void TestCustomerPage::sentButNotStored_data() {
  QTest::addColumn<bool>("product");  // else the language
  QTest::addColumn<QString>("meter");   // what the meter does after the upload
  QTest::addColumn<QString>("message");
  QTest::newRow("product kept the old file") << true << "old file"
                                             << "Sent but not stored: product 1 of language 0 does not hold the file sent.";
  QTest::newRow("product read back garbled") << true << "oversized"
                                             << "Sent but not stored: product 1 of language 0 does not hold the file sent.";
  QTest::newRow("product not read back") << true << "silent"
                                         << "Sent but not confirmed: product 1 of language 0 could not be read back.";
  QTest::newRow("language slot empty") << false << "no data"
                                       << "Sent but not stored: language 0 does not hold the file sent.";
}

// For a product, Barley is renamed. For a language, "!" is typed into the first menu text. After
// the upload the page reads the slot back, and the scripted meter makes that read fail to match.
// Each row must leave the edit unsaved and the lists as the meter last showed them.
void TestCustomerPage::sentButNotStored() {
  QFETCH(bool, product);
  QFETCH(QString, meter);
  QFETCH(QString, message);
  Fixture f;
  QLineEdit* name = f.field(QStringLiteral("txtUserName"));
  auto* texts = f.get<QListWidget>(QStringLiteral("lstUserLang"));
  if (product) {
    f.getProduct(1);
    Retype(name, QStringLiteral("Malting Barley"));
  } else {
    f.getLanguage();
    texts->setCurrentRow(0);
    Type(f.field(QStringLiteral("utxtUserLangEdit")), QStringLiteral("!"));
  }
  QVERIFY(f.page.NeedsSaved());
  // The answer to the read that follows the upload.
  QByteArray answer(product ? ProductTextStart : LanguageTextStart, '\0');
  answer[0] = char(CommandReportId);
  if (meter == QLatin1String("old file")) f.sim.meter().queueAnswer(answer + f.sim.meter().productFile(0, 1).toLatin1());
  if (meter == QLatin1String("no data")) f.sim.meter().queueAnswer(answer + "No Data");
  if (meter == QLatin1String("oversized")) f.sim.meter().injectFault(SimMeter::Fault::OversizedFile);
  if (meter == QLatin1String("silent")) {
    f.sim.meter().injectFault(SimMeter::Fault::NoAnswer);
    // The read reports the lost meter itself, so its error message is allowed besides the scripted
    // ones.
    f.prompter.allowErrorMessages();  // the read reports the lost meter itself
  }
  // Barley and English both produce a question ending this way.
  f.prompter.expectMessage(QStringLiteral(" is not Empty, Overwrite?"), MsgAnswer::Yes);
  f.prompter.expectMessage(message, MsgAnswer::Ok);
  f.send();
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(f.prompter.messageTexts().last(), message);
  QVERIFY(f.page.NeedsSaved());
  if (product) {
    QCOMPARE(name->text(), QStringLiteral("Malting Barley"));
    QCOMPARE(f.products()->itemText(1), QStringLiteral("Barley"));
    QCOMPARE(f.list(QStringLiteral("cboUserJmpMin"))->itemText(2), QStringLiteral("Barley"));
  } else {
    // The list still shows the edit typed before the send.
    QCOMPARE(texts->item(0)->text(), QStringLiteral("$MT001   Select Product!"));
  }
}

// A read that gets no answer disconnects the meter but asks nothing of this page. The language
// panel keeps the texts shown before the failed read.
void TestCustomerPage::failedReadIsNotShown() {
  Fixture f;
  f.getLanguage();
  QListWidget* texts = f.get<QListWidget>(QStringLiteral("lstUserLang"));
  const QStringList shown = Items(texts);
  QVERIFY(!shown.isEmpty());
  f.sim.meter().injectFault(SimMeter::Fault::NoAnswer);
  f.getLanguage();  // the command reports the lost meter itself
  QVERIFY(!DeviceConnected);
  QVERIFY(f.prompter.asked().isEmpty());
  QVERIFY(f.get<QWidget>(QStringLiteral("fraUserLang"))->isVisible());
  QCOMPARE(Items(texts), shown);
}

// Wheat's JmpMax of 5 (Rye) shows at jump index 6, one above its product index because of
// "--None--". A refill must reselect it without counting as an edit, and a send must store the
// same link.
void TestCustomerPage::refillKeepsTheLinks() {
  Fixture f;
  f.getProduct(0);  // Wheat jumps up to Rye (5)
  QComboBox* jmpMax = f.list(QStringLiteral("cboUserJmpMax"));
  QCOMPARE(jmpMax->currentText(), QStringLiteral("Rye"));
  f.refresh(2);  // as after a reconnect
  QCOMPARE(jmpMax->currentIndex(), 6);
  QVERIFY(!f.page.NeedsSaved());
  f.prompter.expectMessage(QStringLiteral("Wheat is not Empty, Overwrite?"), MsgAnswer::Yes);
  f.prompter.expectMessage(QStringLiteral("File Sent."), MsgAnswer::Ok);
  f.send();
  QVERIFY(f.sim.meter().productFile(0, 0).contains(QStringLiteral("\r\nJmpMax=5\r\nJmpMin=0\r\n")));
}

// Choosing another language with unsaved changes asks first. No puts the selection back to 0. Yes
// switches language, hides the file, clears the changes and disables the product list until the
// timer refills it with that language's names. Send stays disabled while no file is shown.
void TestCustomerPage::languageChangeHidesTheFile() {
  Fixture f;
  f.getProduct(1);
  QLineEdit* name = f.field(QStringLiteral("txtUserName"));
  Append(name, QStringLiteral("2"));
  QComboBox* languages = f.list(QStringLiteral("cboUserLangList"));
  f.prompter.expectMessage(QStringLiteral("Abandon Changes?"), MsgAnswer::No);
  languages->setCurrentIndex(1);
  QCOMPARE(languages->currentIndex(), 0);
  QCOMPARE(f.page.userLangIdx(), qint16(0));
  QVERIFY(f.get<QWidget>(QStringLiteral("fraUserProd"))->isVisible());

  f.prompter.expectMessage(QStringLiteral("Abandon Changes?"), MsgAnswer::Yes);
  languages->setCurrentIndex(1);
  QCOMPARE(f.page.userLangIdx(), qint16(1));
  QVERIFY(!f.page.filePanelShown());
  QVERIFY(f.get<QWidget>(QStringLiteral("fraUserEmpty"))->isVisible());
  QVERIFY(!f.page.NeedsSaved());
  QVERIFY(!f.products()->isEnabled());
  QVERIFY(f.timer.isActive());
  f.page.tmrUserListRefresh_Timer();
  QCOMPARE(f.products()->itemText(0), QStringLiteral("Weizen"));

  QVERIFY(!f.button(QStringLiteral("cbUserSendFile"))->isEnabled());
}

// The warning is asked on every click. Cancel leaves the box unchecked and the panel hidden; Ok
// shows the panel.
void TestCustomerPage::advancedPanelWarning() {
  Fixture f;
  f.getProduct(1);
  auto* advanced = f.get<QCheckBox>(QStringLiteral("chkUserAdvanced"));
  QWidget* panel = f.get<QWidget>(QStringLiteral("fraUserAdvanced"));
  const QString warning =
      QStringLiteral("Changing the Advanced Settings may Affect the Performance and Functionality of the Device.");
  f.prompter.expectMessage(warning, MsgAnswer::Cancel);
  advanced->click();
  QVERIFY(!advanced->isChecked());
  QVERIFY(!panel->isVisible());
  f.prompter.expectMessage(warning, MsgAnswer::Ok);
  advanced->click();
  QVERIFY(panel->isVisible());
  QCOMPARE(f.prompter.messageTexts(), QStringList({warning, warning}));
}

// P2 has JmpMax 5 and JmpMin 7, P5 links to itself and to 2, and P7 links only to itself, so
// deleting P2 gathers three files. The question names P7 then P5, and the last file deleted, 5,
// becomes the selection.
void TestCustomerPage::linkedDelete() {
  Fixture f;
  f.store(2, QStringLiteral("P2"), 5, 7);
  f.store(5, QStringLiteral("P5"), 5, 2);
  f.store(7, QStringLiteral("P7"), 7, 7);
  f.refresh(2);
  f.products()->setCurrentIndex(2);
  DebugList().clear();
  f.prompter.expectMessage(
      QStringLiteral("P2 is Linked to P7, P5, \r\nClick OK to Delete ALL Linked Product Files."), MsgAnswer::Ok);
  f.button(QStringLiteral("cbUserProd_1"))->click();
  QVERIFY(f.prompter.allUsed());
  // Cancel is the default button, so pressing Enter does not delete.
  QCOMPARE(f.prompter.asked().first().defaultButton, 1);  // Cancel
  for (int prod : {2, 5, 7}) {
    QVERIFY(f.sim.meter().productFile(0, prod).isEmpty());
    QCOMPARE(f.products()->itemText(prod), QStringLiteral("--Empty--"));
    // A product's jump entry sits one index higher because of "--None--".
    QCOMPARE(f.list(QStringLiteral("cboUserJmpMax"))->itemText(prod + 1), QStringLiteral("--Empty--"));
    QCOMPARE(f.list(QStringLiteral("cboUserJmpMin"))->itemText(prod + 1), QStringLiteral("--Empty--"));
  }
  QCOMPARE(f.products()->itemText(1), QStringLiteral("Barley"));
  QCOMPARE(f.products()->currentIndex(), 5);  // the last one deleted
  QCOMPARE(f.page.userProdIdx(), qint16(5));
  const QStringList debug = DebugList().lines();
  const QStringList expected{"Deleting P2", "3 Products Found to Delete.", "LinkedProdFileList(1)=7 Name: P7",
                             "LinkedProdFileList(2)=5 Name: P5"};
  for (const QString& line : expected) QVERIFY2(debug.contains(line), qPrintable(line));
  // The delete finishes by running the product Click handler again, so it is the last line logged.
  QCOMPARE(debug.last(), QStringLiteral("cbUserProd_Click"));
}

// Links 25 and -1 are outside 0..19, so each is logged and skipped. The product then has no links
// and gets the plain question. Only P3 is deleted; Oats next to it stays.
void TestCustomerPage::outOfRangeLinkIgnored() {
  Fixture f;
  f.store(3, QStringLiteral("P3"), 25, -1);
  f.refresh(2);
  f.products()->setCurrentIndex(3);
  f.prompter.expectMessage(QStringLiteral("Delete P3?"), MsgAnswer::Ok);
  f.button(QStringLiteral("cbUserProd_1"))->click();
  QVERIFY(f.prompter.allUsed());
  QVERIFY(DebugList().lines().contains(QStringLiteral("Link -1 of product 3 is outside 0..19: ignored")));
  QVERIFY(DebugList().lines().contains(QStringLiteral("Link 25 of product 3 is outside 0..19: ignored")));
  QCOMPARE(f.products()->itemText(3), QStringLiteral("--Empty--"));
  QCOMPARE(f.products()->itemText(4), QStringLiteral("Oats"));
}

// P2's links lead through the seeded links to Rice, Rye and Wheat, four files with P2. The meter
// stops answering once the question is answered, so no file is confirmed deleted and every entry
// from index 2 to 7 stays listed.
void TestCustomerPage::unconfirmedDeleteStaysListed() {
  Fixture f;
  f.store(2, QStringLiteral("P2"), 5, 7);
  f.refresh(2);
  f.products()->setCurrentIndex(2);
  // The meter stops answering once the question is answered.
  f.prompter.afterMessage = [&f](const QString& text) {
    if (text.contains(QStringLiteral("is Linked to"))) f.sim.meter().injectFault(SimMeter::Fault::NoAnswer, -1);
  };
  f.prompter.allowErrorMessages();
  f.prompter.expectMessage(QStringLiteral("P2 is Linked to Rice, Rye, Wheat, "), MsgAnswer::Ok);
  f.prompter.expectMessage(QStringLiteral("Delete stopped: 0 of 4 files deleted."), MsgAnswer::Ok);
  f.button(QStringLiteral("cbUserProd_1"))->click();
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(Items(f.products()).mid(2, 6),
           QStringList({"P2", "Soybeans", "Oats", "Rye", "Canola", "Rice"}));
}

// A truncated answer to the read of Wheat's links stops the delete before any file is removed.
void TestCustomerPage::unreadableLinksDeleteNothing() {
  Fixture f;
  f.products()->setCurrentIndex(0);
  f.sim.meter().injectFault(SimMeter::Fault::TruncatedAnswer);
  f.prompter.expectMessage(QStringLiteral("The linked products could not be read.\r\nNothing Deleted."), MsgAnswer::Ok);
  f.button(QStringLiteral("cbUserProd_1"))->click();
  QVERIFY(f.prompter.allUsed());
  QVERIFY(!f.sim.meter().productFile(0, 0).isEmpty());
  QCOMPARE(f.products()->itemText(0), QStringLiteral("Wheat"));
}

// Deleting a language covers its file and 20 product slots, hence 21 files. When the meter stops
// answering, the list keeps the language and all 20 products.
void TestCustomerPage::deleteLanguageAndProducts() {
  Fixture f;
  QComboBox* languages = f.list(QStringLiteral("cboUserLangList"));
  languages->setCurrentIndex(4);
  f.page.tmrUserListRefresh_Timer();
  // A delete the meter does not confirm changes no entry.
  f.sim.meter().injectFault(SimMeter::Fault::NoAnswer);
  f.prompter.allowErrorMessages();
  f.prompter.expectMessage(QStringLiteral("Delete Português and All associated Products?"), MsgAnswer::Yes);
  f.prompter.expectMessage(QStringLiteral("Delete stopped: 0 of 21 files deleted."), MsgAnswer::Ok);
  f.page.findChild<QPushButton*>(QStringLiteral("cbUserLang_1"))->click();
  QCOMPARE(languages->itemText(4), QStringLiteral("Português"));
  QCOMPARE(f.products()->count(), 20);
  // The lost answer left the meter disconnected, so the test finds it again and refills before the
  // second delete.
  FindDevice();
  f.refresh(3);
  languages->setCurrentIndex(3);
  f.page.tmrUserListRefresh_Timer();
  f.prompter.expectMessage(QStringLiteral("Delete Español and All associated Products?"), MsgAnswer::Yes);
  f.page.findChild<QPushButton*>(QStringLiteral("cbUserLang_1"))->click();
  QVERIFY(f.prompter.allUsed());
  QVERIFY(f.sim.meter().languageFile(3).isEmpty());
  // The seeded products of language 3 occupy slots 0..7; language 2's products must survive.
  for (int prod = 0; prod < 8; ++prod) QVERIFY(f.sim.meter().productFile(3, prod).isEmpty());
  QVERIFY(!f.sim.meter().productFile(2, 0).isEmpty());
  QCOMPARE(languages->itemText(3), QStringLiteral("--Empty--"));
  // With the language gone, its product list is emptied and disabled.
  QCOMPARE(f.products()->count(), 0);
  QVERIFY(!f.products()->isEnabled());
}

// Menu texts and the description travel to the meter and back in any script. A list row shows the
// tag, three spaces and the text.
void TestCustomerPage::nonLatinMenuTextsRoundTrip() {
  Fixture f;
  f.getLanguage();
  auto* texts = f.get<QListWidget>(QStringLiteral("lstUserLang"));
  QLineEdit* edit = f.field(QStringLiteral("utxtUserLangEdit"));
  QLineEdit* desc = f.field(QStringLiteral("utxtUserLangDesc"));
  texts->setCurrentRow(0);
  QCOMPARE(f.get<QLabel>(QStringLiteral("lblUserLangEdit"))->text(), QStringLiteral("$MT001"));
  QCOMPARE(edit->text(), QStringLiteral("Select Product"));
  Clear(edit);
  // "=" and the line end are the characters a meter file line cannot carry.
  Type(edit, QStringLiteral("Выбор =産物\r"));  // "=" and the line end are refused
  QCOMPARE(texts->item(0)->text(), QStringLiteral("$MT001   Выбор 産物"));
  Clear(desc);
  // Sending with an empty description is refused before anything is uploaded.
  f.prompter.expectMessage(QStringLiteral("Desc is empty.\r\nFile not Sent."), MsgAnswer::Ok);
  f.send();
  Type(desc, QStringLiteral("Русский"));
  const QStringList edited = Items(texts);
  f.prompter.expectMessage(QStringLiteral("English is not Empty, Overwrite?"), MsgAnswer::Yes);
  f.prompter.expectMessage(QStringLiteral("File Sent."), MsgAnswer::Ok);
  f.send();
  QVERIFY(f.prompter.allUsed());
  QVERIFY(f.sim.meter().languageFile(0).contains(QStringLiteral("\r\n$Desc=Русский\r\n$MT001=Выбор 産物\r\n")));
  // The language list entry takes the new description.
  QCOMPARE(f.list(QStringLiteral("cboUserLangList"))->itemText(0), QStringLiteral("Русский"));
  // The list is cleared by hand so the rows compared next can only come from reading the file
  // back.
  texts->clear();
  f.getLanguage();
  QCOMPARE(Items(texts), edited);
  QCOMPARE(desc->text(), QStringLiteral("Русский"));
}

// Whatever would replace an edited language, or close the window, asks
// first; No keeps the edit.
void TestCustomerPage::languageEditsAreProtected_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("action");
  QTest::newRow("menu text, Get File of a product") << "utxtUserLangEdit" << "product";
  QTest::newRow("menu text, Get File of the language") << "utxtUserLangEdit" << "language";
  QTest::newRow("menu text, close the window") << "utxtUserLangEdit" << "close";
  QTest::newRow("Desc, another language") << "utxtUserLangDesc" << "other language";
  QTest::newRow("Desc, close the window") << "utxtUserLangDesc" << "close";
}

// act returns true for every action but close, for which it returns whether the window closed. No
// must leave the window, the panel, the texts and the description as edited. Yes must let the
// action go through with no further question.
void TestCustomerPage::languageEditsAreProtected() {
  QFETCH(QString, field);
  QFETCH(QString, action);
  WindowFixture f;
  f.editLanguage(field);
  auto* texts = f.get<QListWidget>(QStringLiteral("lstUserLang"));
  QLineEdit* desc = f.get<QLineEdit>(QStringLiteral("utxtUserLangDesc"));
  const QStringList editedTexts = Items(texts);
  const QString editedDesc = desc->text();
  QVERIFY(f.page()->NeedsSaved());
  const auto act = [&] {
    if (action == QLatin1String("product")) f.getProduct(2);
    if (action == QLatin1String("language")) f.getLanguage();
    if (action == QLatin1String("other language")) f.get<QComboBox>(QStringLiteral("cboUserLangList"))->setCurrentIndex(1);
    return action != QLatin1String("close") || f.w.close();
  };
  f.prompter.expectMessage(QStringLiteral("Abandon Changes?"), MsgAnswer::No);
  act();
  QVERIFY(f.prompter.allUsed());
  QVERIFY(f.w.isVisible());
  QVERIFY(f.get<QWidget>(QStringLiteral("fraUserLang"))->isVisible());
  QCOMPARE(Items(texts), editedTexts);
  QCOMPARE(desc->text(), editedDesc);
  QVERIFY(f.page()->NeedsSaved());

  // Yes lets the edit go (or the window close); nothing is asked after that.
  f.prompter.expectMessage(QStringLiteral("Abandon Changes?"), MsgAnswer::Yes);
  QVERIFY(act());
  QVERIFY(f.prompter.allUsed());
  // The window has closed, so nothing more can be checked.
  if (action == QLatin1String("close")) return;
  QVERIFY(!f.page()->NeedsSaved());
  // No expectation is queued, so the close must succeed without asking again.
  QVERIFY(f.w.close());
}

// Closing the window, which takes no focus from the field typed in, asks too.
void TestCustomerPage::productFieldNotLeftIsProtected() {
  WindowFixture f;
  f.getProduct(1);
  QLineEdit* name = f.get<QLineEdit>(QStringLiteral("txtUserName"));
  name->end(false);
  Type(name, QStringLiteral("X"));
  f.prompter.expectMessage(QStringLiteral("Abandon Changes?"), MsgAnswer::No);
  QVERIFY(!f.w.close());
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(name->text(), QStringLiteral("BarleyX"));
}

// A language sent, saved or edited back to what was loaded needs no saving.
void TestCustomerPage::languageEditsStored_data() {
  QTest::addColumn<QString>("action");
  QTest::newRow("sent") << "send";
  QTest::newRow("saved") << "save as";
  QTest::newRow("edit undone") << "backspace";
}

// Sending, saving to a file, or deleting the typed "!" each leaves nothing to save, so closing
// asks nothing.
void TestCustomerPage::languageEditsStored() {
  QFETCH(QString, action);
  WindowFixture f;
  QTemporaryDir out;
  f.editLanguage(QStringLiteral("utxtUserLangEdit"));
  QVERIFY(f.page()->NeedsSaved());
  if (action == QLatin1String("send")) {
    f.prompter.expectMessage(QStringLiteral("English is not Empty, Overwrite?"), MsgAnswer::Yes);
    f.prompter.expectMessage(QStringLiteral("File Sent."), MsgAnswer::Ok);
    f.get<QPushButton>(QStringLiteral("cbUserSendFile"))->click();
  } else if (action == QLatin1String("save as")) {
    // The save dialog is answered with this path.
    f.prompter.expectSaveFile(out.filePath("english.txt"));
    f.w.mnuFileSaveAs->trigger();
    QVERIFY(QFile::exists(out.filePath("english.txt")));
  } else {
    // Removes the "!" added by editLanguage, so the text equals what was loaded.
    QTest::keyClick(f.get<QLineEdit>(QStringLiteral("utxtUserLangEdit")), Qt::Key_Backspace);
  }
  QVERIFY(f.prompter.allUsed());
  QVERIFY(!f.page()->NeedsSaved());
  QVERIFY(f.w.close());  // without "Abandon Changes?"
}

// While the busy pointer is on during a send, the hook requests a refill, runs the timer,
// re-enables the device controls, selects Rice and clicks Send. None of this may redirect the
// upload or start a second one.
void TestCustomerPage::oneActionAtATime() {
  Fixture f;
  f.getProduct(1);
  QLineEdit* name = f.field(QStringLiteral("txtUserName"));
  Append(name, QStringLiteral("!"));
  const QString rice = f.sim.meter().productFile(0, 7);
  f.record();
  QStringList seen;
  f.prompter.onBusy = [&] {
    // Events run here: a click, a list refresh or a reconnect may arrive, and
    // must neither redirect nor repeat the send.
    f.page.UserListUpdate(2);
    f.page.tmrUserListRefresh_Timer();
    f.page.setDeviceControlsEnabled(true);
    // Records whether the product list and Send are enabled after setDeviceControlsEnabled(true).
    // bool goes into arg as an integer, so "0 0" means both stay disabled.
    seen << QStringLiteral("%1 %2").arg(f.products()->isEnabled()).arg(f.button(QStringLiteral("cbUserSendFile"))->isEnabled());
    f.products()->setCurrentIndex(7);
    f.button(QStringLiteral("cbUserSendFile"))->click();
  };
  f.prompter.expectMessage(QStringLiteral("Barley is not Empty, Overwrite?"), MsgAnswer::Yes);
  f.prompter.expectMessage(QStringLiteral("File Sent."), MsgAnswer::Ok);
  f.send();
  f.prompter.onBusy = nullptr;
  QVERIFY(f.prompter.allUsed());
  // A single entry also shows the busy pointer came on once in the whole send.
  QCOMPARE(seen, QStringList({"0 0"}));
  // Exactly one upload report, the one for Barley; Rice at slot 7 is untouched.
  QCOMPARE(f.reportsWithId(2), 1);
  QVERIFY(f.sim.meter().productFile(0, 1).contains(QStringLiteral("$Name=Barley!\r\n")));
  QCOMPARE(f.sim.meter().productFile(0, 7), rice);
  QVERIFY(f.timer.isActive());  // the refresh waits for the end of the send

}

// The text for saving must equal the meter file, and a text that fails the send checks gives an
// empty text and a "File Not Saved" message. Opening a file replaces the page only after the usual
// question. Refused files show a message and leave the shown file in place.
void TestCustomerPage::saveAndOpenText() {
  Fixture f;
  f.getProduct(0);
  const QString fromMeter = f.sim.meter().productFile(0, 0);
  QCOMPARE(f.page.pageText(), fromMeter);  // what was read is what is saved
  f.page.setUserSlots(0, 25);
  f.prompter.expectMessage(QStringLiteral("Product index 25 is outside 0..19.\r\nFile Not Saved"), MsgAnswer::Ok);
  // The refusal message is shown while the page text is built; the empty result means nothing
  // would be written.
  QVERIFY(f.page.pageText().isEmpty());
  f.page.setUserSlots(0, 0);
  f.field(QStringLiteral("txtUserIssue"))->setText(QStringLiteral("A\r\n$Name=X"));
  f.prompter.expectMessage(QStringLiteral("Issue holds a character a meter file cannot carry.\r\nFile Not Saved"),
                           MsgAnswer::Ok);
  QVERIFY(f.page.pageText().isEmpty());
  QVERIFY(f.prompter.allUsed());
  f.page.setUserSlots(0, 4);
  f.prompter.expectMessage(QStringLiteral("Abandon Changes?"), MsgAnswer::Yes);  // the Issue set above
  // The Issue set above with setText counts as a change, so opening asks first.
  f.page.OpenText(f.sim.meter().productFile(0, 3));
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(f.field(QStringLiteral("txtUserName"))->text(), QStringLiteral("Soybeans"));

  // A language from disk shows as one from the meter; one without menu texts is not sent.
  f.page.OpenText(QStringLiteral("L\r\nLngIdx=0\r\n$Desc=Leer\r\n<EOF>\r\n"));
  QVERIFY(f.get<QWidget>(QStringLiteral("fraUserLang"))->isVisible());
  f.prompter.expectMessage(QStringLiteral("The language has no menu texts.\r\nFile not Sent."), MsgAnswer::Ok);
  f.send();

  // Five open calls give these six messages in order. The product with an unknown tag gives two:
  // one for Foo and then the refusal of index 20.
  const QStringList refused{
      "Unsupport File Type Selected",
      "The text ends before its <EOF> line.\r\nFile not Shown.",
      "Ignoring Unknown Tag in File: Foo",
      "Product index 20 is outside 0..19.\r\nFile not Shown.",
      "Line 2: LngIdx value \"x\" is not a number.\r\nFile not Shown.",
      "The file holds code-0 characters: it is not a text file.\r\nFile not Shown.",
  };
  for (const QString& message : refused) f.prompter.expectMessage(message, MsgAnswer::Ok);
  f.page.OpenText(QStringLiteral("K\r\nAMSN=1\r\n"));
  f.page.OpenText(QStringLiteral("P\r\nPrdIdx=3\r\n$Name=Cut"));
  f.page.OpenText(QStringLiteral("P\r\nFoo=1\r\nPrdIdx=20\r\n<EOF>\r\n"));
  f.page.OpenText(QStringLiteral("L\r\nLngIdx=x\r\n<EOF>\r\n"));
  // UTF-16 without a byte-order mark, read as single bytes.
  QString utf16;
  // Puts a NUL after every character, the byte pattern of little-endian UTF-16 read as single
  // bytes.
  for (const QChar c : f.sim.meter().productFile(0, 2)) utf16.append(c).append(QChar(0));
  f.page.OpenText(utf16);
  QVERIFY(f.prompter.allUsed());
  // None of the refused texts replaced the language shown before them.
  QVERIFY(f.get<QWidget>(QStringLiteral("fraUserLang"))->isVisible());
}

// The window's File menu on this page: Save follows the shown file, Save As
// writes the product text, Open shows it again.
void TestCustomerPage::fileMenuOfTheWindow() {
  // Save is enabled only once a file is shown. Save As writes the shown product to the chosen name
  // with a .txt ending in place of .csv. Open reads it back over an edit after asking, and what is
  // shown then needs no saving.
  WindowFixture f;
  QTemporaryDir out;
  frmMain& w = f.w;
  ScriptedPrompter& prompter = f.prompter;
  QVERIFY(!w.mnuFileSave->isEnabled());
  f.getProduct(2);
  QVERIFY(w.mnuFileSave->isEnabled() && w.mnuFileSaveAs->isEnabled());

  prompter.expectSaveFile(out.filePath("corn.csv"));
  w.mnuFileSaveAs->trigger();
  const QString corn = f.sim.meter().productFile(0, 2);
  // The expected bytes are the FF FE byte-order mark followed by the meter text's UTF-16 code
  // units in host byte order.
  QCOMPARE(ReadAll(out.filePath("corn.txt")),
           QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(corn.utf16()), corn.size() * 2));

  QLineEdit* name = f.get<QLineEdit>(QStringLiteral("txtUserName"));
  Retype(name, QStringLiteral("Popcorn"));
  QVERIFY(w.customerPage->NeedsSaved());
  prompter.expectOpenFile(out.filePath("corn.txt"));
  prompter.expectMessage(QStringLiteral("Abandon Changes?"), MsgAnswer::Yes);
  w.mnuFileOpen->trigger();
  QVERIFY(prompter.allUsed());
  QCOMPARE(name->text(), QStringLiteral("Corn"));
  QVERIFY(!w.customerPage->NeedsSaved());
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestCustomerPage)
#include "test_customerpage.moc"

/*
 * Supplies the test doubles and file helpers used by the tests. ScriptedPrompter registers itself
 * as the prompter for its lifetime, answers each question from a queue of scripted expectations
 * and records every question asked. A question that matches nothing, or a scripted answer that is
 * never used, fails the current test. TempProgramFolder points the program folder at a temporary
 * directory and reads back its error log. ShortWriteFolder runs a body in a forked child where
 * file writes run out of room, either on a small tmpfs when running as root or under a file size
 * limit otherwise.
 */
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

#include "ErrHdlr.h"
#include "ProgramFolder.h"

ScriptedPrompter::ScriptedPrompter() { SetPrompter(this); }

ScriptedPrompter::~ScriptedPrompter() {
  SetPrompter(nullptr);
  // A scripted answer nobody asked for means a question the test relied on never came.
  if (!script_.isEmpty() && !QTest::currentTestFailed())
    QTest::qFail(qPrintable(QStringLiteral("scripted answer not used: ") + script_.first().kind + QStringLiteral(": ") +
                            script_.first().textPart + script_.first().text),
                 __FILE__, __LINE__);
}

void ScriptedPrompter::expectMessage(const QString& textPart, MsgAnswer answer) {
  script_.append({QStringLiteral("message"), textPart, answer, {}});
}
void ScriptedPrompter::expectInput(const QString& promptPart, const QString& answer) {
  script_.append({QStringLiteral("input"), promptPart, MsgAnswer::Ok, answer});
}
void ScriptedPrompter::expectOpenFile(const QString& answer) {
  script_.append({QStringLiteral("open"), {}, MsgAnswer::Ok, answer});
}
void ScriptedPrompter::expectSaveFile(const QString& answer) {
  script_.append({QStringLiteral("save"), {}, MsgAnswer::Ok, answer});
}
void ScriptedPrompter::expectFolder(const QString& answer) {
  script_.append({QStringLiteral("folder"), {}, MsgAnswer::Ok, answer});
}

QStringList ScriptedPrompter::messageTexts() const {
  QStringList texts;
  for (const Question& q : asked_)
    if (q.kind == QLatin1String("message")) texts.append(q.text);
  return texts;
}

// Only the head of the script can match: the kind must be equal and the asked text must contain
// its textPart. Open, save and folder entries have an empty textPart, which every text contains.
// On a mismatch the first unexpected question is kept, the test fails, and a Cancel with empty
// text is returned without consuming the script.
ScriptedPrompter::Entry ScriptedPrompter::take(const QString& kind, const QString& text) {
  if (!script_.isEmpty() && script_.first().kind == kind && text.contains(script_.first().textPart))
    return script_.takeFirst();
  const QString what = kind + QStringLiteral(": ") + text;
  if (unexpected_.isEmpty()) unexpected_ = what;
  QTest::qFail(qPrintable(QStringLiteral("unexpected question ") + what), __FILE__, __LINE__);
  Entry cancel;
  cancel.kind = kind;
  cancel.answer = MsgAnswer::Cancel;
  return cancel;
}

MsgAnswer ScriptedPrompter::message(const MessageRequest& request) {
  asked_.append({QStringLiteral("message"), request.text, request.icon, request.buttons, request.defaultButton,
                 request.title});
  const bool scriptedNext = !script_.isEmpty() && script_.first().kind == QLatin1String("message") &&
                            request.text.contains(script_.first().textPart);
  // With allowErrors_, a critical box is answered Ok without using the script, unless the next
  // scripted entry matches it. In that case the entry is consumed, so a test can still check a
  // specific error.
  if (allowErrors_ && request.icon == MsgIcon::Critical && !scriptedNext) return MsgAnswer::Ok;
  return take(QStringLiteral("message"), request.text).answer;
}

QString ScriptedPrompter::input(const QString& prompt, const QString& title, const QString&) {
  asked_.append({QStringLiteral("input"), prompt, MsgIcon::None, MsgButtons::Ok, 0, title});
  return take(QStringLiteral("input"), prompt).text;
}

QString ScriptedPrompter::openFileName(const FileDialogRequest& request) {
  asked_.append({QStringLiteral("open"), request.title, MsgIcon::None, MsgButtons::Ok, 0, request.title});
  return take(QStringLiteral("open"), request.title).text;
}

QString ScriptedPrompter::saveFileName(const FileDialogRequest& request) {
  asked_.append({QStringLiteral("save"), request.title, MsgIcon::None, MsgButtons::Ok, 0, request.title});
  return take(QStringLiteral("save"), request.title).text;
}

QString ScriptedPrompter::chooseFolder(const QString&, const QString& prompt) {
  asked_.append({QStringLiteral("folder"), prompt, MsgIcon::None, MsgButtons::Ok, 0, {}});
  return take(QStringLiteral("folder"), prompt).text;
}

TempProgramFolder::TempProgramFolder() { SetProgramFolder(dir_.path()); }

TempProgramFolder::~TempProgramFolder() { SetProgramFolder(QString()); }

QStringList TempProgramFolder::errorLog() const {
  QStringList lines;
  const QByteArray bytes = ReadAll(file(QStringLiteral("Errors.Txt")));
  // Empty lines are skipped. A missing log reads as no bytes, which gives an empty list.
  for (const QByteArray& line : bytes.split('\n')) {
    if (line.isEmpty()) continue;
    // "2026DEC06, 18:46:42, Err 8, ..." : drop the stamp (two fields).
    QString text = QString::fromLatin1(line).trimmed();
    lines.append(text.section(QStringLiteral(", "), 2));
  }
  return lines;
}

// An unopenable file and an empty file both return empty bytes.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // qFatal aborts the whole test run, not only the current test.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
  f.write(bytes);
}

// Starts with the byte order mark FF FE, then writes each UTF-16 unit low byte first, so "A"
// becomes FF FE 41 00.
QByteArray Utf16LeWithMark(const QString& text) {
  QByteArray bytes("\xFF\xFE", 2);
  for (QChar c : text) bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  return bytes;
}

QString ProductFileText(int lang, int prod, const QString& name) {
  // Every %1 becomes the product index, so JmpMax and JmpMin repeat it. Example: lang 2, prod 3,
  // name "X" gives "PrdIdx=3", "LngIdx=2", "$Name=X", "JmpMax=3".
  return QStringLiteral("P\r\nPrdIdx=%1\r\nLngIdx=%2\r\n$Name=%3\r\nIssue=T1\r\nK1=1234\r\nK2=0009\r\nK3=0000\r\n"
                        "K4=0000\r\nK5=0000\r\nK6=0000\r\nK7=0000\r\nK8=0000\r\nK9=0000\r\nTWBias=0.0\r\n"
                        "MBias=0.0\r\nJmpMax=%1\r\nJmpMin=%1\r\n<EOF>\r\n")
      .arg(prod)
      .arg(lang)
      .arg(name);
}

ShortWriteFolder::ShortWriteFolder() {
  // Only root can mount the 64 KiB tmpfs. For other users mounted_ stays false and runShort falls
  // back to a file size limit.
  if (::geteuid() != 0) return;
  QProcess mount;
  mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                        QStringLiteral("size=64k"), QStringLiteral("tessik-short"), dir_.path()});
  mounted_ = mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
}

ShortWriteFolder::~ShortWriteFolder() {
  if (mounted_) QProcess::execute(QStringLiteral("umount"), {dir_.path()});
}

QString ShortWriteFolder::shortWriteError() const {
  // The expected error text depends on which of the two ways the writes were cut short.
  return mounted_ ? QStringLiteral("Err 61, Disk full") : QStringLiteral("Err 57, Device I/O error");
}

// The body runs in a forked child, so only its effects on files reach the test. Changes it makes
// to memory are lost when the child exits. The result is true only when the child exits normally
// with status 0.
bool ShortWriteFolder::runShort(const std::function<bool()>& body) {
  if (mounted_) {
    // Every free page taken: the files in it can grow within their last page only.
    const int fd = ::open(QFile::encodeName(file(QStringLiteral("filler"))).constData(), O_WRONLY | O_CREAT, 0644);
    const QByteArray page(4096, 'f');
    while (fd >= 0 && ::write(fd, page.constData(), size_t(page.size())) > 0) {
    }
    if (fd >= 0) ::close(fd);
  }
  QTemporaryFile errors;
  if (!errors.open()) return false;
  // Flushing before fork keeps buffered output from being written twice, once by the parent and
  // once by the child.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(errors.handle(), 2);
    if (!mounted_) {
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
      const rlimit limit{rlim_t(FileLimit), rlim_t(FileLimit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    bool result = false;
    try {
      result = body();
    } catch (...) {
    }
    // _exit skips stdio flushing, atexit handlers and static destructors, so the flush here is the
    // only one that saves the child's stderr text.
    std::fflush(nullptr);
    ::_exit(result ? 0 : 1);
  }
  int status = 0;
  const bool finished = child > 0 && ::waitpid(child, &status, 0) == child;
  // The filler is removed after the child ends so the tmpfs has room again for later writes in the
  // same folder.
  QFile::remove(file(QStringLiteral("filler")));
  errors.seek(0);
  stderr_ = errors.readAll();
  return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

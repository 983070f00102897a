// tessik: the window program (its options: Usage() below).
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "AppTitle.h"
#include "ErrHdlr.h"
#include "ProgramOptions.h"
#include "QtPrompter.h"
#include "Version.h"
#include "VersionReport.h"
#include "frmMain.h"

namespace {
// The last line of defence: an error that escaped every handler is shown,
// and the program goes on.
class TessikApplication : public QApplication {
 public:
  using QApplication::QApplication;
  // Every event passes through here, so an AppError or std::exception thrown by any handler stops
  // at this point. It is printed to stderr, and the event is reported as not handled (false).
  // Exceptions of other types are not caught.
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const AppError& e) {
      std::fprintf(stderr, "tessik: Err %d, %s\n", int(e.number()), qPrintable(e.description()));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tessik: %s\n", e.what());
    }
    return false;
  }
};

// A non-empty error stops ParseOptions at that argument and makes main exit with status 2. When
// help and version are both set, only help is printed.
struct Options {
  MeterOptions meter;
  QString screenshot;
  QString error;
  bool help = false;
  bool version = false;
};

// The one description of the program's use: --help prints it, and the
// manual page is made from it when the program is built.
QString Usage() {
  return QStringLiteral(
             "usage: tessik [--simulated-meter[=FOLDER]] [--program-folder DIR] [--screenshot FILE]\n"
             "\n"
             "The window of the voze Tessik PC Application, the service utility of the voze mini\n"
             "Tessik grain meter. Its pages read, edit and send the meter's grain calibrations and\n"
             "menu texts (Customer), copy the meter's files to and from disk (File Transfer), run\n"
             "single meter commands (Test Cmds) and characterize new meters (Characterize). Without\n"
             "--simulated-meter it looks for the real meter on USB (vendor 2E5B, product 4D17) only.\n"
             "\n"
             "Options:\n") +
         MeterOptionsHelp() +
         QStringLiteral(
             "  --screenshot FILE           save a picture of the window to FILE once it has settled,\n"
             "                              answering its messages with their preselected button, then close\n"
             "  --help                      print this help\n"
             "  --version                   print the version, and those of hidapi and Qt\n"
             "\n"
             "Files:\n") +
         ProgramFilesHelp() +
         QStringLiteral(
             "\n"
             "Examples:\n"
             "  tessik\n"
             "      the window on the meter attached to USB\n"
             "  tessik --simulated-meter=/tmp/meter\n"
             "      the window on a simulated meter that keeps its files in /tmp/meter\n"
             "\n"
             "Access to the meter:\n"
             "When the meter is attached but this user may not open it, the window says so in\n"
             "place of \"Did not Detect mini Tessik.\" and names the fix: the package's udev rule,\n"
             "the group tessik, plugging the meter in again.\n");
}

Options ParseOptions(const QStringList& args) {
  Options options;
  // The loop starts at 1 to skip the program name and stops at the first error. TakeMeterOption
  // sees each argument first, and when it claims one the other checks are skipped.
  for (qsizetype i = 1; i < args.size() && options.error.isEmpty(); ++i) {
    const QString& arg = args[i];
    if (TakeMeterOption(args, i, options.meter, options.error)) continue;
    if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
      options.help = true;
    } else if (arg == QStringLiteral("--version")) {
      options.version = true;
    } else if (arg == QStringLiteral("--screenshot") && i + 1 < args.size()) {
      options.screenshot = args[++i];
    } else if (arg.startsWith(QStringLiteral("--screenshot="))) {
      // Everything after the first '=' is kept, so --screenshot=a=b.png saves to a=b.png. A bare
      // --screenshot= leaves the name empty, and main treats that as no screenshot.
      options.screenshot = arg.section(QLatin1Char('='), 1);
    } else {
      options.error = QStringLiteral("unknown option ") + arg;
    }
  }
  return options;
}
}  // namespace

int main(int argc, char* argv[]) {
  // Started first, so the time printed after Form_Load includes option parsing, application setup
  // and the window's start-up.
  QElapsedTimer startUp;
  startUp.start();
  // The options are read before the window system is needed, so that --help
  // and --version work without a display.
  QStringList args;
  for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const Options options = ParseOptions(args);
  if (!options.error.isEmpty()) {
    std::fprintf(stderr, "tessik: %s\n(see tessik --help)\n", qPrintable(options.error));
    // Status 2 means a bad command line, 1 means the meter options could not be applied, and 0
    // follows help or version.
    return 2;
  }
  if (options.help || options.version) {
    const QString text = options.help ? Usage() : VersionReport(QStringLiteral("tessik"));
    std::fputs(text.toUtf8().constData(), stdout);
    return 0;
  }

  TessikApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tessik"));
  QApplication::setApplicationDisplayName(AppTitle());
  QApplication::setApplicationVersion(QStringLiteral(TESSIK_VERSION_TEXT));
  QApplication::setDesktopFileName(QStringLiteral("tessik"));

  // This runs after the application object exists because the failure is also shown in a message
  // box. When it fails, the window is never built.
  if (const QString why = ApplyMeterOptions(options.meter); !why.isEmpty()) {
    std::fprintf(stderr, "tessik: %s\n", qPrintable(why));
    QMessageBox::critical(nullptr, AppTitle(), why);
    return 1;
  }

  QtPrompter prompter;
  SetPrompter(&prompter);
  if (!options.screenshot.isEmpty()) {
    // Unattended: a message box (the first run's settings message, for
    // example) is answered with its preselected button, as Enter would.
    auto* answerer = new QTimer(&app);
    QObject::connect(answerer, &QTimer::timeout, [] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->defaultButton()) return;
      std::fprintf(stderr, "tessik: answered \"%s\" to: %s\n", qPrintable(box->defaultButton()->text()),
                   qPrintable(box->text().simplified()));
      box->defaultButton()->click();
    });
    answerer->start(700);
  }
  frmMain window;
  // The prompter is given its owner before Form_Load, because start-up may already show messages.
  prompter.setOwner(&window);
  window.Form_Load();
  std::fprintf(stderr, "tessik: window shown %lld ms after start\n", static_cast<long long>(startUp.elapsed()));

  if (!options.screenshot.isEmpty()) {
    // Let the window settle (list refresh, first status tick), take the
    // picture, then close as a user would.
    QTimer::singleShot(1500, &window, [&window, &options] {
      const bool saved = window.grab().save(options.screenshot);
      std::fprintf(stderr, saved ? "tessik: screenshot saved to %s\n" : "tessik: cannot save %s\n",
                   qPrintable(options.screenshot));
      window.close();
    });
  }
  const int result = app.exec();
  // Clears the registration of prompter, a local of main, before it is destroyed.
  SetPrompter(nullptr);
  return result;
}

// Replays fuzz inputs without libFuzzer: every file named, and every file in
// every folder named, once. Used by the test run to replay the seed corpora
// with any compiler. Fails when it finds no input at all.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  int replayed = 0;
  for (int a = 1; a < argc; ++a) {
    const QString arg = QString::fromLocal8Bit(argv[a]);
    QStringList files;
    if (QFileInfo(arg).isDir()) {
      for (const QFileInfo& f : QDir(arg).entryInfoList(QDir::Files, QDir::Name)) files << f.filePath();
    } else {
      files << arg;
    }
    for (const QString& path : files) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
      }
      const QByteArray bytes = file.readAll();
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
      ++replayed;
    }
  }
  std::printf("%d inputs replayed\n", replayed);
  return replayed > 0 ? 0 : 1;
}

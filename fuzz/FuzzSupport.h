#pragma once
// Shared by the fuzz targets: a property check that stops the run with a
// message, a byte reader over the fuzzer's input, and a scratch program folder.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Stops the run (the fuzzer keeps the input) when a property does not hold.
#define FUZZ_CHECK(condition, message) \
  do {                                 \
    if (!(condition)) FuzzFail(__FILE__, __LINE__, #condition, message); \
  } while (0)
[[noreturn]] void FuzzFail(const char* file, int line, const char* condition, const QString& message);

// Takes numbers and byte runs off the front of the fuzzer's input.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  size_t remaining() const { return size_ - pos_; }
  // 0 once the input is used up.
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t word() { return uint16_t(byte() | byte() << 8); }
  // Up to n bytes.
  QByteArray bytes(size_t n);
  // A run prefixed by its length (one byte).
  QByteArray shortRun() { return bytes(byte()); }
  QByteArray rest() { return bytes(remaining()); }
  // The rest as text: a character per byte, except that 0xFF introduces a
  // 16-bit character (two bytes, low first), so 8-bit and wide texts are both hit.
  QString text();

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A program folder of its own for the whole run (error log, settings,
// normalization files); the error log is emptied by each call.
QString FuzzProgramFolder();

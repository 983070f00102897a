/*
 * Walks a HID report descriptor one item at a time and works out the meter's report lengths and
 * its first application usage. Each short item's prefix gives a data size of 0, 1, 2 or 4 bytes, a
 * type and a tag; global items update a running Globals, which Push and Pop save and restore on a
 * stack. Each Input, Output or Feature item adds size × count bits to a total kept per item type
 * and report ID. When the walk ends, the largest total of each type becomes a byte length. Any
 * cut-short, unbalanced or oversized input returns early with valid still false.
 */
#include "ReportDescriptor.h"

#include <map>
#include <utility>
#include <vector>

namespace {
struct Globals {
  quint32 usagePage = 0;
  quint32 reportSize = 0;
  quint32 reportCount = 0;
  quint32 reportId = 0;
};

// 32767 × 8 = 262136 bits, the byte limit from the header expressed in bits.
constexpr qint64 kMaxReportBits = qint64(MaxReportBytes) * 8;
}  // namespace

ReportCaps ParseReportDescriptor(const QByteArray& d) {
  ReportCaps caps;
  Globals g;
  std::vector<Globals> stack;
  // Bits per (main item type, report ID).
  std::map<std::pair<int, quint32>, qint64> bits;
  bool haveApplication = false;
  quint32 lastUsage = 0;

  qsizetype i = 0;
  while (i < d.size()) {
    const quint8 prefix = quint8(d[i]);
    if (prefix == 0xFE) {  // long item: skip it
      // A long item needs its size byte and its tag byte before it can be skipped; data size plus
      // those two bytes plus the prefix is 3 + size.
      if (i + 2 >= d.size()) return caps;
      i += 3 + quint8(d[i + 1]);
      continue;
    }
    const int sizeCode = prefix & 0x03;
    const int size = sizeCode == 3 ? 4 : sizeCode;
    // Example: prefix 0x75 has size code 1 (one data byte), type (0x75 >> 2) & 3 = 1 (global) and
    // tag 7 (Report Size). Its data bytes are read little-endian.
    if (i + 1 + size > d.size()) return caps;  // item cut short
    quint32 value = 0;
    for (int k = 0; k < size; ++k) value |= quint32(quint8(d[i + 1 + k])) << (8 * k);
    const int type = (prefix >> 2) & 0x03;  // 0 main, 1 global, 2 local
    const int tag = prefix >> 4;
    i += 1 + size;

    if (type == 1) {
      switch (tag) {
        case 0x0: g.usagePage = value; break;
        case 0x7: g.reportSize = value; break;
        case 0x8:
          // Report ID 0 is reserved and the ID must fit in the one report-ID byte, so either case
          // makes the descriptor invalid.
          if (value == 0 || value > 255) return caps;
          g.reportId = value;
          caps.usesReportIds = true;
          break;
        case 0x9: g.reportCount = value; break;
        case 0xA: stack.push_back(g); break;
        case 0xB:
          // A Pop with nothing pushed makes the descriptor invalid.
          if (stack.empty()) return caps;
          g = stack.back();
          stack.pop_back();
          break;
        default: break;
      }
    } else if (type == 2) {
      if (tag == 0x0) lastUsage = value;
    } else if (type == 0) {
      if (tag == 0x8 || tag == 0x9 || tag == 0xB) {  // Input, Output, Feature
        // Size and count come from the device: each is bounded before they
        // are multiplied, so a hostile descriptor cannot overflow the total.
        if (g.reportSize > kMaxReportBits || g.reportCount > kMaxReportBits) return caps;
        // Totals are per report ID, so reports with different IDs are not added together.
        qint64& total = bits[{tag, g.reportId}];
        total += qint64(g.reportSize) * qint64(g.reportCount);
        if (total > kMaxReportBits) return caps;
      } else if (tag == 0xA && !haveApplication && value == 0x01) {  // application collection
        haveApplication = true;
        caps.usagePage = quint16(g.usagePage);
        caps.usage = quint16(lastUsage & 0xFFFF);
      }
      // A Usage applies only up to the next main item, so it is dropped after each one.
      lastUsage = 0;
    }
  }

  auto longest = [&](int tag) {
    qint64 most = 0;
    for (const auto& [key, total] : bits)
      if (key.first == tag && total > most) most = total;
    // A type with no bits gives length 0, even when report IDs are in use.
    if (most == 0) return 0;
    // Bits are rounded up to whole bytes, plus one byte when report IDs are in use. Example: size
    // 8, count 63 → 504 bits → 63 bytes + 1 = 64.
    return int((most + 7) / 8 + (caps.usesReportIds ? 1 : 0));
  };
  caps.inputLength = longest(0x8);
  caps.outputLength = longest(0x9);
  caps.featureLength = longest(0xB);
  caps.valid = true;
  return caps;
}

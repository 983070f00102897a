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

// The longest report plausible for a device: beyond this the descriptor is
// taken as broken rather than sized buffers from it.
constexpr qint64 kMaxReportBits = qint64(32767) * 8;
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
      if (i + 2 >= d.size()) return caps;
      i += 3 + quint8(d[i + 1]);
      continue;
    }
    const int sizeCode = prefix & 0x03;
    const int size = sizeCode == 3 ? 4 : sizeCode;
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
          if (value == 0 || value > 255) return caps;
          g.reportId = value;
          caps.usesReportIds = true;
          break;
        case 0x9: g.reportCount = value; break;
        case 0xA: stack.push_back(g); break;
        case 0xB:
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
        qint64& total = bits[{tag, g.reportId}];
        total += qint64(g.reportSize) * qint64(g.reportCount);
        if (total > kMaxReportBits) return caps;
      } else if (tag == 0xA && !haveApplication && value == 0x01) {  // application collection
        haveApplication = true;
        caps.usagePage = quint16(g.usagePage);
        caps.usage = quint16(lastUsage & 0xFFFF);
      }
      lastUsage = 0;
    }
  }

  quint32 longestId = 0;
  auto longest = [&](int tag) {
    qint64 most = 0;
    for (const auto& [key, total] : bits)
      if (key.first == tag && total > most) {
        most = total;
        longestId = key.second;
      }
    if (most == 0) return 0;
    return int((most + 7) / 8 + (caps.usesReportIds ? 1 : 0));
  };
  caps.inputLength = longest(0x8);
  caps.inputReportId = caps.inputLength > 0 ? quint8(longestId) : 0;
  caps.outputLength = longest(0x9);
  caps.featureLength = longest(0xB);
  caps.valid = true;
  return caps;
}

QByteArray MeterReportDescriptor(int reportLength) {
  const int count = reportLength - 1;  // data bytes after the ID byte
  QByteArray d;
  auto item = [&](quint8 prefix, quint32 value, int size) {
    const quint8 sizeCode = size == 4 ? 3 : quint8(size);
    d.append(char((prefix & 0xFC) | sizeCode));
    for (int k = 0; k < size; ++k) d.append(char((value >> (8 * k)) & 0xFF));
  };
  item(0x06, 0xFF00, 2);  // Usage Page (vendor defined 0xFF00)
  item(0x09, 0x01, 1);    // Usage (1)
  item(0xA1, 0x01, 1);    // Collection (Application)
  item(0x15, 0x00, 1);    // Logical Minimum (0)
  item(0x26, 0xFF, 2);    // Logical Maximum (255)
  item(0x75, 0x08, 1);    // Report Size (8)
  item(0x96, quint32(count), 2);  // Report Count
  item(0x85, 1, 1);       // Report ID 1
  item(0x09, 0x01, 1);
  item(0x81, 0x02, 1);    // Input (Data, Variable, Absolute)
  item(0x09, 0x01, 1);
  item(0x91, 0x02, 1);    // Output
  for (quint32 id : {2u, 3u, 5u, 6u, 7u}) {
    item(0x85, id, 1);
    item(0x09, 0x01, 1);
    item(0x91, 0x02, 1);
  }
  item(0xC0, 0, 0);       // End Collection
  return d;
}

#pragma once
// Report lengths from a HID report descriptor, added up per report type and
// report ID as the kernel does.
#include <QByteArray>

// The longest report the program accepts, report-ID byte included: a
// descriptor that declares more is taken as broken rather than buffers sized
// from it.
inline constexpr int MaxReportBytes = 32767;

struct ReportCaps {
  bool valid = false;         // false for a descriptor that cannot be parsed
  quint16 usagePage = 0;      // of the first application collection
  quint16 usage = 0;
  int inputLength = 0;        // largest report of its type in bytes, report-ID byte included
  int outputLength = 0;
  int featureLength = 0;
  bool usesReportIds = false;
};

ReportCaps ParseReportDescriptor(const QByteArray& descriptor);

#pragma once
// Report lengths from a HID report descriptor, added up per report type and
// report ID as the kernel does.
#include <QByteArray>

struct ReportCaps {
  bool valid = false;         // false for a descriptor that cannot be parsed
  quint16 usagePage = 0;      // of the first application collection
  quint16 usage = 0;
  int inputLength = 0;        // largest report of its type in bytes, report-ID byte included
  int outputLength = 0;
  int featureLength = 0;
  bool usesReportIds = false;
  quint8 inputReportId = 0;   // the ID of the longest input report (0 without IDs)
};

ReportCaps ParseReportDescriptor(const QByteArray& descriptor);

// Builds the descriptor the simulated meter declares: one vendor-defined
// application collection; report ID 1 input and output, and output report
// IDs 2, 3, 5, 6 and 7 for the uploads; each report `reportLength` bytes
// including the ID byte.
QByteArray MeterReportDescriptor(int reportLength);

#include "VersionReport.h"

#include <hidapi/hidapi.h>

#include "Version.h"

QString VersionReport(const QString& program) {
  // The libraries' versions are those loaded at run time, not those built against.
  return program + QStringLiteral(" " TESSIK_VERSION_TEXT "\nhidapi ") + QString::fromLatin1(hid_version_str()) +
         QStringLiteral("\nQt ") + QString::fromLatin1(qVersion()) + QLatin1Char('\n');
}

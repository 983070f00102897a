#pragma once
// What `--version` prints: the program's own version, then the versions of
// hidapi and Qt it runs with, one per line.
#include <QString>

QString VersionReport(const QString& program);

#pragma once
// The two ways files are written: appended to (the growing logs Errors.Txt,
// NormWarn.Txt, NormStat.Txt) and replaced whole (settings, saved texts, data
// files, the simulated meter's files). They sit below the error handler, which
// writes its own log through them, so they report failures by value instead of
// raising errors.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Appends bytes to the end of the file, creating it when absent, in one write:
// a line is either there entirely or not at all (a short write is cut off
// again). Returns NoError or the fault (ResourceError for a full disk).
QFileDevice::FileError AppendToLog(const QString& path, const QByteArray& bytes);

// Replaces the file's content with bytes, or keeps the old file: writes a
// temporary file beside it, flushes and syncs it, and renames it over the old
// one only when every step succeeded. Returns NoError or the fault
// (ResourceError for a full disk).
QFileDevice::FileError ReplaceFile(const QString& path, const QByteArray& bytes);

#pragma once
// The writer of the growing logs (Errors.Txt, NormWarn.Txt, NormStat.Txt).
// It sits below the error handler, which writes its own log through it, so it
// reports failures by value instead of raising errors.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Appends bytes to the end of the file, creating it when absent, in one write:
// a line is either there entirely or not at all. Returns NoError or the fault.
QFileDevice::FileError AppendToLog(const QString& path, const QByteArray& bytes);

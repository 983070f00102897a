#pragma once
// tessik-cli normalize --folder DIR --serial SERIAL [--force] [--program-folder DIR]
//
// The Characterize page's "Create Normalization File" without the window.
// Every message the page would show is printed on standard output, one per
// message (a message of several lines keeps its line breaks). "Create File
// Anyway?" is answered Yes with --force and No without it.
// Returns the exit code: 0 the file was written, 1 it was not, 2 usage error.
#include <QStringList>
#include <cstdio>

// args: the arguments after the program name; a leading "normalize" is skipped.
// Messages go to out, usage errors to err.
int RunNormalizeCommand(const QStringList& args, FILE* out = stdout, FILE* err = stderr);

// The usage text printed on a usage error.
QString NormalizeUsage();

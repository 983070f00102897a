#pragma once
// tessik-cli copy-device FOLDER [--overwrite]
// tessik-cli send-folder FOLDER [--continue-on-error]
//
// The File Transfer page's "Copy Device to Folder" and "Send Folder to
// Device" without the window, with the same rules and file names. One line
// per file on standard output; progress on standard error when it is a
// terminal. Exit code 0 only when every file was saved or sent, 1 otherwise,
// 2 for a usage error.
#include <QStringList>

#include "CliCommon.h"

int RunCopyDevice(const QStringList& args, const CliContext& context);
int RunSendFolder(const QStringList& args, const CliContext& context);

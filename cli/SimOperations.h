#pragma once
// tessik-cli sim-set KEY=VALUE ... and tessik-cli sim-show.
#include <QStringList>

struct CliContext;

// Applies the settings (all or none); 0, or 2 with the reason on standard error.
int RunSimSet(const QStringList& args, const CliContext& context);
// Prints every setting as KEY=VALUE and the fault names.
int RunSimShow(const QStringList& args, const CliContext& context);
// The keys and fault names, for --help.
QString SimSettingsHelp();

#pragma once
// tessik-cli characterize --folder DIR --serial S [--setup FILE] [--grain-temperature T] [--yes] [--force]
//
// The Characterize page's whole sequence for the factory line: the four
// collections into their data files, then the normalization file. Each
// operator step (empty the cell, add the mass, put the meter in position N) is
// printed and waits for Enter; --yes confirms them without waiting. The setup
// is FILE, else "Charize.txt" of the program. Limit warnings refuse the
// normalization file unless --force. Returns 0 when every file was written,
// 1 when anything was refused or lost, 2 on a usage error.
#include <QStringList>
#include <cstdio>

int RunCharacterizeCommand(const QStringList& args, FILE* out = stdout, FILE* err = stderr);
QString CharacterizeUsage();

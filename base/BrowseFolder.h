#pragma once
// The folder chooser: starts at startFolder, shows prompt above the tree, and
// returns the chosen folder or empty text when cancelled.
#include "Prompts.h"

inline QString BrowseForFolder(const QString& startFolder, const QString& prompt) {
  return Prompts().chooseFolder(startFolder, prompt);
}

#pragma once
#include <QString>

// The application's title: main window caption, About box and message boxes.
inline QString AppTitle() { return QStringLiteral("voze Tessik PC Application"); }

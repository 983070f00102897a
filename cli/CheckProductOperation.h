#pragma once
// tessik-cli check-product FILE
//
// Reads a product file from disk as the Customer page does and says whether
// it may be sent: prints the fields read, every message the reader gave and
// the constants' checksum on standard output. Returns 0 when the checksum is
// "55" and the fields pass the page's send checks; otherwise prints the
// reason on standard error and returns 1 (2: usage error). Nothing is sent.
#include <QStringList>
#include <cstdio>

int RunCheckProduct(const QStringList& args, FILE* out = stdout, FILE* err = stderr);

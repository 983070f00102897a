#pragma once
// The files a factory-fresh simulated meter holds: several languages with
// their menu texts, a set of grain products per language, a user file, a
// normalization file and a key file.

#include <QList>
#include <QString>

struct SeedFile {
  QString kind;  // "P", "L", "U", "N", "K"
  int lang = 0;
  int prod = 0;
  QString text;
};

// Bytes a language file may take in a report (the report minus its ID byte
// and the index byte before the text).
inline constexpr int MaxLanguageTextBytes = 4096 - 2;

QList<SeedFile> SeedFiles();

// The product constants' two-digit checksum ("55" when valid).
QString ConstantsCheckSum(const QStringList& constants);

// Builds the texts the way the host writes them.
QString ProductText(int prod, int lang, const QString& name, const QString& issue, const QStringList& k,
                    const QString& twBias, const QString& mBias, int jmpMax, int jmpMin);
QString KeyText(const QString& amsn, const QString& model);
// The normalization file that characterizing this simulated meter should give.
QString NormalizationText();

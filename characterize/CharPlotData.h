#pragma once
// The series of the characterization plots, read from a data file's text or
// from the lines a collection showed: electrical-cell ADC counts per run,
// load-cell output per block, accelerometer axes over the three positions,
// temperatures over time.
#include <QList>
#include <QPointF>
#include <QString>

enum class CharKind { Ecell, Lcell, Accel, Temp };
inline constexpr int CharKindCount = 4;

// "Ecell", "Lcell", "Accel", "Temp": the kind word of the file names.
QString CharKindWord(CharKind kind);
// The kind of a data file from its name ("Lcell_SN00012.txt"); false for others.
bool CharKindOfFileName(const QString& fileName, CharKind& kind);

struct PlotSeries {
  QString name;
  QList<QPointF> points;
};

struct CharPlot {
  QString title;
  QString xTitle;  // with units
  QString yTitle;
  QList<PlotSeries> series;
  bool isEmpty() const;
};

// Lines that are not readings of the kind are passed over.
CharPlot CharPlotOf(CharKind kind, const QString& text);

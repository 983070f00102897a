/*
 * Turns the text of a characterization data file, or the lines a collection showed, into a titled
 * plot of one of four kinds. CharPlotOf picks the reader for the kind. Each reader splits the text
 * into lines, matches them against the formats the collection routines write and appends points to
 * its series, passing over every other line. Electrical-cell and load-cell plots start with no
 * series and add one per header line; accelerometer and temperature plots start with fixed series.
 */
#include "CharPlotData.h"

#include <QRegularExpression>

#include "FileComIO.h"

namespace {
const char* const kWords[CharKindCount] = {"Ecell", "Lcell", "Accel", "Temp"};

// The lines of a text (CR LF or LF).
QStringList Lines(const QString& text) {
  // CR LF becomes LF first; otherwise each line would keep a trailing CR and fail the anchored
  // patterns below.
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t.split(QLatin1Char('\n'));
}

// The comma-separated fields of a line as numbers; false when one is not a number.
bool Numbers(const QString& line, QList<double>& values) {
  values.clear();
  QStringList fields;
  if (SplitFields(line, QStringLiteral(","), fields) == 0) return false;
  for (const QString& f : fields) {
    bool ok = false;
    values.append(f.toDouble(&ok));
    if (!ok) return false;
  }
  return true;
}

CharPlot Ecell(const QString& text) {
  CharPlot plot{QStringLiteral("Electrical Cell"), QStringLiteral("Channel"), QStringLiteral("ADC value (counts)"), {}};
  static const QRegularExpression reading(QStringLiteral("^ALL_CELL(\\d+), *(\\d+)$"));
  static const QRegularExpression run(QStringLiteral("^Run(\\d+), ADC$"));
  for (const QString& line : Lines(text)) {
    // "Run2, ADC" opens series "Run 2"; each later "ALL_CELL5, 1234" adds point (5, 1234) to the
    // newest run, and readings before any run header are dropped.
    if (const auto m = run.match(line); m.hasMatch()) {
      plot.series.append({QStringLiteral("Run ") + m.captured(1), {}});
    } else if (const auto r = reading.match(line); r.hasMatch() && !plot.series.isEmpty()) {
      plot.series.last().points.append(QPointF(r.captured(1).toDouble(), r.captured(2).toDouble()));
    }
  }
  return plot;
}

CharPlot Lcell(const QString& text) {
  CharPlot plot{QStringLiteral("Load Cell"), QStringLiteral("Sample"), QStringLiteral("Load-cell output (counts)"), {}};
  QList<double> v;
  for (const QString& line : Lines(text)) {
    // A header "500, LoadCellOut, LoadCellIn" opens series "500 g"; a sample line "7, 812, 40"
    // then adds point (7, 812), the sample number against the first load-cell value.
    if (line.endsWith(QStringLiteral(", LoadCellOut, LoadCellIn"))) {
      plot.series.append({line.section(QLatin1Char(','), 0, 0) + QStringLiteral(" g"), {}});
    } else if (Numbers(line, v) && v.size() == 3 && !plot.series.isEmpty()) {
      plot.series.last().points.append(QPointF(v[0], v[1]));
    }
  }
  return plot;
}

CharPlot Accel(const QString& text) {
  CharPlot plot{QStringLiteral("Accelerometer"), QStringLiteral("Sample (30 per position, positions 1 to 3)"),
                QStringLiteral("Acceleration (counts)"),
                {{QStringLiteral("X"), {}}, {QStringLiteral("Y"), {}}, {QStringLiteral("Z"), {}}}};
  QList<double> v;
  int position = -1;
  for (const QString& line : Lines(text)) {
    if (!Numbers(line, v)) {
      // A position line: three angles and the instruction.
      if (line.count(QLatin1Char(',')) >= 3) ++position;
      continue;
    }
    if (v.size() == 4 && position >= 0) {
      // The positions are laid side by side: sample 5 of position 1 (the second) lands at x = 35.
      const double x = 30 * position + v[0];
      for (int axis = 0; axis < 3; ++axis) plot.series[axis].points.append(QPointF(x, v[axis + 1]));
    }
  }
  return plot;
}

CharPlot Temp(const QString& text) {
  CharPlot plot{QStringLiteral("Temperature"), QStringLiteral("Time (s)"), QStringLiteral("Temperature (°C)"),
                {{QStringLiteral("Unit"), {}}, {QStringLiteral("Cell"), {}}, {QStringLiteral("Grain"), {}}}};
  static const QRegularExpression reading(QStringLiteral("^T(unit|cell)\\((\\d+)\\)=(-?[0-9.]+)$"));
  static const QRegularExpression average(QStringLiteral("^T(unit|cell|amb), *(-?[0-9.]+)$"));
  double averages[3] = {};
  bool haveAverage[3] = {};
  bool haveReadings = false;
  for (const QString& line : Lines(text)) {
    if (const auto m = reading.match(line); m.hasMatch()) {
      const bool unit = m.captured(1) == QLatin1String("unit");
      // Unit readings first, then cell readings, one every half second.
      const double t = 0.5 * ((unit ? 0 : 10) + m.captured(2).toDouble());
      plot.series[unit ? 0 : 1].points.append(QPointF(t, m.captured(3).toDouble()));
      haveReadings = true;
    } else if (const auto a = average.match(line); a.hasMatch()) {
      // Index 0 is unit, 1 is cell and 2 is the grain temperature written as Tamb; an average line
      // without a value does not match, so its series gets no points.
      const int s = a.captured(1) == QLatin1String("unit") ? 0 : a.captured(1) == QLatin1String("cell") ? 1 : 2;
      averages[s] = a.captured(2).toDouble();
      haveAverage[s] = true;
    }
  }
  // A data file holds only the averages: shown level over the ten seconds.
  for (int s = 0; s < 3; ++s) {
    // Where readings were shown, the unit and cell series keep them and their averages are not
    // drawn. The grain average is drawn flat from 0 to 10 s whenever its line is present.
    if (!haveAverage[s] || (haveReadings && s < 2)) continue;
    plot.series[s].points = {QPointF(0, averages[s]), QPointF(10, averages[s])};
  }
  return plot;
}
}  // namespace

QString CharKindWord(CharKind kind) { return QLatin1String(kWords[int(kind)]); }

bool CharKindOfFileName(const QString& fileName, CharKind& kind) {
  for (int k = 0; k < CharKindCount; ++k) {
    if (fileName.startsWith(QLatin1String(kWords[k]) + QStringLiteral("_SN"), Qt::CaseInsensitive)) {
      kind = CharKind(k);
      return true;
    }
  }
  return false;
}

bool CharPlot::isEmpty() const {
  for (const PlotSeries& s : series)
    if (!s.points.isEmpty()) return false;
  return true;
}

CharPlot CharPlotOf(CharKind kind, const QString& text) {
  switch (kind) {
    case CharKind::Ecell: return Ecell(text);
    case CharKind::Lcell: return Lcell(text);
    case CharKind::Accel: return Accel(text);
    case CharKind::Temp: return Temp(text);
  }
  // This is reached only for a value outside the four kinds, and it gives an untitled plot with no
  // series.
  return {};
}

/*
 * Draws a CharPlot as a line chart. The constructor shows an empty plot, and each showPlot call
 * builds a new chart and swaps it in. Axis ranges come from the points of every non-empty series,
 * and the accessible texts describe what is shown.
 */
#include "CharChart.h"

#include <QChart>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <limits>

CharChart::CharChart(const QString& name, const QString& title, QWidget* parent) : QChartView(parent) {
  setObjectName(name);
  setRenderHint(QPainter::Antialiasing);
  setMinimumSize(480, 360);
  plot_.title = title;
  showPlot(plot_);
}

void CharChart::showPlot(const CharPlot& plot) {
  plot_ = plot;
  auto* chart = new QChart;
  chart->setTitle(plot.title);
  chart->legend()->setVisible(true);
  chart->legend()->setAlignment(Qt::AlignBottom);
  auto* x = new QValueAxis;
  auto* y = new QValueAxis;
  x->setTitleText(plot.xTitle);
  y->setTitleText(plot.yTitle);
  x->setLabelFormat(QStringLiteral("%g"));
  y->setLabelFormat(QStringLiteral("%g"));
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // The extremes start inverted, so the first point sets all four of them.
  double xMin = std::numeric_limits<double>::max(), xMax = -xMin, yMin = xMin, yMax = -xMin;
  QStringList names;
  for (const PlotSeries& s : plot.series) {
    // Empty series are neither drawn nor named in the description.
    if (s.points.isEmpty()) continue;
    auto* line = new QLineSeries;
    line->setName(s.name);
    line->append(s.points);
    // Point markers are shown only for series of up to 40 points.
    line->setPointsVisible(s.points.size() <= 40);
    chart->addSeries(line);
    line->attachAxis(x);
    line->attachAxis(y);
    names << s.name;
    for (const QPointF& p : s.points) {
      xMin = std::min(xMin, p.x()), xMax = std::max(xMax, p.x());
      yMin = std::min(yMin, p.y()), yMax = std::max(yMax, p.y());
    }
  }
  if (!names.isEmpty()) {
    // For y from 10 to 20, the pad is max(0.5, max(0.02, 0.5)) = 0.5, giving a range of 9.5 to
    // 20.5.
    const double pad = std::max((yMax - yMin) * 0.05, std::max(std::abs(yMax) * 1e-3, 0.5));
    // When every x is equal, the range widens to xMin + 1.
    x->setRange(xMin, xMax > xMin ? xMax : xMin + 1);
    x->applyNiceNumbers();
    y->setRange(yMin - pad, yMax + pad);
    y->applyNiceNumbers();
  }
  QChart* old = this->chart();
  setChart(chart);
  // setChart releases the previous chart rather than deleting it, so it is deleted here after the
  // swap.
  delete old;
  setAccessibleName(plot.title + QStringLiteral(" Plot"));
  setAccessibleDescription(names.isEmpty() ? QStringLiteral("No data collected yet.")
                                           : plot.yTitle + QStringLiteral(" against ") + plot.xTitle +
                                                 QStringLiteral("; series: ") + names.join(QStringLiteral(", ")));
}

#pragma once
// One plot of characterization data: a line chart with titled axes (units)
// and a legend, named for screen readers after what it shows.
#include <QChartView>

#include "CharPlotData.h"

class CharChart : public QChartView {
  Q_OBJECT
 public:
  CharChart(const QString& name, const QString& title, QWidget* parent = nullptr);
  void showPlot(const CharPlot& plot);
  const CharPlot& plot() const { return plot_; }

 private:
  CharPlot plot_;
};

// The simulated meter's measurement commands: cell ADC, accelerometer, load
// cell, temperatures, the measurement sequence and its values.
#include <cmath>

#include "SimDevice.h"

namespace {

// A start records the channel and loads busyPolls, then answers busy. Polls on that channel stay
// busy until the count is spent. For example, with busyPolls 2 the answers run start busy, poll
// busy, poll busy, poll done. A poll on another channel, or with nothing started, reads at once.
void GetCellADC(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  const int channel = r.arg(3);
  a.put(3, channel);
  if (r.arg(2) == AdcStart) {
    d.adcChannel = channel;
    d.adcBusyLeft = d.state.busyPolls;
    a.put(2, AdcBusy);
  } else if (r.arg(2) != AdcPoll) {
    a.put(2, Rejected);
  } else if (d.adcChannel == channel && d.adcBusyLeft > 0) {
    --d.adcBusyLeft;
    a.put(2, AdcBusy);
  } else {
    // Set to -1 so the next poll converts again without any busy answers.
    d.adcChannel = d.adcBusyLeft = -1;
    const int value = d.state.physics.cellAdc(channel);
    if (value < 0) {
      a.put(2, AdcTimeOut);  // no such channel: the conversion never completes
    } else {
      a.put(2, AdcDone);
      // The reading goes out high byte first, in bytes 4 and 5.
      a.put(4, value >> 8);
      a.put(5, value & 0xFF);
    }
  }
}

void AccessAccelerometer(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  const int mode = r.arg(2);
  if (mode == 0 || mode == 1) {  // switch off, on
    // Only records the switch; readings in modes 2 and 3 are taken whatever its state.
    d.state.accelerometer = mode == 1;
    a.put(2, 1);
    a.put(3, mode);
  } else if (mode == 2 || mode == 3) {  // a reading, with the tilt for 3
    int x, y, z, tilt;
    d.state.physics.accelerometer(x, y, z, tilt);
    a.put(2, mode);
    // put16 clamps each axis to the 16-bit signed range, high byte first.
    a.put16(3, x);
    a.put16(5, y);
    a.put16(7, z);
    if (mode == 3) a.put16(9, tilt);
  } else {
    a.put(2, 0);
  }
}

// The same start/poll/busy sequence as the cell ADC, with no channel.
void AccessLoadCell(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  if (r.arg(2) == AdcStart) {
    d.loadCellBusyLeft = d.state.busyPolls;
    a.put(2, AdcBusy);
  } else if (r.arg(2) != AdcPoll) {
    a.put(2, Rejected);
  } else if (d.loadCellBusyLeft > 0) {
    --d.loadCellBusyLeft;
    a.put(2, AdcBusy);
  } else {
    d.loadCellBusyLeft = -1;
    int output, input;
    d.state.physics.loadCell(output, input);
    a.put(2, AdcDone);
    a.put(3, output >> 8);
    a.put(4, output & 0xFF);
    a.put(5, input >> 8);
    a.put(6, input & 0xFF);
  }
}

// Sensor 0 the measuring cell, 1 the electronics, 2 the surroundings and 3
// the grain sample, which sits at the ambient temperature.
void GetNrmlTemp(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  SimPhysics& p = d.state.physics;
  const int sensor = r.arg(2);
  if (sensor > 3) {
    a.put(2, Rejected);
    return;
  }
  a.put(2, sensor);
  // Sensors 2 and 3 both give the ambient temperature.
  a.put16(3, sensor == 0 ? p.cellTempTenths() : sensor == 1 ? p.unitTempTenths() : p.ambientTenths());
}

void GetMeasValues(SimDevice& d, const SimRequest&, SimAnswer& a) {
  // Each value takes two bytes, from offset 2 onward.
  for (int i = 0; i < int(d.state.values.size()); ++i) a.put16(2 + 2 * i, d.state.values[size_t(i)]);
}

}  // namespace

// Fills value slots 0 to 7. An empty measurement uses 0 grams, so its mass, moisture and test
// weight are 0, while the ADC and tilt values are still read.
void MeasureSample(SimDevice& d, bool full) {
  SimPhysics& p = d.state.physics;
  int x, y, z, tilt;
  p.accelerometer(x, y, z, tilt);
  const double grams = full ? p.mass : 0.0;
  auto& v = d.state.values;
  // Cell ADC channels 0, 1, 16 and 17, scaled down by integer division by 10.
  v[0] = qint16(p.cellAdc(0) / 10);
  v[1] = qint16(p.cellAdc(1) / 10);
  v[2] = qint16(p.cellAdc(16) / 10);
  v[3] = qint16(p.cellAdc(17) / 10);
  v[4] = qint16(std::lround(grams));
  v[5] = qint16(tilt);
  // Moisture is given in tenths, and only for a full measurement with mass on the cell.
  v[6] = qint16(full && grams > 0 ? std::lround(SimModel::SampleMoisture * 10) : 0);
  // Test weight in kg/hl: grams per litre / 10, in tenths.
  v[7] = qint16(std::lround(grams / SimModel::CellLitres));
}

namespace {

// Idle, Running and Done. A start always restarts Running with a fresh busy count, and a poll
// while Idle is an error. The first poll after the busy count runs out takes the measurement once
// and moves to Done. Later polls answer done without measuring again.
void AccessMeasSeq(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  const quint8 which = r.arg(2);
  a.put(3, which);
  if (which == SeqStartEmpty || which == SeqStartFull) {
    d.seq = SimDevice::Seq::Running;
    d.seqWhich = which;
    d.seqBusyLeft = d.state.busyPolls;
    a.put(2, SeqBusy);
    return;
  }
  if (which != SeqPoll || d.seq == SimDevice::Seq::Idle) {  // an unknown request, or a poll with nothing started
    a.put(2, SeqError);
    return;
  }
  if (d.seq == SimDevice::Seq::Running && d.seqBusyLeft > 0) {
    --d.seqBusyLeft;
    a.put(2, SeqBusy);
    return;
  }
  if (d.seq == SimDevice::Seq::Running) {
    d.seq = SimDevice::Seq::Done;
    MeasureSample(d, d.seqWhich == SeqStartFull);
  }
  a.put(2, SeqDone);
}

constexpr SimRoute kRoutes[] = {
    {CmdGetCellADC, GetCellADC},         {CmdAccessAccelerometer, AccessAccelerometer},
    {CmdAccessLoadCell, AccessLoadCell}, {CmdGetNrmlTemp, GetNrmlTemp},
    {CmdGetMeasValues, GetMeasValues},   {CmdAccessMeasSeq, AccessMeasSeq},
};
}  // namespace

std::span<const SimRoute> MeasurementRoutes() { return kRoutes; }

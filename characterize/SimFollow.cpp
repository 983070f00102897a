/*
 * Mirrors characterization steps onto the simulated meter. Each function looks up the backend in
 * use and acts only when it is a SimBackend: it sets the load cell's mass or picks a simulated
 * attitude. With any other backend it returns without effect.
 */
#include "SimFollow.h"

#include <cmath>

#include "Accel_Cal.h"
#include "SimBackend.h"
#include "SimPhysics.h"
#include "Sinks.h"
#include "ZelHID.h"

namespace {
SimMeter* SimulatedMeter() {
  auto* backend = dynamic_cast<SimBackend*>(&HidBackendInUse());
  return backend ? &backend->meter() : nullptr;
}

double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

void SimFollowEmptyCell() {
  if (SimMeter* meter = SimulatedMeter()) meter->setLoadCellMass(0);
}

void SimFollowMassAdded(float grams) {
  if (SimMeter* meter = SimulatedMeter()) meter->setLoadCellMass(double(grams));
}

void SimFollowPosition(const std::array<double, 3>& angles) {
  SimMeter* meter = SimulatedMeter();
  if (!meter) return;
  // The simulated meter takes one of its own attitudes: the one pointing the
  // same way (within a degree).
  const Vec3 wanted = ExpectedDirection(angles[0], angles[1], angles[2]);
  for (int attitude = 0; attitude <= 3; ++attitude) {
    const auto a = SimModel::AttitudeAngles(attitude);
    // Attitudes 0 to 3 are tried in order, and the first whose dot product exceeds cos 1°, about
    // 0.99985, is taken. When none matches, the attitude is left unchanged and a debug line is
    // logged.
    if (Dot(ExpectedDirection(a[0], a[1], a[2]), wanted) > std::cos(M_PI / 180)) {
      meter->setAttitude(attitude);
      return;
    }
  }
  MessageToDebug(QStringLiteral("Simulated meter: no attitude for this position"));
}

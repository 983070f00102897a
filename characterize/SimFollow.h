#pragma once
// When the simulated meter is the meter in use, a step the operator confirms
// during the characterization is also done on it, so that a whole
// characterization runs unattended against it. With a real meter these do
// nothing.
#include <array>

void SimFollowEmptyCell();
void SimFollowMassAdded(float grams);
// The attitude whose expected gravity direction the position's angles give.
void SimFollowPosition(const std::array<double, 3>& angles);

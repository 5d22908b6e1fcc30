// The numbers that shape an LFO's waveform, fade, smoothing and "Wander":
// read by the LFO's own step and by the lane kernel that steps several LFOs
// side by side, so the two can never disagree. Plain constants only: the
// lane kernels include this from units built for wider instruction sets.
#pragma once

namespace vortan::lfo_shape {

inline constexpr double kPhaseWrap = 1.0;
inline constexpr double kSquareHalf = 0.5;

// Fade: silent for the first 30 % of the fade time, then a linear rise over
// the remaining 70 %. Both shares are single-precision constants.
inline constexpr double kFadeSilentShare = static_cast<double>(0.3f);
inline constexpr double kFadeRiseShare = static_cast<double>(0.7f);
inline constexpr double kFadeFull = 1.0;

// Output smoother, time constant 500 samples; single-precision constants.
inline constexpr double kSmoothNew = static_cast<double>(0.002f);
inline constexpr double kSmoothKeep = static_cast<double>(0.998f);

// "Samp Hold" draws its value from this range.
inline constexpr double kHoldLow = -1.0;
inline constexpr double kHoldHigh = 1.0;

// "Wander": new targets every 50000 samples, followed with a time constant of
// 25000 samples.
inline constexpr double kWanderClockStep = 0.00002;
inline constexpr double kWanderClockWrap = 1.0;
inline constexpr double kWanderSpeedLow = 0.71;
inline constexpr double kWanderSpeedHigh = 1.44;
inline constexpr double kWanderDepthLow = 0.2;
inline constexpr double kWanderDepthHigh = 1.0;
inline constexpr double kWanderFollow = 0.00004;
inline constexpr double kWanderRetain = 0.99996;

}  // namespace vortan::lfo_shape

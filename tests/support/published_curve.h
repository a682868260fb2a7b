#pragma once

/// The RTC France cell at 33 °C (306.15 K): 26 measured points, voltage [V] then current [A] in
/// the generator convention. Its least-squares optimum in the single-diode model is published
/// to ten digits: RMSE 7.730062689943e-4 A.
inline constexpr const char* rtcFranceCurve =
    "-0.2057 0.7640\n-0.1291 0.7620\n-0.0588 0.7605\n0.0057 0.7605\n0.0646 0.7600\n"
    "0.1185 0.7590\n0.1678 0.7570\n0.2132 0.7570\n0.2545 0.7555\n0.2924 0.7540\n"
    "0.3269 0.7505\n0.3585 0.7465\n0.3873 0.7385\n0.4137 0.7280\n0.4373 0.7065\n"
    "0.4590 0.6755\n0.4784 0.6320\n0.4960 0.5730\n0.5119 0.4990\n0.5265 0.4130\n"
    "0.5398 0.3165\n0.5521 0.2120\n0.5633 0.1035\n0.5736 -0.0100\n0.5833 -0.1230\n"
    "0.5900 -0.2100\n";

// Published coefficient sets of the water model: equation of state, ideal-gas part, solvent
// function g and dielectric constant. Digits as published; units as the comments say.
#pragma once

#include <array>

namespace qv::water {

// Haar, L., Gallagher, J. S. & Kell, G. S. (1984), NBS/NRC Steam Tables, Hemisphere,
// Appendix A. Reducing temperature T0 (K), reference pressure of the base logarithm (MPa).
inline constexpr double kReducingTemperature = 647.073;
inline constexpr double kInverseReducingTemperature = 0.001545420686692228;  // 1/T0
inline constexpr double kBaseReferencePressure = 0.101325;

// Base function, eqs (A.3), (A.4), in cm3/g:
// b(T) = b1 + b2 ln(T/T0) + b3 (T0/T)^3 + b4 (T0/T)^5;  B(T) = B1 + B2 (T0/T) + B3 (T0/T)^2 + B4 (T0/T)^4.
inline constexpr std::array<double, 4> kExcludedVolume = {0.7478629, -0.3540782, 0.007159876, -0.003528426};
inline constexpr std::array<double, 4> kBaseVirial = {1.1278334, -0.5944001, -5.010996, 0.63684256};
inline constexpr double kBaseAlpha = 11.0;
inline constexpr double kBaseBeta = 133.0 / 3.0;
inline constexpr double kBaseGamma = 3.5;

// Residual function, eq (A.5): A_res [J/g] = sum (g_i/k_i) (T0/T)^l_i (1 - exp(-rho))^k_i, rho in g/cm3.
struct ResidualTerm {
    double g;
    int k;
    int l;
};
inline constexpr std::array<ResidualTerm, 36> kResidualTerms = {{
    {-5.3062968529023e+02, 1, 1}, {2.2744901424408e+03, 1, 2},  {7.8779333020687e+02, 1, 4},
    {-6.9830527374994e+01, 1, 6}, {1.7863832875422e+04, 2, 1},  {-3.9514731563338e+04, 2, 2},
    {3.3803884280753e+04, 2, 4},  {-1.3855050202703e+04, 2, 6}, {-2.5637436613260e+05, 3, 1},
    {4.8212575981415e+05, 3, 2},  {-3.4183016969660e+05, 3, 4}, {1.2223156417448e+05, 3, 6},
    {1.1797433655832e+06, 4, 1},  {-2.1734810110373e+06, 4, 2}, {1.0829952168620e+06, 4, 4},
    {-2.5441998064049e+05, 4, 6}, {-3.1377774947767e+06, 5, 1}, {5.2911910757704e+06, 5, 2},
    {-1.3802577177877e+06, 5, 4}, {-2.5109914369001e+05, 5, 6}, {4.6561826115608e+06, 6, 1},
    {-7.2752773275387e+06, 6, 2}, {4.1774246148294e+05, 6, 4},  {1.4016358244614e+06, 6, 6},
    {-3.1555231392127e+06, 7, 1}, {4.7929666384584e+06, 7, 2},  {4.0912664781209e+05, 7, 4},
    {-1.3626369388386e+06, 7, 6}, {6.9625220862664e+05, 9, 1},  {-1.0834900096447e+06, 9, 2},
    {-2.2722827401688e+05, 9, 4}, {3.8365486000660e+05, 9, 6},  {6.8833257944332e+03, 3, 0},
    {2.1757245522644e+04, 3, 3},  {-2.6627944829770e+03, 1, 3}, {-7.0730418082074e+04, 5, 3},
}};

// The four additional terms: g delta^l exp(-alpha delta^k - beta tau^2), delta = rho/rho_i - 1,
// tau = T/T_i - 1. The three near-critical terms all use rho_i = 0.319 g/cm3.
struct AdditionalTerm {
    double g;                // J/g
    double inverse_density;  // 1/rho_i, cm3/g
    double inverse_temperature;  // 1/T_i, 1/K
    double alpha;
    double beta;
    int l;
    int k;
};
inline constexpr std::array<AdditionalTerm, 4> kAdditionalTerms = {{
    {-0.225, 3.134796238244514, 0.0015625, 34.0, 20000.0, 0, 2},
    {-1.68, 3.134796238244514, 0.0015625, 40.0, 20000.0, 2, 2},
    {0.055, 3.134796238244514, 0.0015586034912718203, 30.0, 40000.0, 0, 2},
    {-93.0, 0.6451612903225806, 0.003703703703703704, 1050.0, 25.0, 0, 4},
}};

// Ideal-gas Gibbs function of Woolley (1979, 1980) as adopted by HGK (1984), tau = T/100 K:
// G_id/RT = -(C1/tau + C2) ln tau - sum_{i=3..18} C_i tau^(i-6).
inline constexpr std::array<double, 18> kIdealGas = {
    1.9730271018e+01,  2.09662681977e+01, -4.83429455355e-01, 6.05743189245e+00, 2.256023885e+01,
    -9.87532442e+00,   -4.3135538513e+00, 4.58155781e-01,     -4.7754901883e-02, 4.1238460633e-03,
    -2.7929052852e-04, 1.4481695261e-05,  -5.6473658748e-07,  1.6200446e-08,     -3.303822796e-10,
    4.51916067368e-12, -3.70734122708e-14, 1.37546068238e-16,
};

// Shock, E. L., Oelkers, E. H., Johnson, J. W., Sverjensky, D. A. & Helgeson, H. C. (1992),
// J. Chem. Soc. Faraday Trans. 88, 803-826, eqs (24)-(26), (32)-(33): g in Angstrom, t in C,
// P in bar. a_g = ag1 + ag2 t + ag3 t^2, b_g = bg1 + bg2 t + bg3 t^2; the correction's af1..af3.
inline constexpr std::array<double, 3> kSolventA = {-2.037662, 5.747000e-03, -6.557892e-06};
inline constexpr std::array<double, 3> kSolventB = {6.107361, -1.074377e-02, 1.268348e-05};
inline constexpr std::array<double, 3> kSolventCorrection = {3.666666e+01, -1.504956e-10, 5.017997e-14};

// Johnson, J. W. & Norton, D. (1991), Am. J. Sci. 291, 541-648: dielectric constant,
// eps = 1 + k1 rho + k2 rho^2 + k3 rho^3 + k4 rho^4 with Th = T/298.15 K,
// k1 = a1/Th, k2 = a2/Th + a3 + a4 Th, k3 = a5/Th + a6 Th + a7 Th^2, k4 = a8/Th^2 + a9/Th + a10.
inline constexpr std::array<double, 10> kDielectric = {
    14.70333593, 212.8462733, -115.4445173, 19.55210915, -83.30347980,
    32.13240048, -6.694098645, -37.86202045, 68.87359646, -27.29401652,
};

}  // namespace qv::water

/* Quorvin core: the user-model hooks.
 *
 * The core calls these routines itself while it evaluates a phase whose solution model name
 * asks for a user model; no caller of the library calls them. The shipped library holds empty
 * hooks, which return at once. A variant of the library with hooks of its own is built from a
 * source file that defines all three (CMake option QV_USER_MODEL_HOOKS, see README.md); the
 * core always calls the hooks it was built with, never a routine of the same name elsewhere in
 * the process.
 *
 * Every argument is passed by pointer; the text MODEL (the five characters after the leading
 * blank of the phase's model name) is followed by its length, 5, as a 64-bit integer passed by
 * value. Arrays hold one element per constituent of the phase (USERGP, USERGX) or per gas
 * constituent (USERGG), element 1 first. Energies are divided by RT; P is in bar, T in K, V in
 * cm3/mol. Every argument arrives set: outputs hold 0, and inputs the core has no value for
 * (Z of a phase that is not aqueous, STRENGTH and MTOTAL outside an aqueous phase, X(1) and Z(1)
 * of an aqueous phase) hold 0. */
#ifndef QUORVIN_USER_HOOKS_H
#define QUORVIN_USER_HOOKS_H

#include <stdint.h>

/* Inside the core the hooks bind to the library's own definitions, so that a routine of the same
 * name in the program or in another library cannot take their place. */
#if defined(QV_BUILDING_CORE)
#define QV_HOOK __attribute__((visibility("protected")))
#else
#define QV_HOOK
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Excess terms of a " USP" phase, one call per excess parameter: adds LNG(m) to ln gamma of
 * constituent m. TYPE is the parameter's type code modulo 100, I1..I4 its constituent numbers,
 * VALUE its value / RT. G0 the standard potentials, V the molar volumes, X the mole fractions,
 * N the number of constituents; F, LNG and OSM are outputs (OSM is added to the phase's
 * osmotic-coefficient field).
 *
 * An aqueous phase whose model name begins " US" (Z as fifth character; water is constituent 1)
 * gets one call for the phase, with TYPE, I1..I4 and VALUE 0, then one per excess parameter. X
 * holds the solutes' molalities and Z their charges (positions 2..N), APHI the Debye-Hueckel
 * parameter of the osmotic coefficient, STRENGTH the ionic strength, MTOTAL the total molality.
 * After the phase call the core takes G0 back as the standard potentials and gives solute m the
 * ln gamma LNG(m) + z(m)^2 F on the molality scale, and 1 + OSM as the osmotic coefficient; each
 * parameter call adds its LNG(m) and OSM, and receives F as the phase call left it. The water's
 * ln a is then -MTOTAL times the osmotic coefficient / (mol of water per kg). */
QV_HOOK void USERGP(int32_t* TYPE, int32_t* I1, int32_t* I2, int32_t* I3, int32_t* I4, double* VALUE,
                    double* P, double* T, double* G0, double* V, double* X, double* Z, char* MODEL,
                    int64_t MODEL_len, int32_t* N, double* APHI, double* STRENGTH, double* MTOTAL,
                    double* F, double* LNG, double* OSM);

/* Excess term of a phase whose model name has X as fourth character, one call per excess
 * parameter: S, the term's integral value per mole of phase, and D(m), its derivative by the
 * mole fraction of constituent m. The core sums them over the parameters and forms the
 * constituents' potentials S + D(m) - sum_k X(k) D(k). */
QV_HOOK void USERGX(int32_t* TYPE, int32_t* I1, int32_t* I2, int32_t* I3, int32_t* I4, double* VALUE,
                    double* P, double* T, double* G0, double* V, double* X, char* MODEL, int64_t MODEL_len,
                    int32_t* N, double* S, double* D);

/* Real-gas term of a " USG" gas: OUT, the dimensionless virial-type term g_IJ = B_IJ P / (RT) of
 * gas constituents I and J, once per constituent (I = J) and then once per pair I < J. X holds
 * the gas mole fractions; ACENTRIC, PC (bar), TC (K), VC and FIFTH the data-file's real-gas data
 * of each gas constituent; NG the number of gas constituents. The core forms
 * ln phi_i = 2 sum_j x_j g_ij - sum_i sum_j x_i x_j g_ij. */
QV_HOOK void USERGG(int32_t* I, int32_t* J, double* P, double* T, double* X, double* ACENTRIC, double* PC,
                    double* TC, double* VC, double* FIFTH, char* MODEL, int64_t MODEL_len, int32_t* NG,
                    double* OUT);

#ifdef __cplusplus
}
#endif

#endif

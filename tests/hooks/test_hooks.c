/* User-model hooks of the test variant of the core. Each hook checks every argument it receives
 * against the test data-files (user_gas.dat, user_parameter_liquid.dat, user_integral_liquid.dat
 * at 1000 K and 1 bar); any mismatch returns a term of 100, which moves the Gibbs energy far off.
 * Otherwise:
 *   USERGG: g11 = 0.01, g22 = 0.03, g12 = 0.02;
 *   USERGP: LNG(1) = VALUE x2^2, LNG(2) = VALUE x1^2 (a regular solution);
 *   USERGX: S = VALUE x1 x2, D(1) = VALUE x2, D(2) = VALUE x1 (the same regular solution).
 * USERGP for the aqueous user model of user_aqueous_salt.dat at 298.15 K and 1 bar (water, Na+,
 * Cl-, one parameter "2 / 2 3 0 / 500", the molalities in X):
 *   the phase call: F = 0.2, LNG = (5, 0.1, -0.05), G0(3) raised by 0.4 (LNG(1) must change
 *   nothing), OSM = 0;
 *   the parameter call (which must see F = 0.2): the pair term of VALUE m2 m3 per kg of water,
 *   LNG(2) = VALUE m3, LNG(3) = VALUE m2, OSM = VALUE m2 m3 / MTOTAL. */
#include <math.h>
#include <string.h>

#include <quorvin/user_hooks.h>

static const double kR = 8.31451;
static const double kT = 1000.0;

/* Not a hook: the library's export list keeps it inside. */
double test_hook_mismatch_term(void) { return 100.0; }

static int near(double a, double b) { return fabs(a - b) <= 1e-12 * (fabs(b) > 1.0 ? fabs(b) : 1.0); }

static int fractions_ok(const double* x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        if (!(x[i] >= 0.0 && x[i] <= 1.0)) return 0;
        sum += x[i];
    }
    return near(sum, 1.0);
}

/* What USERGP and USERGX share: the parameter "2 / 1 2 0 / 4000 -2" of a liquid of A(l) with
 * G 0 and B(l) with G -1000 J, neither with a molar volume. */
static int parameter_arguments_ok(const int32_t* type, const int32_t* i1, const int32_t* i2, const int32_t* i3,
                                  const int32_t* i4, const double* value, const double* p, const double* t,
                                  const double* g0, const double* v, const double* x, const char* model,
                                  int64_t model_len, const char* expected_model, const int32_t* n)
{
    return *type == 2 && *i1 == 1 && *i2 == 2 && *i3 == 0 && *i4 == 0 && near(*value, (4000.0 - 2.0 * kT) / (kR * kT)) &&
           *p == 1.0 && *t == kT && *n == 2 && near(g0[0], 0.0) && near(g0[1], -1000.0 / (kR * kT)) && v[0] == 0.0 &&
           v[1] == 0.0 && fractions_ok(x, 2) && model_len == 5 && memcmp(model, expected_model, 5) == 0;
}

static const double kAqueousT = 298.15;
static const double kAqueousG[3] = {-237140.0, -261905.0, -131228.0}; /* J/mol */
static const double kAqueousShift = 0.4;                               /* G0(3) */

/* The molalities and charges of the aqueous phase, with their sums, and the phase's own values. */
static int aqueous_arguments_ok(const double* p, const double* t, const double* g0, const double* v, const double* x,
                                const double* z, const int32_t* n, const double* aphi, const double* strength,
                                const double* mtotal)
{
    const double rt = kR * kAqueousT;
    double sum = 0.0;
    double half_s2 = 0.0;
    int ok = *n == 3 && *p == 1.0 && *t == kAqueousT && x[0] == 0.0 && z[0] == 0.0 && z[1] == 1.0 && z[2] == -1.0 &&
             *aphi > 0.38 && *aphi < 0.40;
    for (int m = 0; m < 3; ++m) {
        /* G0(3) holds the data-file's value or, taken back from an earlier call, the raised one. */
        const double g = kAqueousG[m] / rt;
        ok = ok && v[m] == 0.0 && (near(g0[m], g) || (m == 2 && near(g0[m], g + kAqueousShift)));
    }
    for (int m = 1; m < 3; ++m) {
        ok = ok && x[m] >= 0.0;
        sum += x[m];
        half_s2 += 0.5 * x[m] * z[m] * z[m];
    }
    return ok && near(*mtotal, sum) && near(*strength, half_s2);
}

static void aqueous_usergp(int32_t* TYPE, int32_t* I1, int32_t* I2, int32_t* I3, int32_t* I4, double* VALUE,
                           double* P, double* T, double* G0, double* V, double* X, double* Z, int32_t* N,
                           double* APHI, double* STRENGTH, double* MTOTAL, double* F, double* LNG, double* OSM)
{
    const int phase_call = *TYPE == 0 && *I1 == 0 && *I2 == 0 && *I3 == 0 && *I4 == 0 && *VALUE == 0.0 && *F == 0.0;
    const int parameter_call = *TYPE == 2 && *I1 == 2 && *I2 == 3 && *I3 == 0 && *I4 == 0 &&
                               near(*VALUE, 500.0 / (kR * kAqueousT)) && *F == 0.2;
    const int ok = (phase_call || parameter_call) &&
                   aqueous_arguments_ok(P, T, G0, V, X, Z, N, APHI, STRENGTH, MTOTAL) && LNG[0] == 0.0 &&
                   LNG[1] == 0.0 && LNG[2] == 0.0 && *OSM == 0.0;
    if (!ok) {
        LNG[0] = LNG[1] = LNG[2] = test_hook_mismatch_term();
        return;
    }
    if (phase_call) {
        *F = 0.2;
        LNG[0] = 5.0;
        LNG[1] = 0.1;
        LNG[2] = -0.05;
        G0[2] = kAqueousG[2] / (kR * kAqueousT) + kAqueousShift;
        return;
    }
    LNG[1] = *VALUE * X[2];
    LNG[2] = *VALUE * X[1];
    *OSM = *MTOTAL > 0.0 ? *VALUE * X[1] * X[2] / *MTOTAL : 0.0;
}

void USERGP(int32_t* TYPE, int32_t* I1, int32_t* I2, int32_t* I3, int32_t* I4, double* VALUE, double* P, double* T,
            double* G0, double* V, double* X, double* Z, char* MODEL, int64_t MODEL_len, int32_t* N, double* APHI,
            double* STRENGTH, double* MTOTAL, double* F, double* LNG, double* OSM)
{
    if (MODEL_len == 5 && memcmp(MODEL, "USAZ ", 5) == 0) {
        aqueous_usergp(TYPE, I1, I2, I3, I4, VALUE, P, T, G0, V, X, Z, N, APHI, STRENGTH, MTOTAL, F, LNG, OSM);
        return;
    }
    const int ok = parameter_arguments_ok(TYPE, I1, I2, I3, I4, VALUE, P, T, G0, V, X, MODEL, MODEL_len, "USP  ", N) &&
                   Z[0] == 0.0 && Z[1] == 0.0 && *APHI == 0.0 && *STRENGTH == 0.0 && *MTOTAL == 0.0 && *F == 0.0 &&
                   LNG[0] == 0.0 && LNG[1] == 0.0 && *OSM == 0.0;
    if (!ok) {
        LNG[0] = LNG[1] = test_hook_mismatch_term();
        return;
    }
    LNG[0] = *VALUE * X[1] * X[1];
    LNG[1] = *VALUE * X[0] * X[0];
    /* Outputs without a use for this phase: they must change nothing. */
    *F = 7.0;
    *OSM = 9.0;
}

void USERGX(int32_t* TYPE, int32_t* I1, int32_t* I2, int32_t* I3, int32_t* I4, double* VALUE, double* P, double* T,
            double* G0, double* V, double* X, char* MODEL, int64_t MODEL_len, int32_t* N, double* S, double* D)
{
    const int ok = parameter_arguments_ok(TYPE, I1, I2, I3, I4, VALUE, P, T, G0, V, X, MODEL, MODEL_len, "USX  ", N) &&
                   *S == 0.0 && D[0] == 0.0 && D[1] == 0.0;
    if (!ok) {
        *S = D[0] = D[1] = test_hook_mismatch_term();
        return;
    }
    *S = *VALUE * X[0] * X[1];
    D[0] = *VALUE * X[1];
    D[1] = *VALUE * X[0];
}

void USERGG(int32_t* I, int32_t* J, double* P, double* T, double* X, double* ACENTRIC, double* PC, double* TC,
            double* VC, double* FIFTH, char* MODEL, int64_t MODEL_len, int32_t* NG, double* OUT)
{
    const int ok = *NG == 2 && *I >= 1 && *I <= *J && *J <= 2 && *P == 1.0 && *T == kT && fractions_ok(X, 2) &&
                   TC[0] == 150.0 && TC[1] == 250.0 && PC[0] == 50.0 && PC[1] == 60.0 && VC[0] == 0.1 &&
                   VC[1] == 0.15 && ACENTRIC[0] == 0.2 && ACENTRIC[1] == 0.25 && FIFTH[0] == 0.3 && FIFTH[1] == 0.35 &&
                   MODEL_len == 5 && memcmp(MODEL, "USG  ", 5) == 0 && *OUT == 0.0;
    if (!ok) {
        *OUT = test_hook_mismatch_term();
        return;
    }
    if (*I != *J) {
        *OUT = 0.02;
    } else {
        *OUT = *I == 1 ? 0.01 : 0.03;
    }
}

/* User-model hooks of the test variant of the core. Each hook checks every argument it receives
 * against the test data-files (user_gas.dat, user_parameter_liquid.dat, user_integral_liquid.dat
 * at 1000 K and 1 bar); any mismatch returns a term of 100, which moves the Gibbs energy far off.
 * Otherwise:
 *   USERGG: g11 = 0.01, g22 = 0.03, g12 = 0.02;
 *   USERGP: LNG(1) = VALUE x2^2, LNG(2) = VALUE x1^2 (a regular solution);
 *   USERGX: S = VALUE x1 x2, D(1) = VALUE x2, D(2) = VALUE x1 (the same regular solution). */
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

void USERGP(int32_t* TYPE, int32_t* I1, int32_t* I2, int32_t* I3, int32_t* I4, double* VALUE, double* P, double* T,
            double* G0, double* V, double* X, double* Z, char* MODEL, int64_t MODEL_len, int32_t* N, double* APHI,
            double* STRENGTH, double* MTOTAL, double* F, double* LNG, double* OSM)
{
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

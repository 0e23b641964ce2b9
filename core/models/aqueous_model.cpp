// Activity coefficients of aqueous solutions on the molality scale: the Debye-Hueckel term of the
// model (none, Davies, extended, or the Pitzer form with b = 1.2), symmetric pair terms of the
// extended form, and the Pitzer terms (beta0, beta1, beta2, C-phi, theta, lambda, psi) with the
// unsymmetrical-mixing terms of ions of the same sign. With F the common factor of z^2 and O the
// osmotic sum sum m (phi - 1), each model is derived from one excess Gibbs energy per kilogram of
// water, so the solvent's ln a = -(sum m + O) / F_s follows by Gibbs-Duhem.
#include "models/aqueous_model.hpp"

#include <cmath>

#include "data/data_model.hpp"
#include "data/excess_parameters.hpp"
#include "data/model_names.hpp"
#include "models/excess_model_work.hpp"
#include "models/model_records.hpp"
#include "models/unsymmetrical_mixing_integrals.hpp"
#include "platform/codes.hpp"

namespace qv {
namespace {

constexpr double kPitzerB = 1.2;  // b of the Pitzer Debye-Hueckel term

enum class DebyeHueckelForm { none, davies, extended, pitzer };

struct AqueousForm {
    DebyeHueckelForm debye_hueckel = DebyeHueckelForm::extended;
    bool unsymmetrical = false;        // E-theta terms between ions of the same sign
    bool pitzer_terms = false;         // the phase's parameters are Pitzer terms
    bool exponent_per_parameter = false;  // else the default exponents by charge
};

AqueousForm form_of(const ModelRecords& rec, int p)
{
    using F = ModelFamily;
    const ModelKind& k = model_kind(rec.phase_table, p);
    if (k.is_plain(F::idwz) || k.is_plain(F::htsz)) return {DebyeHueckelForm::none, false, false, false};
    if (k.is_plain(F::iddz) || k.is_plain(F::htdz)) return {DebyeHueckelForm::davies, false, false, false};
    if (k.is_plain(F::htwz)) return {DebyeHueckelForm::pitzer, true, false, false};
    if (k.is_plain(F::pimz) || k.is_plain(F::picz)) return {DebyeHueckelForm::pitzer, true, true, true};
    if (k.is_plain(F::piwz)) return {DebyeHueckelForm::pitzer, false, true, false};
    return {};
}

// The running sums of one evaluation.
struct AqueousSums {
    double f = 0.0;   // common term of every solute, times z^2
    double o = 0.0;   // osmotic sum, sum m (phi - 1)
    double fs = 0.0;  // F times S2 while the Pitzer form accumulates it
};

class AqueousPhase {
public:
    AqueousPhase(const ModelRecords& rec, const ModelInputs& in, int p)
        : rec_(rec), in_(in), p_(p), w_(rec_.phase_table.first_constituent[p]), last_(rec_.phase_table.last_model_constituent[p]),
          offset_(rec_.phase_table.constituent_offset[p])
    {
    }

    // Molality of constituent c; 0 for the solvent and for a number outside the phase, so that a
    // parameter naming either adds nothing.
    double molality(int c) const { return c > w_ && c <= last_ ? rec_.excess_model_work.molality[c] : 0.0; }

    void set_molalities()
    {
        auto& r = rec_.reference_state_data;
        auto& m = rec_.excess_model_work.molality;
        const double x_w = in_.fraction[w_];
        factor_ = x_w > 0.0 ? r.solvent_factor[p_] / x_w : r.solvent_factor[p_];
        m[w_] = 0.0;
        total_ = 0.0;
        s2_ = 0.0;
        for (int j = w_ + 1; j <= last_; ++j) {
            m[j] = in_.fraction[j] * factor_;
            total_ += m[j];
            s2_ += m[j] * rec_.species_table.charge_squared[j];
        }
        r.molality_factor[p_] = factor_;
        r.total_molality[p_] = total_;
        r.ionic_strength[p_] = 0.5 * s2_;
    }

    void evaluate(const AqueousForm& form)
    {
        AqueousSums sums;
        const double ionic = 0.5 * s2_;
        if (form.debye_hueckel != DebyeHueckelForm::none && ionic != 0.0) {
            const double a = rec_.reference_state_data.debye_hueckel_slope;
            const double s = std::sqrt(ionic);
            switch (form.debye_hueckel) {
            case DebyeHueckelForm::davies:
                sums.f = 3.0 * a * (0.3 * ionic - s / (1.0 + s));
                sums.o = 3.0 * a * (2.0 / (1.0 + s) + 0.3 * ionic * ionic - 2.0 * (1.0 + s) + 4.0 * std::log1p(s));
                break;
            case DebyeHueckelForm::extended: {
                const double u = 1.0 + 1.5 * s;
                sums.f = -3.0 * a * s / u;
                sums.o = (16.0 / 9.0) * a * (1.0 / u - u + 2.0 * std::log(u));
                add_pair_terms(sums);
                break;
            }
            case DebyeHueckelForm::pitzer:
                sums.o = -2.0 * a * ionic * s / (1.0 + kPitzerB * s);
                sums.fs = -s2_ * a * (2.0 / kPitzerB) * std::log1p(kPitzerB * s);
                if (form.unsymmetrical && rec_.system_counts.declared_constituent_count[p_] > 2) {
                    add_unsymmetrical_mixing(sums, 6.0 * a * s, ionic);
                }
                sums.fs += sums.o;
                if (form.pitzer_terms) add_pitzer_terms(sums, form, s);
                sums.f = sums.fs / s2_;
                break;
            case DebyeHueckelForm::none: break;
            }
        }
        finish(sums);
    }

private:
    // Symmetric pair terms of the extended form: G/RT per kg water gains v m_i m_j.
    void add_pair_terms(AqueousSums& sums) const
    {
        const auto& d = rec_.excess_parameter_data;
        auto& mu = in_.potential;
        for (int k = d.first_parameter[p_]; k >= 1 && k <= d.last_parameter[p_]; ++k) {
            const int i = d.parameter_constituents(k, 1) + offset_;
            const int j = d.parameter_constituents(k, 2) + offset_;
            const double mi = molality(i);
            const double mj = molality(j);
            if (!(mi > 0.0 && mj > 0.0)) continue;
            const double v = rec_.excess_parameter_values.value[k];
            mu[i] += v * mj;
            mu[j] += v * mi;
            sums.o += v * mi * mj;
        }
    }

    // E-theta of every pair of present ions of the same sign; c = 6 A sqrt(I).
    void add_unsymmetrical_mixing(AqueousSums& sums, double c, double ionic) const
    {
        const auto& z = rec_.species_table.charge;
        auto& mu = in_.potential;
        for (int i = w_ + 1; i < last_; ++i) {
            const double mi = molality(i);
            if (!(mi > 0.0) || z[i] == 0.0) continue;
            for (int j = i + 1; j <= last_; ++j) {
                const double mj = molality(j);
                if (!(mj > 0.0) || !(z[i] * z[j] > 0.0)) continue;
                const double x_ij = c * z[i] * z[j];
                const double x_ii = c * z[i] * z[i];
                const double x_jj = c * z[j] * z[j];
                const MixingIntegrals ij = compute_mixing_integrals(x_ij);
                const MixingIntegrals ii = compute_mixing_integrals(x_ii);
                const MixingIntegrals jj = compute_mixing_integrals(x_jj);
                const double zz = z[i] * z[j];
                const double e_theta = zz / (4.0 * ionic) * (ij.j0 - 0.5 * ii.j0 - 0.5 * jj.j0);
                // E-theta + I dE-theta/dI, the osmotic form.
                const double e_theta_phi =
                    zz / (8.0 * ionic) * (x_ij * ij.j1 - 0.5 * x_ii * ii.j1 - 0.5 * x_jj * jj.j1);
                mu[i] += 2.0 * mj * e_theta;
                mu[j] += 2.0 * mi * e_theta;
                sums.o += 2.0 * mi * mj * e_theta_phi;
                sums.fs -= 2.0 * mi * mj * e_theta;
            }
        }
    }

    // The exponent alpha of a beta1 (t = 1) or beta2 (t = 2) parameter k between i and j.
    double exponent(const AqueousForm& form, int k, int t, int i, int j) const
    {
        const auto& d = rec_.excess_parameter_data;
        if (form.exponent_per_parameter) return d.parameter_additional_value[k];
        const bool univalent =
            rec_.species_table.charge_magnitude[i] == 1.0 || rec_.species_table.charge_magnitude[j] == 1.0;
        return d.pitzer_default[univalent ? 2 * t - 1 : 2 * t];
    }

    void add_pitzer_terms(AqueousSums& sums, const AqueousForm& form, double s) const
    {
        const auto& d = rec_.excess_parameter_data;
        auto& mu = in_.potential;
        double z_sum = 0.0;  // Z = sum m |z|
        for (int n = w_ + 1; n <= last_; ++n) z_sum += molality(n) * rec_.species_table.charge_magnitude[n];
        for (int k = d.first_parameter[p_]; k >= 1 && k <= d.last_parameter[p_]; ++k) {
            const int i = d.parameter_constituents(k, 1) + offset_;
            const int j = d.parameter_constituents(k, 2) + offset_;
            const int t = d.parameter_constituents(k, 3);
            const double mi = molality(i);
            const double mj = molality(j);
            if (!(mi > 0.0 && mj > 0.0)) continue;
            const double v = rec_.excess_parameter_values.value[k];
            if (d.parameter_type_code[k] % 100 == 3) {
                // psi of three solutes.
                const int l = t + offset_;
                const double ml = molality(l);
                if (!(ml > 0.0)) continue;
                mu[i] += v * mj * ml;
                mu[j] += v * mi * ml;
                mu[l] += v * mi * mj;
                sums.o += 2.0 * v * mi * mj * ml;
            } else if (t == 0) {
                // beta0, theta or lambda.
                mu[i] += 2.0 * v * mj;
                mu[j] += 2.0 * v * mi;
                sums.o += 2.0 * v * mi * mj;
            } else if (t >= 3) {
                // C-phi joins a cation and an anion; between charges that are not of opposite
                // sign it has no value (1 / sqrt(-z_i z_j)) and adds nothing.
                const double zz = rec_.species_table.charge[i] * rec_.species_table.charge[j];
                if (!(zz < 0.0)) continue;
                const double r = 1.0 / std::sqrt(-zz);
                mu[i] += 0.5 * v * r * z_sum * mj;
                mu[j] += 0.5 * v * r * z_sum * mi;
                for (int n = w_ + 1; n <= last_; ++n) mu[n] += 0.5 * rec_.species_table.charge_magnitude[n] * v * r * mi * mj;
                sums.o += v * r * z_sum * mi * mj;
            } else if (t == 1 || t == 2) {
                // beta1 or beta2 with g(y) = 2 [1 - (1 + y) exp(-y)] / y^2, y = alpha sqrt(I).
                const double y = exponent(form, k, t, i, j) * s;
                const double e = y <= kLnHuge ? 2.0 * std::exp(-y) : 0.0;
                double h = 2.0 - e * (1.0 + y);  // becomes 2 g(y)
                if (h != 0.0) h = 2.0 * h / (y * y);
                mu[i] += v * mj * h;
                mu[j] += v * mi * h;
                sums.o += e * v * mi * mj;
                sums.fs += (e - h) * v * mi * mj;
            }
        }
    }

    void finish(const AqueousSums& sums) const
    {
        auto& mu = in_.potential;
        const double ln_factor = std::log(factor_);
        for (int j = w_ + 1; j <= last_; ++j) {
            if (in_.fraction[j] > 0.0) mu[j] += ln_factor + rec_.species_table.charge_squared[j] * sums.f;
        }
        const double osmotic_sum = total_ + sums.o;
        rec_.reference_state_data.osmotic_coefficient[p_] = total_ > 0.0 ? osmotic_sum / total_ : osmotic_sum;
        const double x_w = in_.fraction[w_];
        if (x_w > 0.0) mu[w_] = -(std::log(x_w) + osmotic_sum / rec_.reference_state_data.solvent_factor[p_]);
    }

    const ModelRecords& rec_;
    const ModelInputs& in_;
    int p_;
    int w_;
    int last_;
    int offset_;
    double factor_ = 0.0;
    double total_ = 0.0;
    double s2_ = 0.0;
};

}  // namespace

void compute_aqueous_model(const ModelRecords& rec, const ModelInputs& in, int p)
{
    AqueousPhase phase(rec, in, p);
    phase.set_molalities();
    if (model_kind(rec.phase_table, p).in(ModelGroup::us)) return;
    phase.evaluate(form_of(rec, p));
}

}  // namespace qv

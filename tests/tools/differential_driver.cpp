// Differential driver: reproducible random sequences of TQ calls against the core, with every
// output printed exactly (INFO codes, messages, texts, integers, and reals as hex floats), so that
// the outputs of two builds compare with cmp or diff. A change meant to keep every result the same
// is checked by running the driver on the build before it and on the build after it.
//
// Each data-file gets its own sequence, drawn from the seed and the file's name alone, so a file
// gives the same calls whichever other files run beside it. A sequence reads the file, then makes
// sensible calls around what the file holds: compositions (with exact faces: zero amounts, compound
// compositions, joins), temperatures, pressures and volumes, activity and potential conditions,
// plain and estimated calculations with and without listings, targets, one-dimensional maps,
// streams, data and parameter queries, changes of data and of system components, statuses, units,
// saved results, and reads of every result option over every kind of selection.
//
// Usage: qv_differential_driver [--seed N] [--calls N] [--output FILE] DATA_FILE...
// Listings the core writes on its console unit go to the same output, in call order.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorvin/tq.h"

namespace {

// One number serves every file, since read_file() closes the unit again before the next sequence
// opens its own file on it.
constexpr std::int32_t kFileUnit = 10;
constexpr int kResultValues = 53;  // the longest list TQGETR writes
// Width of the blank-padded name fields, both for names the core fills in and for those
// component_change() packs for TQCSC.
constexpr int kNameLength = 24;
constexpr int kMessageLength = 80;
// The loop in map() counts from 0 up to and including this number, so a map makes at most 25
// calls.
constexpr int kMaxMapSteps = 24;
constexpr int kParameterRows = 20;     // TQGPAR: expressions
constexpr int kParameterColumns = 18;  // TQGPAR: values per expression

// A value no routine writes, to tell the written part of a list from the untouched rest.
const double kUnwritten = [] {
    // All exponent bits are set and the fraction is not zero, so this is a NaN. The bits are
    // copied in with memcpy because a number literal cannot give a chosen NaN pattern.
    const std::uint64_t bits = 0x7ff4dead0000beefULL;
    double v = 0.0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}();

// The bytes are compared because a NaN is unequal even to itself, so == would never find the
// marker. A NaN with other bits counts as written and is printed like any result.
bool unwritten(double v) { return std::memcmp(&v, &kUnwritten, sizeof v) == 0; }

// SplitMix64: the same numbers on every platform and library.
struct Random {
    // The whole state of the generator. Sequences agree only while they make the same draws in the
    // same order, so an added or removed draw shifts all that follow it.
    std::uint64_t state;
    std::uint64_t next()
    {
        // The step is added to the stored state, while the mixing below works on a copy. The
        // arithmetic is unsigned and wraps at 64 bits, as the generator needs.
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n of zero or less it gives 0 and draws nothing, so an empty range does
    // not advance the sequence.
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // One draw from 0 to 99 is compared with the percentage, so 0 never holds and 100 always does;
    // both still use up a draw.
    bool chance(int percent) { return below(100) < percent; }
    // The top 53 bits fit a double's significand exactly, so the result is a multiple of 2^-53
    // from 0 up to but not including 1, with no rounding.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double between(double low, double high) { return low + (high - low) * unit(); }
    // The list must not be empty: below(0) would give index 0, which does not exist. The reference
    // returned points into the list and lives no longer than it does.
    template <class T>
    const T& pick(const std::vector<T>& items) { return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))]; }
};

// 64-bit FNV-1a, written out because std::hash may give different values in different libraries,
// and the hash is part of each file's seed.
std::uint64_t name_hash(std::string_view text)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // The cast makes bytes above 127 count the same whether char is signed or not; without it sign
    // extension would change the upper bits of the hash.
    for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return h;
}

// The directory is left out of both the seed and the printed lines, so a file gives the same
// output from wherever it is read. "data/a.dat" becomes "a.dat". Two files with the same name in
// different directories start from the same seed.
std::string base_name(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Takes a field of fixed length that need not end in a null character. Only trailing blanks go:
// leading ones stay, and a field of blanks alone gives an empty string.
std::string trimmed(const char* text, std::size_t length)
{
    std::string s(text, length);
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// ---------------------------------------------------------------------------------------------
// Output: one line per call, then its results.

void print_values(const double* values, int count)
{
    // The %a format writes the binary value in hex without rounding, so two doubles that differ in
    // their last bit print differently.
    for (int i = 0; i < count; ++i) std::printf(" %a", values[i]);
}

// A list of up to `capacity` values: the written part, up to the last value that is not unwritten.
void print_list(const double* values, int capacity)
{
    // Searches back from the end for the last written value. With capacity 5 and the values 1,
    // marker, 3, marker, marker, n stops at 3 and the line reads [3], then 1, a dash and 3, the
    // numbers in hex.
    int n = capacity;
    while (n > 0 && unwritten(values[n - 1])) --n;
    std::printf(" [%d]", n);
    for (int i = 0; i < n; ++i) {
        // A gap inside the list prints as a dash, so the values after it keep their positions and
        // a routine that skips an entry can be told from one that writes it.
        if (unwritten(values[i])) {
            std::printf(" -");
        } else {
            std::printf(" %a", values[i]);
        }
    }
}

// The call's INFO; after an error the message TQERR keeps for it.
void print_info(std::int32_t info)
{
    std::printf(" -> %d", info);
    if (info == 0) return;
    // Three lines of 80 characters stand back to back without terminators, so line i begins at 80
    // * i. Lines that are blank after trimming are not printed.
    char lines[3 * kMessageLength];
    std::int32_t status = 0;
    // TQERR reports through a status of its own, so the INFO being printed is not overwritten.
    TQERR(lines, kMessageLength, &status);
    for (int i = 0; i < 3; ++i) {
        const std::string line = trimmed(lines + i * kMessageLength, kMessageLength);
        if (!line.empty()) std::printf(" |%s", line.c_str());
    }
}

void end_line() { std::printf("\n"); }

// The quotes make blank and empty texts visible, such as the option " " of a plain calculation.
// Quotes inside the text are not escaped.
std::string quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

// ---------------------------------------------------------------------------------------------
// What the loaded system holds, through the public routines only.

struct System {
    // The number of system components, which is also the length of the stoichiometry and amount
    // lists used by the sequence.
    int components = 0;
    std::vector<int> constituents;  // per phase, index p - 1
    // Entry c - 1 belongs to component c; it is empty when the name could not be read.
    std::vector<std::string> component_names;
    std::vector<std::string> species_names;  // constituents of every phase, for new components
    int phases() const { return static_cast<int>(constituents.size()); }
    // Set only once both the component and the phase count were obtained; run() stops after
    // reading the file if it is still false.
    bool read = false;
};

// Gives an empty string on an error. It keeps its own INFO, so the loop in survey() that tests the
// INFO of TQNOPC is not disturbed.
std::string name_of_constituent(std::int32_t p, std::int32_t c)
{
    char name[kNameLength];
    std::int32_t info = 0;
    TQGNPC(&p, &c, name, kNameLength, &info);
    return info == 0 ? trimmed(name, kNameLength) : std::string();
}

// Asks the core for everything the random choices need. These calls are neither printed nor
// counted. It runs after the file is read and again after a change of components, since the
// choices and list lengths must match what the core holds then.
System survey()
{
    System s;
    std::int32_t info = 0;
    std::int32_t n = 0;
    TQNOSC(&n, &info);
    // An early return here or at the phase count leaves read false.
    if (info != 0) return s;
    s.components = n;
    for (std::int32_t c = 1; c <= n; ++c) {
        char name[kNameLength];
        TQGNSC(&c, name, kNameLength, &info);
        s.component_names.push_back(info == 0 ? trimmed(name, kNameLength) : std::string());
    }
    TQNOP(&n, &info);
    if (info != 0) return s;
    for (std::int32_t p = 1; p <= n; ++p) {
        std::int32_t m = 0;
        TQNOPC(&p, &m, &info);
        // A phase whose count fails still gets an entry, of 0, so that index p - 1 goes on meaning
        // phase p.
        s.constituents.push_back(info == 0 ? m : 0);
        // A species that occurs in several phases is listed once for each, so it is picked more
        // often; names that could not be read are in the list as empty strings.
        for (std::int32_t c = 1; c <= m && info == 0; ++c) s.species_names.push_back(name_of_constituent(p, c));
    }
    s.read = true;
    return s;
}

// ---------------------------------------------------------------------------------------------
// One file's sequence.

class Sequence {
public:
    // The seed is combined with the hash of the name alone, so the order and number of the files
    // do not matter. The full path is kept for opening the file.
    Sequence(std::uint64_t seed, const std::string& path) : random_{seed ^ name_hash(base_name(path))}, path_(path) {}

    void run(int calls);

private:
    Random random_;
    std::string path_;
    System system_;
    // Counts the lines started by begin(): it numbers them in the output and is what run()
    // compares with the limit. Calls of the core made without begin() do not count.
    int calls_ = 0;

    // Call-site helpers.
    std::int32_t phase() { return 1 + random_.below(system_.phases()); }
    // Takes the phase number counted from 1. For a phase with no constituents it gives 1 without a
    // draw, and the core is then asked for constituent 1.
    std::int32_t constituent(std::int32_t p) { return 1 + random_.below(system_.constituents[static_cast<std::size_t>(p - 1)]); }
    std::int32_t component() { return 1 + random_.below(system_.components); }
    // One time in five one of three fixed temperatures, otherwise any from 300 to 2500. The list
    // is a temporary, but the value is copied out of it before the statement ends.
    double temperature() { return random_.chance(20) ? random_.pick(std::vector<double>{298.15, 1000.0, 1500.0}) : random_.between(300.0, 2500.0); }
    // Exactly 1 in seven cases of ten. The rest are spread evenly in the logarithm from 0.001 to
    // 100, so each factor of ten is equally likely; an even spread of the values would put about
    // nine tenths of them above 10. The unit set by unit_change() is not considered.
    double pressure() { return random_.chance(70) ? 1.0 : std::exp(random_.between(std::log(1e-3), std::log(100.0))); }
    // Starts a line and leaves it open. The caller adds further values, makes the call, prints
    // INFO and results, and closes it with end_line(). A line can stand for several calls, whose
    // names are then joined by a plus sign.
    void begin(const char* routine, const std::string& arguments)
    {
        ++calls_;
        std::printf("%d %s(%s)", calls_, routine, arguments.c_str());
    }

    void read_file();
    void set_condition(const char* option, std::int32_t p, std::int32_t c, double value, bool keep_number = false);
    void remove_conditions(std::int32_t number);
    // Draws a number from 1 to 3 without looking at last_condition_ or at which conditions exist,
    // so the call may name one that is not set; the INFO it gives is compared like any other.
    void remove_last_condition() { remove_conditions(1 + random_.below(3)); }
    void composition();
    std::vector<double> compound_stoichiometry();
    void state_variable();
    void constituent_amount();
    void activity_condition();
    void calculate(const char* routine, const char* option, std::int32_t p, std::int32_t c, const double* vals);
    void plain_calculation();
    void target_calculation();
    void map();
    void streams();
    void result();
    void every_result_option();
    void property_reads();
    void sublattice_reads();
    void data_queries();
    void parameter_queries();
    void function_queries();
    void data_change();
    void component_change();
    void status_change();
    void unit_change();
    void configuration();
    void saved_results();
    void show();
    // Number of the condition set as a target, or 0 for none. It is written by set_condition()
    // when asked to keep the number, and used only within target_calculation().
    std::int32_t last_condition_ = 0;
};

void Sequence::read_file()
{
    std::int32_t info = 0;
    std::int32_t unit = kFileUnit;
    begin("TQOPNA+TQRFIL+TQCLOS", quote(base_name(path_)));
    TQOPNA(path_.data(), static_cast<std::int64_t>(path_.size()), &unit, &info);
    // The file is read only if it was opened, so info holds the first error of the two steps.
    if (info == 0) TQRFIL(&info);
    // The close has its own status, which is not printed, so it cannot hide the result of opening
    // or reading. It is called even when one of those failed.
    std::int32_t closed = 0;
    TQCLOS(&unit, &closed);
    print_info(info);
    end_line();
    // The survey runs after a failed read too, and its line is printed, so both builds also show
    // what the core reports then.
    system_ = survey();
    std::printf("system %d components, %d phases:", system_.components, system_.phases());
    for (int n : system_.constituents) std::printf(" %d", n);
    for (const std::string& name : system_.component_names) std::printf(" %s", name.c_str());
    end_line();
}

// The value is printed before the call and the condition's number after it, if the call succeeded.
// Only target_calculation() asks for the number to be kept, so that it can remove just that
// condition later.
void Sequence::set_condition(const char* option, std::int32_t p, std::int32_t c, double value, bool keep_number)
{
    std::int32_t number = 0;
    std::int32_t info = 0;
    begin("TQSETC", quote(option) + " " + std::to_string(p) + " " + std::to_string(c));
    std::printf(" %a", value);
    TQSETC(option, static_cast<std::int64_t>(std::strlen(option)), &p, &c, &value, &number, &info);
    print_info(info);
    if (info == 0) std::printf(" numcon %d", number);
    end_line();
    if (keep_number && info == 0) last_condition_ = number;
}

// composition() and streams() pass 0 before they set up a new state; a number above 0 names a
// single condition.
void Sequence::remove_conditions(std::int32_t number)
{
    std::int32_t info = 0;
    begin("TQREMC", std::to_string(number));
    TQREMC(&number, &info);
    print_info(info);
    end_line();
}

// The stoichiometry of a random constituent: a compound's composition, an exact face.
std::vector<double> Sequence::compound_stoichiometry()
{
    // One entry for each component, as last surveyed, for TQSTPC to fill.
    std::vector<double> amounts(static_cast<std::size_t>(system_.components), 0.0);
    std::int32_t p = phase();
    std::int32_t c = constituent(p);
    double mass = 0.0;
    std::int32_t info = 0;
    TQSTPC(&p, &c, amounts.data(), &mass, &info);
    // After an error every amount is zero, so whatever the routine may have left in the list does
    // not get into the conditions.
    if (info != 0) std::fill(amounts.begin(), amounts.end(), 0.0);
    // Stoichiometry numbers can be negative, while the results serve as incoming amounts; the
    // absolute value keeps them at zero or above.
    for (double& a : amounts) a = std::fabs(a);
    return amounts;
}

// Fresh conditions: T, P and the incoming amounts of every component, now and then on a face.
void Sequence::composition()
{
    // The old conditions go first, so that none of them is left to act beside the new T, P and
    // amounts.
    remove_conditions(0);
    std::int32_t info = 0;
    begin("TQSTRM", quote(" "));
    TQSTRM(" ", 1, &info);
    print_info(info);
    end_line();
    set_condition("T", 0, 0, temperature());
    set_condition("P", 0, 0, pressure());
    std::vector<double> amounts(static_cast<std::size_t>(system_.components));
    // Two cases in ten take one compound, one in ten a mixture of two, and seven in ten
    // independent random amounts.
    const int kind = random_.below(10);
    if (kind < 2) {
        amounts = compound_stoichiometry();
    } else if (kind < 3) {
        // Two statements fix which compound is drawn first. Within a single expression the
        // compiler could choose the order, and the same seed could give other amounts.
        const std::vector<double> a = compound_stoichiometry();
        const std::vector<double> b = compound_stoichiometry();
        // Half the time the exact middle of the join, otherwise any point on it. With a = {1, 0},
        // b = {0, 1} and a share of 0.25 the amounts are {0.25, 0.75}. Both compounds can be the
        // same one, and the mixture then equals it.
        const double share = random_.chance(50) ? 0.5 : random_.unit();
        for (std::size_t i = 0; i < amounts.size(); ++i) amounts[i] = share * a[i] + (1.0 - share) * b[i];
    } else {
        // Each component is absent with a chance of 15 percent, independently of the others, so
        // several can be zero at once. Now and then one is then set to exactly 1, which may bring
        // back an absent one.
        for (double& a : amounts) a = random_.chance(15) ? 0.0 : random_.between(0.01, 2.0);
        if (random_.chance(10)) amounts[static_cast<std::size_t>(random_.below(system_.components))] = 1.0;
    }
    // Zeros are set as conditions too, not left out: an exact zero amount is one of the cases
    // under test.
    for (std::int32_t c = 1; c <= system_.components; ++c) set_condition("IA", 0, c, amounts[static_cast<std::size_t>(c - 1)]);
    // In the other three cases of ten no calculation follows here, so the next action meets the
    // new conditions together with whatever results the core holds.
    if (random_.chance(70)) plain_calculation();
}

void Sequence::state_variable()
{
    // Half the draws set T, four in ten P and one in ten VT. The other conditions stay in force,
    // so a VT comes on top of a P set earlier.
    const int kind = random_.below(10);
    if (kind < 5) {
        set_condition("T", 0, 0, temperature());
    } else if (kind < 9) {
        set_condition("P", 0, 0, pressure());
    } else {
        set_condition("VT", 0, 0, std::exp(random_.between(std::log(1e-3), std::log(1e3))));
    }
    if (random_.chance(70)) plain_calculation();
}

void Sequence::constituent_amount()
{
    // The phase number is above 0 here, while composition() sets its amounts with phase 0. The
    // conditions already set are not removed, so a sequence can hold both kinds together.
    const std::int32_t p = phase();
    set_condition("IA", p, constituent(p), random_.chance(10) ? 0.0 : random_.between(0.01, 1.5));
    if (random_.chance(70)) plain_calculation();
}

// MU or AC of a constituent or a component.
void Sequence::activity_condition()
{
    const bool potential = random_.chance(40);
    // Spread evenly in the logarithm from 1e-8 to 1. It is drawn for both kinds of condition, so
    // the choice of MU or AC does not change how many draws are used.
    const double activity = std::exp(random_.between(std::log(1e-8), 0.0));
    // For MU the activity is turned into R T ln a with T fixed at 1000, whatever temperature is in
    // force. An activity of 0.01 gives 8.314462618 * 1000 * ln 0.01, about -38290; the value is
    // never above zero.
    const double value = potential ? 8.314462618 * 1000.0 * std::log(activity) : activity;
    if (random_.chance(40)) {
        set_condition(potential ? "MU" : "AC", 0, component(), value);
    } else {
        const std::int32_t p = phase();
        set_condition(potential ? "MU" : "AC", p, constituent(p), value);
    }
    if (random_.chance(70)) plain_calculation();
}

using Calculation = void (*)(const char*, int64_t, const int32_t*, const int32_t*, const double*, int32_t*);

// The four routines share one signature, so calculate() can call them all through one pointer. A
// name not listed here gives TQCE, so a new routine needs its own line or it would be printed
// under one name and run as another.
Calculation calculation_routine(const char* routine)
{
    if (std::strcmp(routine, "TQCEN") == 0) return TQCEN;
    if (std::strcmp(routine, "TQCEL") == 0) return TQCEL;
    if (std::strcmp(routine, "TQCENL") == 0) return TQCENL;
    return TQCE;
}

void Sequence::calculate(const char* routine, const char* option, std::int32_t p, std::int32_t c, const double* vals)
{
    std::int32_t info = 0;
    begin(routine, quote(option) + " " + std::to_string(p) + " " + std::to_string(c));
    print_values(vals, 2);
    // Listings from the core can go to the same output without passing through this buffer. Unless
    // it is emptied first, a listing could appear ahead of the line of the call that made it. If
    // the call ends the program, the line already written also shows which call it was.
    std::fflush(stdout);
    calculation_routine(routine)(option, static_cast<std::int64_t>(std::strlen(option)), &p, &c, vals, &info);
    std::fflush(stdout);
    print_info(info);
    end_line();
}

void Sequence::plain_calculation()
{
    // Repeated entries act as weights: of seven draws, three on average take TQCE, two TQCEN and
    // one each TQCEL and TQCENL.
    static const std::vector<const char*> kRoutines = {"TQCE", "TQCE", "TQCE", "TQCEN", "TQCEN", "TQCEL", "TQCENL"};
    const double vals[2] = {0.0, 0.0};
    calculate(random_.pick(kRoutines), " ", 0, 0, vals);
}

// A target: a phase formation or a property value, met by T, P or an incoming amount.
void Sequence::target_calculation()
{
    // Cleared first, so that if setting the target fails, the end of this method does not remove
    // the condition number of an earlier target.
    last_condition_ = 0;
    if (random_.chance(60)) {
        set_condition("A", phase(), 0, 1.0, true);
    } else {
        static const std::vector<const char*> kProperties = {"H", "S", "G", "V", "CP"};
        const char* property = random_.pick(kProperties);
        double value[kResultValues];
        std::int32_t zero = 0;
        std::int32_t info = 0;
        // The current value is read without being printed. The target lies within a fifth of it,
        // so it stays near a state the system can reach: a value of -50000 gives a target from
        // -60000 to -40000. If the read fails, any value within 1e5 of zero is used.
        TQGETR(property, static_cast<std::int64_t>(std::strlen(property)), &zero, &zero, value, &info);
        const double target = info == 0 ? value[0] * random_.between(0.8, 1.2) : random_.between(-1e5, 1e5);
        set_condition(property, 0, 0, target, true);
    }
    // Six cases in ten vary T, two P and two the incoming amount of a phase constituent. The
    // option names what is varied, and vals goes with it.
    const int kind = random_.below(10);
    if (kind < 6) {
        const double vals[2] = {temperature(), 0.0};
        calculate(random_.chance(80) ? "TQCE" : "TQCEL", "T", 0, 0, vals);
    } else if (kind < 8) {
        const double vals[2] = {pressure(), 0.0};
        calculate("TQCE", "P", 0, 0, vals);
    } else {
        const std::int32_t p = phase();
        const double vals[2] = {0.0, random_.between(0.5, 5.0)};
        calculate("TQCE", "IA", p, constituent(p), vals);
    }
    // In three cases of ten the target stays among the conditions, so later calculations meet it
    // as well.
    if (last_condition_ > 0 && random_.chance(70)) remove_conditions(last_condition_);
}

using MapStep = void (*)(const char*, int64_t, const int32_t*, const int32_t*, const double*, int32_t*, int32_t*);

// A map over T or P, each step's state read.
void Sequence::map()
{
    const bool over_temperature = random_.chance(75);
    double vals[2];
    // A temperature map starts between 300 and 1500 and spans 100 to 1200. A pressure map starts
    // between 0.001 and 1, and its other end is higher by a factor of e to e^8, about 2.7 to 2981.
    if (over_temperature) {
        vals[0] = random_.between(300.0, 1500.0);
        vals[1] = vals[0] + random_.between(100.0, 1200.0);
    } else {
        vals[0] = std::exp(random_.between(std::log(1e-3), 0.0));
        vals[1] = vals[0] * std::exp(random_.between(1.0, 8.0));
    }
    // Three maps in ten run downwards, from the higher value to the lower.
    if (random_.chance(30)) std::swap(vals[0], vals[1]);
    const bool listed = random_.chance(15);
    const MapStep step = listed ? TQMAPL : TQMAP;
    const char* first = over_temperature ? "TF" : "PF";
    const char* next = over_temperature ? "TN" : "PN";
    // Declared outside the loop because the core gets the same variable at each step; it must not
    // be reset between the calls of one map.
    std::int32_t icont = 0;
    for (int i = 0; i <= kMaxMapSteps; ++i) {
        // The first call opens the map with TF or PF; each later one asks for the next point with
        // TN or PN and passes the same two limits.
        const char* option = i == 0 ? first : next;
        std::int32_t zero = 0;
        std::int32_t info = 0;
        begin(listed ? "TQMAPL" : "TQMAP", quote(option));
        print_values(vals, 2);
        std::fflush(stdout);
        step(option, 2, &zero, &zero, vals, &icont, &info);
        std::fflush(stdout);
        print_info(info);
        std::printf(" icont %d", icont);
        end_line();
        if (info != 0) return;
        double value[kResultValues];
        // Filled again at each step, so that values from the step before are not taken for results
        // of this one.
        std::fill(value, value + kResultValues, kUnwritten);
        // Phase -1 selects every phase, so the second read gives the amounts of all phases in one
        // list.
        std::int32_t every = -1;
        TQGETR(over_temperature ? "T" : "P", 1, &zero, &zero, value, &info);
        std::printf("  state %a", value[0]);
        TQGETR("A", 1, &every, &zero, value, &info);
        print_list(value, kResultValues);
        end_line();
        // The answer to the first call does not end the map, so at least one further step is asked
        // for. After that a count of zero or less ends it, as does an error above or the limit on
        // steps.
        if (i > 0 && icont <= 0) return;
    }
}

// One or two streams of pure constituents, an energy condition now and then, a calculation and
// the streams' properties.
void Sequence::streams()
{
    remove_conditions(0);
    static const std::vector<std::string> kNames = {"FEED", "AIR"};
    const int count = random_.chance(70) ? 1 : 2;
    std::int32_t info = 0;
    for (int s = 0; s < count; ++s) {
        const std::string& name = kNames[static_cast<std::size_t>(s)];
        // The members of a braced list are evaluated from left to right, so the temperature is
        // always drawn before the pressure.
        const double vals[2] = {temperature(), pressure()};
        begin("TQSTTP", quote(name));
        print_values(vals, 2);
        TQSTTP(name.data(), static_cast<std::int64_t>(name.size()), vals, &info);
        print_info(info);
        end_line();
        // One to three constituents are drawn independently, so the same one can come twice for a
        // stream.
        const int amounts = 1 + random_.below(3);
        for (int i = 0; i < amounts; ++i) {
            std::int32_t p = phase();
            std::int32_t c = constituent(p);
            const double amount = random_.between(0.1, 2.0);
            begin("TQSTCA", quote(name) + " " + std::to_string(p) + " " + std::to_string(c));
            std::printf(" %a", amount);
            TQSTCA(name.data(), static_cast<std::int64_t>(name.size()), &p, &c, &amount, &info);
            print_info(info);
            end_line();
        }
    }
    set_condition("T", 0, 0, temperature());
    if (random_.chance(30)) {
        std::int32_t zero = 0;
        const double change = random_.between(-5e4, 5e4);
        begin("TQSTEC", quote("H"));
        std::printf(" %a", change);
        TQSTEC("H", 1, &zero, &change, &info);
        print_info(info);
        end_line();
    }
    const double vals[2] = {0.0, 0.0};
    calculate(random_.chance(80) ? "TQCE" : "TQCEL", random_.chance(30) ? "T" : " ", 0, 0, vals);
    static const std::vector<const char*> kProperties = {"CP", "H", "S", "G", "V"};
    // The properties are read whether or not the calculation succeeded. A value is printed only
    // when INFO is 0, so the marker it starts with does not appear.
    for (int s = 0; s < count; ++s) {
        const std::string& name = kNames[static_cast<std::size_t>(s)];
        for (const char* property : kProperties) {
            double value = kUnwritten;
            begin("TQSTXP", quote(name) + " " + quote(property));
            TQSTXP(name.data(), static_cast<std::int64_t>(name.size()), property, static_cast<std::int64_t>(std::strlen(property)),
                   &value, &info);
            print_info(info);
            if (info == 0) std::printf(" %a", value);
            end_line();
        }
    }
}

// The order counts: result() picks by position, so adding, removing or moving an option changes
// what a given seed reads.
const std::vector<std::string> kResultOptions = {
    "P",  "VT", "T",  "A",  "IA", "MU", "AC", "CP", "H",   "S",  "G",  "V",  "CPM", "HM", "SM", "GM", "VM",
    "X",  "XP", "AP", "EH", "PH", "AT", "XT", "XPT", "XC", "DY", "TX", "BM", "CV",  "GR", "CN", "MM"};

// One TQGETR read over one selection: a constituent, a phase, a phase's constituents, every
// phase, the system, a component or every component.
void Sequence::result()
{
    const std::string& option = random_.pick(kResultOptions);
    std::int32_t p = 0;
    std::int32_t c = 0;
    // A phase of 0 stands for the system and -1 for every phase. Beside a real phase c is a
    // constituent, beside phase 0 a component, and -1 selects all of them. Not every option
    // accepts every selection; the errors are part of the output.
    switch (random_.below(7)) {
        case 0: p = phase(); c = constituent(p); break;
        case 1: p = phase(); break;
        case 2: p = phase(); c = -1; break;
        case 3: p = -1; break;
        case 4: break;
        case 5: c = component(); break;
        default: c = -1; break;
    }
    double value[kResultValues];
    // The marker shows how many values the routine wrote. The list is printed after an error too,
    // so it also shows whether anything was written before the failure.
    std::fill(value, value + kResultValues, kUnwritten);
    std::int32_t info = 0;
    begin("TQGETR", quote(option) + " " + std::to_string(p) + " " + std::to_string(c));
    TQGETR(option.data(), static_cast<std::int64_t>(option.size()), &p, &c, value, &info);
    print_info(info);
    print_list(value, kResultValues);
    end_line();
}

// Every option over one phase and its constituent, and over the system and its components.
void Sequence::every_result_option()
{
    // The phase, constituent and component are drawn once, so all options describe the same
    // selections. 33 options over 5 selections make 165 calls, a large part of a run with the
    // default limit of 400.
    std::int32_t p = phase();
    std::int32_t c = constituent(p);
    std::int32_t zero = 0;
    std::int32_t every = -1;
    std::int32_t k = component();
    // The pairs hold addresses because the routine takes its numbers by pointer; the variables are
    // not changed while the loops run.
    const std::int32_t* selections[][2] = {{&p, &zero}, {&p, &c}, {&zero, &zero}, {&zero, &k}, {&zero, &every}};
    for (const std::string& option : kResultOptions) {
        for (const auto& selection : selections) {
            double value[kResultValues];
            std::fill(value, value + kResultValues, kUnwritten);
            std::int32_t info = 0;
            begin("TQGETR", quote(option) + " " + std::to_string(*selection[0]) + " " + std::to_string(*selection[1]));
            TQGETR(option.data(), static_cast<std::int64_t>(option.size()), selection[0], selection[1], value, &info);
            print_info(info);
            print_list(value, kResultValues);
            end_line();
        }
    }
}

// Constituent properties at the current state (TQGDPC) and the flow names (TQFLOW).
void Sequence::property_reads()
{
    static const std::vector<const char*> kProperties = {"CP", "H", "S", "G", "V", "T"};
    // Drawn once, so the six properties and the flow all belong to the same constituent.
    std::int32_t p = phase();
    std::int32_t c = constituent(p);
    for (const char* property : kProperties) {
        double value = kUnwritten;
        std::int32_t info = 0;
        begin("TQGDPC", quote(property) + " " + std::to_string(p) + " " + std::to_string(c));
        TQGDPC(property, static_cast<std::int64_t>(std::strlen(property)), &p, &c, &value, &info);
        print_info(info);
        if (info == 0) std::printf(" %a", value);
        end_line();
    }
    char name[kNameLength];
    double value = kUnwritten;
    std::int32_t info = 0;
    begin("TQFLOW", std::to_string(p) + " " + std::to_string(c));
    TQFLOW(&p, &c, name, kNameLength, &value, &info);
    print_info(info);
    if (info == 0) std::printf(" %s %a", quote(trimmed(name, kNameLength)).c_str(), value);
    end_line();
}

// Sublattices of a phase, their constituents' site fractions, and a DEVURI read.
void Sequence::sublattice_reads()
{
    std::int32_t p = phase();
    std::int32_t lattices = 0;
    std::int32_t info = 0;
    begin("TQNOSL", std::to_string(p));
    TQNOSL(&p, &lattices, &info);
    print_info(info);
    std::printf(" %d", lattices);
    end_line();
    // Where the phase gives no sublattice count, the DEVURI read below is left out as well.
    if (info != 0) return;
    for (std::int32_t l = 1; l <= lattices; ++l) {
        std::int32_t n = 0;
        TQNOLC(&p, &l, &n, &info);
        // This tests the INFO of TQNOLC. The calls inside the loop use status instead, so an error
        // for one constituent does not end the loop.
        for (std::int32_t s = 1; s <= n && info == 0; ++s) {
            char name[kNameLength];
            double value = kUnwritten;
            std::int32_t status = 0;
            TQGNLC(&p, &l, &s, name, kNameLength, &status);
            begin("TQGTLC", std::to_string(p) + " " + std::to_string(l) + " " + std::to_string(s));
            TQGTLC(&p, &l, &s, &value, &status);
            print_info(status);
            std::printf(" %s", quote(trimmed(name, kNameLength)).c_str());
            if (status == 0) std::printf(" %a", value);
            end_line();
        }
    }
    // The four indices run from 1 to 3 without a check of how many the phase has, so some calls
    // get indices that do not exist. Separate statements keep the order of the draws fixed.
    std::int32_t a = 1 + random_.below(3);
    std::int32_t b = 1 + random_.below(3);
    std::int32_t c = 1 + random_.below(3);
    std::int32_t d = 1 + random_.below(3);
    double value = kUnwritten;
    begin("DEVURI", std::to_string(p) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
                        std::to_string(d));
    DEVURI(&p, &a, &b, &c, &d, &value, &info);
    print_info(info);
    if (info == 0) std::printf(" %a", value);
    end_line();
}

// What the data-file holds for a constituent: names, model, statuses, stoichiometry, charge, data.
void Sequence::data_queries()
{
    std::int32_t p = phase();
    std::int32_t c = constituent(p);
    std::int32_t info = 0;
    char text[kNameLength];
    // One line for five queries. Each INFO is printed only as a number, without the message of
    // print_info(), and each call is made whether or not the one before it failed.
    begin("TQGNP+TQMODL+TQGSP+TQGSPC+TQPCIS", std::to_string(p) + " " + std::to_string(c));
    TQGNP(&p, text, kNameLength, &info);
    std::printf(" %d %s", info, quote(trimmed(text, kNameLength)).c_str());
    TQMODL(&p, text, kNameLength, &info);
    std::printf(" %d %s", info, quote(trimmed(text, kNameLength)).c_str());
    TQGSP(&p, text, kNameLength, &info);
    std::printf(" %d %s", info, quote(trimmed(text, kNameLength)).c_str());
    TQGSPC(&p, &c, text, kNameLength, &info);
    std::printf(" %d %s", info, quote(trimmed(text, kNameLength)).c_str());
    std::int32_t permitted = 0;
    TQPCIS(&p, &c, &permitted, &info);
    std::printf(" %d %d", info, permitted);
    end_line();

    std::vector<double> stoichiometry(static_cast<std::size_t>(system_.components) + 1, kUnwritten);
    double mass = kUnwritten;
    double charge = kUnwritten;
    begin("TQSTPC+TQCHAR", std::to_string(p) + " " + std::to_string(c));
    TQSTPC(&p, &c, stoichiometry.data(), &mass, &info);
    print_info(info);
    if (info == 0) print_values(stoichiometry.data(), system_.components), std::printf(" %a", mass);
    // Asked even when the stoichiometry failed, so the line always carries two INFO codes.
    TQCHAR(&p, &c, &charge, &info);
    print_info(info);
    if (info == 0) std::printf(" %a", charge);
    end_line();

    static const std::vector<const char*> kData = {"H", "S", "CP", "TT", "HT", "V", "GC", "M", "CH", "MP"};
    const char* option = random_.pick(kData);
    // Range 1 or 2 is asked for without a check that the constituent has a second one.
    std::int32_t range = 1 + random_.below(2);
    std::int32_t count = 0;
    double values[16];
    std::fill(values, values + 16, kUnwritten);
    begin("TQGDAT", std::to_string(p) + " " + std::to_string(c) + " " + quote(option) + " " + std::to_string(range));
    TQGDAT(&p, &c, option, static_cast<std::int64_t>(std::strlen(option)), &range, &count, values, &info);
    print_info(info);
    if (info == 0) std::printf(" [%d]", count), print_values(values, count);
    end_line();

    std::int32_t k = component();
    begin("TQSTSC", std::to_string(k));
    // The list is used again and may still hold the constituent's numbers, but it is printed only
    // after success, once it holds the component's.
    TQSTSC(&k, stoichiometry.data(), &mass, &info);
    print_info(info);
    if (info == 0) print_values(stoichiometry.data(), system_.components), std::printf(" %a", mass);
    end_line();
}

// The excess parameters of a mixture phase: counts, designations and values.
void Sequence::parameter_queries()
{
    std::int32_t p = phase();
    // G is listed twice, so two reads in three ask for G parameters and one for M.
    static const std::vector<const char*> kKinds = {"G", "G", "M"};
    const char* kind = random_.pick(kKinds);
    std::int32_t count = 0;
    std::int32_t info = 0;
    begin("TQNPAR", std::to_string(p) + " " + quote(kind));
    TQNPAR(&p, kind, 1, &count, &info);
    print_info(info);
    std::printf(" %d", count);
    end_line();
    // Without parameters there is no valid index to draw: below(0) would still give 0, and so
    // parameter 1.
    if (info != 0 || count <= 0) return;
    std::int32_t x = 1 + random_.below(count);
    char designation[128];
    std::int32_t length = 0;
    std::int32_t expressions = 0;
    begin("TQIPAR", std::to_string(p) + " " + quote(kind) + " " + std::to_string(x));
    TQIPAR(&p, kind, 1, &x, designation, sizeof designation, &length, &expressions, &info);
    print_info(info);
    if (info == 0) std::printf(" %s %d %d", quote(trimmed(designation, sizeof designation)).c_str(), length, expressions);
    end_line();
    std::vector<double> values(kParameterRows * kParameterColumns, kUnwritten);
    std::int32_t columns = 0;
    begin("TQGPAR", std::to_string(p) + " " + quote(kind) + " " + std::to_string(x));
    TQGPAR(&p, kind, 1, &x, &expressions, &columns, values.data(), &info);
    print_info(info);
    if (info == 0) {
        std::printf(" %d x %d", expressions, columns);
        // The list is stored column by column with 20 rows to a column, whatever number of
        // expressions is in use. Row 1 of column 2, both counted from 0, is at 1 + 20 * 2 = 41.
        // The extra limits keep the indices inside the list.
        for (int i = 0; i < expressions && i < kParameterRows; ++i) {
            for (int j = 0; j < columns && j < kParameterColumns; ++j) std::printf(" %a", values[static_cast<std::size_t>(i + kParameterRows * j)]);
        }
    }
    end_line();
    std::int32_t ternaries = 0;
    begin("TQNEXC", std::to_string(p));
    TQNEXC(&p, &ternaries, &info);
    print_info(info);
    std::printf(" %d", ternaries);
    end_line();
}

// Named functions and function sums.
void Sequence::function_queries()
{
    std::int32_t functions = 0;
    std::int32_t info = 0;
    begin("TQNFCT", "");
    TQNFCT(&functions, &info);
    print_info(info);
    std::printf(" %d", functions);
    end_line();
    if (info == 0 && functions > 0) {
        // A function is drawn only if there is one. The sum queries further down run in any case,
        // as they concern a constituent.
        std::int32_t f = 1 + random_.below(functions);
        char name[64];
        std::int32_t length = 0;
        std::int32_t expressions = 0;
        begin("TQIFCT+TQEFCT", std::to_string(f));
        TQIFCT(&f, name, sizeof name, &length, &info);
        print_info(info);
        if (info == 0) std::printf(" %s %d", quote(trimmed(name, sizeof name)).c_str(), length);
        TQEFCT(&f, &expressions, &info);
        print_info(info);
        if (info == 0) std::printf(" %d", expressions);
        end_line();
        std::int32_t x = 1;
        std::int32_t range = 1;
        std::int32_t count = 0;
        double values[16];
        std::fill(values, values + 16, kUnwritten);
        begin("TQGFCT", std::to_string(f) + " \"H\"");
        TQGFCT(&f, &x, "H", 1, &range, &count, values, &info);
        print_info(info);
        if (info == 0) std::printf(" [%d]", count), print_values(values, count);
        end_line();
    }
    std::int32_t p = phase();
    std::int32_t c = constituent(p);
    std::int32_t count = 0;
    double prefactors[16];
    std::fill(prefactors, prefactors + 16, kUnwritten);
    // Room for 16 names of 32 characters without separators; name i begins at 32 * i.
    char names[16 * 32];
    begin("TQGSUM", std::to_string(p) + " " + std::to_string(c) + " \"G\"");
    TQGSUM(&p, &c, "G", 1, &count, prefactors, names, 32, &info);
    print_info(info);
    if (info == 0) {
        std::printf(" [%d]", count);
        // The count is printed as returned, but no more than the 16 entries there is room for are
        // read.
        for (int i = 0; i < count && i < 16; ++i) std::printf(" %a %s", prefactors[i], quote(trimmed(names + 32 * i, 32)).c_str());
    }
    end_line();
}

// A change of the thermodynamic data: a pure constituent's H298 or S298, a mixture constituent's
// first heat-capacity coefficient, or a mixture's excess parameter.
void Sequence::data_change()
{
    std::int32_t p = phase();
    std::int32_t info = 0;
    std::int32_t index1 = 1;
    std::int32_t index2 = 0;
    // 0 or 1 chooses which of the two values is changed, and with it the range of the new value:
    // -300000 to 50000 for 0, and 10 to 120 for 1.
    std::int32_t index3 = random_.below(2);
    std::int32_t index4 = constituent(p);
    double value = index3 == 0 ? random_.between(-3e5, 5e4) : random_.between(10.0, 120.0);
    // Half the time an excess parameter is changed instead, if the phase has one. All four indices
    // and the value are then replaced together; otherwise those chosen above stay. The count is
    // asked without printing it.
    if (random_.chance(50)) {
        std::int32_t count = 0;
        TQNPAR(&p, "G", 1, &count, &info);
        if (info == 0 && count > 0) {
            index1 = 13;
            index2 = 1 + random_.below(count);
            index3 = 1;
            index4 = 1;
            value = random_.between(-3e4, 1e4);
        }
    }
    begin("TQCDAT", std::to_string(index1) + " " + std::to_string(index2) + " " + std::to_string(index3) + " " +
                        std::to_string(index4) + " " + std::to_string(p));
    std::printf(" %a", value);
    TQCDAT(&index1, &index2, &index3, &index4, &p, &value, &info);
    print_info(info);
    end_line();
}

// New system components: the present ones reordered, or one replaced by a constituent's name.
void Sequence::component_change()
{
    std::vector<std::string> names = system_.component_names;
    // The only action that can return without starting a line. It then adds nothing to calls_, and
    // run() simply draws again.
    if (names.empty()) return;
    if (random_.chance(50) && !system_.species_names.empty()) {
        // The right side is evaluated first under the C++17 rules for assignment, so the new name
        // is drawn before the position it takes. The name may already be among the components.
        names[static_cast<std::size_t>(random_.below(system_.components))] = random_.pick(system_.species_names);
    } else {
        // Each position from the last down to the second is exchanged with one at or below it: for
        // three names, position 2 with one of 0 to 2, then 1 with 0 or 1, so all six orders can
        // occur. It is written out because std::shuffle may use its random numbers differently in
        // each library.
        for (std::size_t i = names.size(); i > 1; --i) std::swap(names[i - 1], names[static_cast<std::size_t>(random_.below(static_cast<int>(i)))]);
    }
    std::string field;
    std::string shown;
    for (const std::string& name : names) {
        // TQCSC gets all names in one text, each in a field of exactly 24 characters, so name i
        // begins at 24 * i. "Fe" is followed by 22 blanks.
        std::string padded = name.substr(0, kNameLength);
        padded.resize(kNameLength, ' ');
        field += padded;
        shown += " " + name;
    }
    std::int32_t info = 0;
    begin("TQCSC", shown);
    TQCSC(field.data(), kNameLength, &info);
    print_info(info);
    end_line();
    // Surveyed again even after an error, so that the names and counts used from here on are those
    // the core really has.
    system_ = survey();
    std::printf("components");
    for (const std::string& name : system_.component_names) std::printf(" %s", name.c_str());
    end_line();
}

void Sequence::status_change()
{
    // ENTERED is listed twice, so half the changes ask for it, and phases set dormant or
    // eliminated have a fair chance to come back later in the sequence.
    static const std::vector<const char*> kStatuses = {"ENTERED", "ENTERED", "DORMANT", "ELIMINATED"};
    std::int32_t p = phase();
    const char* status = random_.pick(kStatuses);
    std::int32_t info = 0;
    if (random_.chance(60)) {
        begin("TQCSP", std::to_string(p) + " " + quote(status));
        TQCSP(&p, status, static_cast<std::int64_t>(std::strlen(status)), &info);
    } else {
        std::int32_t c = constituent(p);
        begin("TQCSPC", std::to_string(p) + " " + std::to_string(c) + " " + quote(status));
        TQCSPC(&p, &c, status, static_cast<std::int64_t>(std::strlen(status)), &info);
    }
    print_info(info);
    end_line();
}

void Sequence::unit_change()
{
    struct Choice {
        const char* quantity;
        std::vector<std::string> units;
    };
    static const std::vector<Choice> kChoices = {{"PRESSURE", {"bar", "atm", "Pa", "kPa", "psi", "torr"}},
                                                 {"VOLUME", {"dm3", "cm3", "m3", "ft3", "in3"}},
                                                 {"TEMPERATURE", {"K", "C", "F"}},
                                                 {"ENERGY", {"J", "cal", "Btu", "kWh"}},
                                                 {"AMOUNT", {"mol", "gram", "kg", "tonne", "lb"}}};
    const Choice& choice = random_.pick(kChoices);
    // The first unit of a list is favoured. For pressure, bar comes up with a chance of 0.6 + 0.4
    // / 6, about two in three, so a sequence does not stay long in unusual units.
    const std::string& unit = random_.chance(60) ? choice.units.front() : random_.pick(choice.units);
    std::int32_t info = 0;
    begin("TQCSU", quote(choice.quantity) + " " + quote(unit));
    TQCSU(choice.quantity, static_cast<std::int64_t>(std::strlen(choice.quantity)), unit.data(),
          static_cast<std::int64_t>(unit.size()), &info);
    print_info(info);
    char current[kNameLength];
    // Read back whether or not the change succeeded, so the line shows the unit in force; after a
    // refused change that need not be the one asked for.
    TQGSU(choice.quantity, static_cast<std::int64_t>(std::strlen(choice.quantity)), current, kNameLength, &info);
    std::printf(" %s", quote(trimmed(current, kNameLength)).c_str());
    end_line();
}

// Configuration switches and target limits.
void Sequence::configuration()
{
    std::int32_t info = 0;
    if (random_.chance(50)) {
        static const std::vector<const char*> kOptions = {"E", "S"};
        const char* option = random_.pick(kOptions);
        std::int32_t a = random_.below(3);
        std::int32_t b = random_.below(3);
        std::int32_t c = random_.below(3);
        begin("TQCONF", quote(option) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
        TQCONF(option, 1, &a, &b, &c, &info);
    } else {
        static const std::vector<std::pair<const char*, double>> kLimits = {
            {"TLOW", 250.0}, {"THIGH", 4000.0}, {"PLOW", 1e-6}, {"PHIGH", 1e4}, {"VLOW", 1e-6}, {"VHIGH", 1e6}};
        const auto& limit = random_.pick(kLimits);
        // Half to twice the listed limit. TLOW comes out between 125 and 500 and THIGH between
        // 2000 and 8000, so a drawn lower limit stays below a drawn upper one, and likewise for
        // pressure and volume.
        const double value = limit.second * random_.between(0.5, 2.0);
        begin("TQCLIM", quote(limit.first));
        std::printf(" %a", value);
        TQCLIM(limit.first, static_cast<std::int64_t>(std::strlen(limit.first)), &value, &info);
    }
    print_info(info);
    end_line();
}

void Sequence::saved_results()
{
    // With only two names, a fetch often meets a name saved before and a save often reuses one. A
    // fetch can also come before any save of its name in the sequence.
    static const std::vector<std::string> kNames = {"first", "second"};
    const std::string& name = random_.pick(kNames);
    const bool save = random_.chance(50);
    std::int32_t info = 0;
    begin(save ? "TQYSAV" : "TQYGET", quote(name));
    (save ? TQYSAV : TQYGET)(name.data(), static_cast<std::int64_t>(name.size()), &info);
    print_info(info);
    end_line();
}

void Sequence::show()
{
    std::int32_t info = 0;
    begin("TQSHOW", "");
    // Emptied for the same reason as in calculate(): the listing has to follow the line of its
    // call.
    std::fflush(stdout);
    TQSHOW(&info);
    std::fflush(stdout);
    print_info(info);
    end_line();
}

// An action is drawn with a chance of its weight over the sum of all weights. It takes no
// arguments and makes its own draws.
struct Action {
    int weight;
    void (Sequence::*run)();
};

void Sequence::run(int calls)
{
    std::printf("== %s\n", base_name(path_).c_str());
    std::int32_t info = 0;
    TQINI(&info);
    std::int32_t zero = 0;
    TQCIO("ERROR", 5, &zero, &info);
    read_file();
    // phase(), constituent() and component() need at least one phase and one component to choose
    // from; without them the sequence ends after the system line.
    if (!system_.read || system_.phases() == 0 || system_.components == 0) return;
    // The weights add up to 86, so result() with 24 is drawn about 28 times in 100. A change of
    // weight, order or entries gives other calls for the same seed, so outputs compare only
    // between runs with the same table.
    static const Action kActions[] = {
        {8, &Sequence::composition},      {14, &Sequence::plain_calculation}, {5, &Sequence::state_variable},
        {2, &Sequence::constituent_amount}, {3, &Sequence::activity_condition}, {1, &Sequence::remove_last_condition},
        {3, &Sequence::target_calculation}, {1, &Sequence::map},                 {2, &Sequence::streams},
        {24, &Sequence::result},           {1, &Sequence::every_result_option}, {3, &Sequence::property_reads},
        {2, &Sequence::sublattice_reads},  {3, &Sequence::data_queries},       {2, &Sequence::parameter_queries},
        {1, &Sequence::function_queries},  {2, &Sequence::data_change},        {1, &Sequence::component_change},
        {2, &Sequence::status_change},     {2, &Sequence::unit_change},        {1, &Sequence::configuration},
        {1, &Sequence::saved_results},     {1, &Sequence::show}};
    int total = 0;
    for (const Action& a : kActions) total += a.weight;
    // Each sequence starts with conditions and a calculation, however low the limit is, so that
    // the reads drawn later have a state to work on.
    composition();
    plain_calculation();
    // The limit is checked only between actions. An action is always completed, so a sequence can
    // go past it, by more than a hundred calls if every_result_option() comes last.
    while (calls_ < calls) {
        int w = random_.below(total);
        for (const Action& a : kActions) {
            // Walks through the table taking off weights until the draw falls inside one. A draw
            // of 25 loses 8 and then 14, which leaves 3, and 3 is below 5, so state_variable()
            // runs.
            if (w < a.weight) {
                (this->*a.run)();
                break;
            }
            w -= a.weight;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::uint64_t seed = 1;
    int calls = 400;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option given last without its value fails this test, as it does for the other two
        // options, and is taken as the name of a data-file.
        if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--calls" && i + 1 < argc) {
            calls = std::atoi(argv[++i]);
        } else if (arg == "--output" && i + 1 < argc) {
            // Redirects stdout itself, so every printf of the driver goes to the file. It happens
            // while the arguments are read and empties an existing file, even if the program then
            // stops for lack of data-files.
            if (std::freopen(argv[++i], "w", stdout) == nullptr) {
                std::fprintf(stderr, "cannot write %s\n", argv[i]);
                return 2;
            }
        } else {
            files.emplace_back(arg);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: %s [--seed N] [--calls N] [--output FILE] DATA_FILE...\n", argv[0]);
        return 2;
    }
    // One sequence after another, in the order given, each with its own generator and call count.
    // Errors of the core and files that cannot be read show only in the output; the exit code is
    // still 0.
    for (const std::string& file : files) Sequence(seed, file).run(calls);
    std::fflush(stdout);
    return 0;
}

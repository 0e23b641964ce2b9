// Random-call driver of the exported routines: episodes of random calls, with arguments drawn
// around the edges (indexes and counts near 0, the ends of the int range, reals such as 0, NaN,
// infinities and 1e308, keyword prefixes and garbage, text lengths of 0 and less), against the
// data-files given, for a bounded time. Every output buffer is a heap block of exactly the size
// the public header promises, so that AddressSanitizer sees any write past it.
//
// Each episode starts with TQINI and draws all its calls from its own seed, so one episode is
// replayed alone. Episodes run in a child process; the parent restarts the child after a crash
// or a hang and notes the episode's seed; it also notes an episode that takes over 10 s. Besides
// sanitizer reports, a finding is an error number that has no message kept for TQERR, a number
// outside the catalogue's range, a call that does not return within the time limit, or a
// non-finite result reported with INFO 0.
//
// Usage: call_fuzz SECONDS DATA_FILE...              random episodes for SECONDS
//        call_fuzz --replay SEED DATA_FILE...        one episode, every call printed to stderr
// With QV_FUZZ_SHOW_BEFORE=N a replay lists the settings (TQSHOW) on stderr before its call N, so
// that the conditions of a call found slow or failing can be rebuilt as a test.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "messages/message_catalogue.hpp"
#include "quorvin/tq.h"

namespace {

namespace fs = std::filesystem;

// One call; a call of the core takes milliseconds, a failing calculation at most a few tenths of a
// second in the release build, tens of times that under the sanitizers.
constexpr int kHangSeconds = 60;
// Measured by the parent from reading an episode's seed to reading its call count, so it covers
// start_episode() as well as the calls themselves.
constexpr double kSlowEpisodeSeconds = 10.0;  // an episode noted for its time
constexpr long kCallDone = -1;  // reported after each call; an episode's count is positive
// Sizes the buffer handed to TQGETR. It must grow with the header's longest list, or a permitted
// write would show up as a heap overflow.
constexpr std::int32_t kResultValues = 53;  // the longest list TQGETR writes, per the header
// The unit read_datafile() uses nine times in ten. It is also in unit_number()'s list, so a drawn
// TQOPEN or TQCLOS can hit the unit a data-file is open on.
constexpr std::int32_t kFileUnit = 10;

// Runs in step with data_files: index i of both is the same file, and start_episode() copies
// originals[i] over data_files[i]. The routines are handed only the paths of the copies.
std::vector<std::string> originals;   // the data-files given
std::vector<std::string> data_files;  // their copies in the scratch folder, renewed per episode:
                                      // the calls may open and write them
std::string scratch;
bool printing = false;
// Null until main() sets it, which has to happen before the first note().
FILE* findings = nullptr;
// Set by run_episode() before its first call, so that note() can name the episode without being
// passed the seed.
std::uint64_t episode_seed = 0;
int report_channel = -1;  // the child's end of the pipe to the parent; -1 when replaying
int show_before = 0;      // the replayed call before which the settings are listed; 0 for none

// The source of an episode's choices. A replay repeats an episode only while the draws keep their
// number, order and ranges, so a draw added or dropped anywhere changes what the older seeds do.
// Ranges also depend on the data: pick(data_files) uses the number of files, so a replay needs the
// same files in the same order.
struct Episode {
    std::mt19937_64 random;
    long calls = 0;

    explicit Episode(std::uint64_t seed) : random(seed) {}

    // Gives 0 to n - 1, for example 17 % 5 = 2. For n = 0 it gives 0 without taking a number from
    // the engine, which leaves the sequence where it was. The engine's output is fixed by the C++
    // standard, whereas the results of its distribution classes are not.
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : random() % n; }
    // below(100) gives 0 to 99, so chance(75) holds for 0 to 74; 0 percent never holds and 100
    // percent always does.
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
    // The list must not be empty, because below(0) gives index 0 all the same. option() tests its
    // table first, and main() makes sure of at least one data-file.
    template <class T>
    const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }
};

// Each kind of finding is reported once per routine and process.
void note(const char* kind, const std::string& what)
{
    // Lives as long as the process, so all episodes of one child share it, while a restarted child
    // begins with an empty set and may report the same finding again.
    static std::set<std::string> reported;
    // The key is the kind and the first word of the call: "TQSETC 104" is kept as
    // "number-outside-catalogue TQSETC", so a second odd number from TQSETC is not printed.
    if (!reported.insert(std::string(kind) + " " + what.substr(0, what.find(' '))).second) return;
    std::fprintf(findings, "%s seed=%llu call=%s\n", kind, static_cast<unsigned long long>(episode_seed), what.c_str());
    // Flushed at once, since a later call may end the process and a child stopped with SIGKILL
    // flushes nothing.
    std::fflush(findings);
}

// Counts of the loaded system, through the public routines only; 0 when they refuse.
struct Counts {
    std::int32_t phases = 0;
    std::int32_t components = 0;
};

// Asked afresh by the entries that need it, because earlier calls of the episode may have changed
// the loaded system. The two queries are judged apart, so a refusal of one leaves the other's
// count in use. Their INFO does not go through check(): a refusal here only narrows the draws.
Counts counts()
{
    Counts c;
    std::int32_t info = 0;
    TQNOP(&c.phases, &info);
    if (info != 0) c.phases = 0;
    TQNOSC(&c.components, &info);
    if (info != 0) c.components = 0;
    return c;
}

// Callers pass p straight from index_near(), so it can be any edge, even the smallest int. A
// refusal gives 0, and the constituent index is then drawn from the edges alone.
std::int32_t constituents_of(std::int32_t p)
{
    std::int32_t n = 0;
    std::int32_t info = 0;
    TQNOPC(&p, &n, &info);
    return info == 0 ? n : 0;
}

// An index around what the system has: mostly in range, else an edge.
std::int32_t index_near(Episode& e, std::int32_t n)
{
    // The ends of the range overflow under i - 1 or i + 1, and the smallest int also under -i, so
    // a routine that computes with an index before checking it meets its hardest cases here.
    static const std::vector<std::int32_t> kEdges = {std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::min() + 1,
                                                     -1000,
                                                     -2,
                                                     -1,
                                                     0,
                                                     std::numeric_limits<std::int32_t>::max() - 1,
                                                     std::numeric_limits<std::int32_t>::max()};
    // With n = 3, three draws in four give 1 to 3; the rest are split evenly between 3 to 5,
    // around the upper end, and the fixed edges. With n = 0 the first test draws nothing and the
    // result is 0 to 2 or an edge.
    if (n > 0 && e.chance(75)) return 1 + static_cast<std::int32_t>(e.below(static_cast<std::uint64_t>(n)));
    if (e.chance(50)) return n + static_cast<std::int32_t>(e.below(3));
    return e.pick(kEdges);
}

double real_value(Episode& e)
{
    // Besides the non-finite values the list has finite ones that leave the range in simple
    // arithmetic: 1e308 squared is infinite and 1e-300 squared is 0.
    static const std::vector<double> kEdges = {0.0,     -0.0,    1.0,     -1.0,   0.5,    1e-300, -1e-300,
                                               1e308,   -1e308,  1e-7,    298.15, 1000.0, 2500.0, 6000.0,
                                               1e7,     1e50,    -273.15, 101325.0,
                                               std::numeric_limits<double>::quiet_NaN(),
                                               std::numeric_limits<double>::infinity(),
                                               -std::numeric_limits<double>::infinity(),
                                               std::numeric_limits<double>::denorm_min()};
    if (e.chance(30)) return e.pick(kEdges);
    // A fraction from 0 to just under 1 in steps of 2^-20, scaled by 2^-8 to 2^15, so the result
    // lies between 0 and just under 32768; 0.5 with exponent 15 gives 16384. The draws left over
    // are whole numbers from 200 to 3199.
    if (e.chance(50)) return std::ldexp(static_cast<double>(e.below(1u << 20)) / (1u << 20), static_cast<int>(e.below(24)) - 8);
    return 200.0 + static_cast<double>(e.below(3000));
}

// An option text: a keyword of the routine's table, another table's, a prefix, lower case, or garbage.
std::string option(Episode& e, const std::vector<std::string>& table)
{
    static const std::vector<std::string> kAny = {
        "P", "V", "T", "A", "IA", "MU", "AC", "CP", "H", "S", "G", "VT", "CPM", "HM", "SM", "GM", "VM", "X",
        "XP", "AP", "EH", "PH", "AT", "XT", "XPT", "XC", "DY", "TX", "BM", "CV", "GR", "CN", "MM", "PF", "VF",
        "TF", "IAF", "MUF", "IA0", "MU0", "PN", "VN", "TN", "IAN", "MUN", "PLOW", "PHIGH", "VLOW", "VHIGH",
        "TLOW", "THIGH", "ERROR", "LIST", "FILE", "PLOT", "LANGUAGE", "ENTERED", "DORMANT", "ELIMINATED",
        "E", " ", "", "I", "M", "C", "L", "Q", "ZZZ", "  T", "T  ", "p", "ia", "\x01", "\xff"};
    // The chance is drawn before the table is tested, so an empty table costs the same first draw
    // as a full one and then falls back to kAny.
    std::string word = e.chance(80) && !table.empty() ? e.pick(table) : e.pick(kAny);
    // Keeps between one and all characters, so "PRESSURE" may become "PRES" or stay whole. An
    // empty word has to be left out: resize(1) would lengthen it by a NUL character.
    if (!word.empty() && e.chance(10)) word.resize(1 + e.below(word.size()));
    if (e.chance(10)) {
        // The cast to unsigned char is needed because tolower() is undefined for negative values
        // other than EOF, and "\xff" is negative where char is signed.
        for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return word;
}

// The length passed beside a text: mostly its own, sometimes 0, negative or shorter.
std::int64_t length_of(Episode& e, const std::string& text)
{
    // The result never exceeds the text's size. A greater length would invite the routine to read
    // past the driver's own string, and the sanitizer would then report the driver's mistake as
    // the routine's.
    if (e.chance(95)) return static_cast<std::int64_t>(text.size());
    static const std::vector<std::int64_t> kOdd = {0, -1, std::numeric_limits<std::int64_t>::min()};
    if (e.chance(50)) return e.pick(kOdd);
    return static_cast<std::int64_t>(e.below(text.size() + 1));
}

std::string name_text(Episode& e)
{
    // Some of these may exist in a given data-file and others not. The names of 40 and 200
    // characters are longer than the 28-character fields used for most name queries.
    static const std::vector<std::string> kNames = {
        "A", "B", "C", "O", "Fe", "GAS", "LIQUID", "A2", "AB(s)", "A(s)", "B(g)", "O2", "CO", "CO2",
        "C(graphite)", "", " ", "#", "?", "LIQUID#2", std::string(40, 'N'), std::string(200, 'x')};
    return e.pick(kNames);
}

std::int32_t unit_number(Episode& e)
{
    // Unit 77 must stay out of this list, because show_settings() opens its listing there. A
    // number added here also belongs in the list start_episode() closes, which holds all of these
    // except 0 and 6.
    static const std::vector<std::int32_t> kUnits = {0, 6, kFileUnit, 11, 19, 20, 21, -1, 99,
                                                     std::numeric_limits<std::int32_t>::max()};
    return e.pick(kUnits);
}

// A caller's output field of exactly `n` characters on the heap (at least one byte so that the
// pointer is real), checked afterwards for a result length the header does not allow.
struct TextField {
    std::vector<char> bytes;
    // The length the routine is told. It may be 0 while bytes still holds one character.
    std::int64_t length;
    TextField(Episode& e, std::int64_t usual)
    {
        // A routine that writes its usual 28 characters into a field of 5 leaves the heap block,
        // which is what AddressSanitizer reports; at 300 it is the filling of a long field that is
        // tried.
        static const std::vector<std::int64_t> kOdd = {0, 1, 2, 5, 300};
        length = e.chance(80) ? usual : e.pick(kOdd);
        bytes.assign(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    }
    char* data() { return bytes.data(); }
};

// A count of 0, as counts() gives when no system is loaded, still yields one element, so data()
// points at real memory.
std::vector<double> value_buffer(std::size_t n) { return std::vector<double>(n > 0 ? n : 1, 0.0); }

// Goes straight after the routine it judges, since it asks TQERR for the message of the failure
// just returned. An INFO of 0 ends it at once. Any other number has to be known to the catalogue
// and has to have left a text; a number the catalogue lacks is noted and TQERR is then not asked.
void check(const char* routine, std::int32_t info)
{
    if (printing) std::fprintf(stderr, "   %s INFO %d\n", routine, info);
    if (info == 0) return;
    qv::CatalogueText text;
    if (!qv::find_message(info, 1, &text)) {
        note("number-outside-catalogue", std::string(routine) + " " + std::to_string(info));
        return;
    }
    // TQERR fills three lines of the given length, so a length of 80 needs 240 characters. They
    // are not treated as a C string.
    char lines[3 * 80];
    std::int32_t status = 0;
    TQERR(lines, 80, &status);
    bool blank = true;
    // Looks at the first of the three lines only, and from its second character on, so a text
    // standing in the first column alone still counts as blank.
    for (int i = 1; i < 80; ++i) blank = blank && lines[i] == ' ';
    if (blank) note("no-message-kept", std::string(routine) + " " + std::to_string(info));
}

// Values of a refused call are no results and are not looked at. The scan stops at the first
// non-finite value, as one note per routine is enough. The caller must pass an n that the routine
// is certain to have written.
void check_finite(const char* routine, std::int32_t info, const double* values, std::int32_t n)
{
    if (info != 0) return;
    for (std::int32_t i = 0; i < n; ++i) {
        if (!std::isfinite(values[i])) {
            note("non-finite-result", routine);
            return;
        }
    }
}

// One entry of the table run_episode() draws from. An entry may make several calls of the library;
// it draws its own arguments, passes each INFO worth judging to check() and counts as one call in
// the episode.
struct Routine {
    const char* name;
    // The entry's share of the draws relative to the sum over the table, which main() works out,
    // so weights can be changed without keeping to a total.
    int weight;
    std::function<std::string(Episode&)> call;  // returns a printable form of the call
};

std::string join(const char* name, std::initializer_list<std::string> parts)
{
    std::string text = std::string(name) + "(";
    bool first = true;
    for (const std::string& p : parts) {
        if (!first) text += ", ";
        text += p;
        first = false;
    }
    return text + ")";
}

// Shows the length beside the text because length_of() may have passed another one: "FILE"/4 is
// the plain case, "FILE"/-1 an odd one.
std::string quoted(const std::string& s, std::int64_t len) { return "\"" + s + "\"/" + std::to_string(len); }
std::string num(double v)
{
    char b[40];
    // Seventeen significant digits bring back the same double when read again, so printed
    // arguments can be put into a test unchanged. The longest such text has 24 characters and fits
    // the buffer.
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}
// Calls with a 32-bit integer have to write std::int64_t{x}: its conversions to double and to
// std::int64_t rank equally, so num(x) would be ambiguous.
std::string num(std::int64_t v) { return std::to_string(v); }

// The tables from here on are the first choice of option(), which turns to its own mixed list one
// time in five. Their order and size take part in the draws, so an edit changes what existing
// seeds do.
const std::vector<std::string> kIo = {"FILE", "ERROR", "LIST", "PLOT", "LANGUAGE"};
const std::vector<std::string> kQuantity = {"PRESSURE", "VOLUME", "TEMPERATURE", "ENERGY", "AMOUNT"};
const std::vector<std::string> kUnitNames = {"bar", "atm", "Pa", "kPa", "psi", "torr", "dm3", "cm3", "m3", "ft3",
                                             "in3", "K", "C", "F", "J", "cal", "Btu", "kWh", "mol", "gram",
                                             "kg", "tonne", "lb", "x"};
const std::vector<std::string> kStatus = {"ENTERED", "DORMANT", "ELIMINATED"};
const std::vector<std::string> kConditions = {"P", "VT", "T", "A", "IA", "MU", "AC"};
const std::vector<std::string> kResults = {"P", "VT", "T", "A", "IA", "MU", "AC", "CP", "H", "S", "G",
                                           "V", "CPM", "HM", "SM", "GM", "VM", "X", "XP", "AP", "EH", "PH",
                                           "AT", "XT", "XPT", "XC", "DY", "TX", "BM", "CV", "GR", "CN", "MM"};
const std::vector<std::string> kTargets = {"P", "V", "T", "IA", "MU", "IA0", "MU0", " "};
const std::vector<std::string> kMaps = {"PF", "VF", "TF", "IAF", "MUF", "IA0", "MU0", "PN", "VN", "TN", "IAN", "MUN"};
const std::vector<std::string> kLimits = {"PLOW", "PHIGH", "VLOW", "VHIGH", "TLOW", "THIGH"};
const std::vector<std::string> kProperties = {"CP", "H", "S", "G", "V", "T"};

// Opens, reads and closes, with each step going astray now and then. The way of opening is drawn
// apart from the reading routine, so text and binary are also mixed. The returned text names the
// path and unit only; in a replay the INFO lines of check() show which steps took place.
std::string read_datafile(Episode& e, bool binary_routine)
{
    std::int32_t info = 0;
    const std::string& path = e.pick(data_files);
    std::int32_t unit = e.chance(90) ? kFileUnit : unit_number(e);
    const bool ascii_open = e.chance(90);
    (ascii_open ? TQOPNA : TQOPNB)(path.data(), static_cast<std::int64_t>(path.size()), &unit, &info);
    check(ascii_open ? "TQOPNA" : "TQOPNB", info);
    // Does not depend on the open having worked: reading after a refused open is one of the cases
    // wanted.
    if (e.chance(90)) {
        (binary_routine ? TQRBIN : TQRFIL)(&info);
        check(binary_routine ? "TQRBIN" : "TQRFIL", info);
    }
    // Left out one time in five, so that the unit may still be open for the calls that follow. The
    // INFO of closing is not judged here; the TQCLOS entry does that.
    if (e.chance(80)) TQCLOS(&unit, &info);
    return join(binary_routine ? "read+TQRBIN" : "read+TQRFIL", {path, num(std::int64_t{unit})});
}

// A calculation routine of the TQCE family with (OPTION, INDEXP, INDEXC, VALS, INFO).
using Calculation = void (*)(const char*, int64_t, const int32_t*, const int32_t*, const double*, int32_t*);
using MapStep = void (*)(const char*, int64_t, const int32_t*, const int32_t*, const double*, int32_t*, int32_t*);

// Builds the table once for the whole run. The order and weights of its entries belong to the
// meaning of a seed, because run_episode() finds an entry by walking the table: adding, moving or
// reweighting one makes older seeds replay other calls.
std::vector<Routine> routines()
{
    std::vector<Routine> r;
    // The outer lambda holds r by reference and is used only inside this function. The stored
    // inner one outlives it and therefore copies the name pointer, which refers to a string
    // literal, and the function pointer.
    auto simple = [&](const char* name, int weight, void (*f)(int32_t*)) {
        r.push_back({name, weight, [name, f](Episode&) {
                         std::int32_t info = 0;
                         f(&info);
                         check(name, info);
                         return join(name, {});
                     }});
    };
    // Also drawn in the middle of an episode, so that other entries meet the state it leaves
    // behind. As the first entry it is the starting value of the choice in run_episode().
    simple("TQINI", 1, TQINI);
    simple("TQCPRT", 1, TQCPRT);
    simple("TQSHOW", 3, TQSHOW);
    // run_episode() looks this entry up by the name "read" for the first calls of an episode.
    // Under another name it would not be found, and those calls would silently become the first
    // entry, TQINI.
    r.push_back({"read", 6, [](Episode& e) { return read_datafile(e, false); }});
    r.push_back({"readbin", 1, [](Episode& e) { return read_datafile(e, true); }});
    r.push_back({"TQVERS", 1, [](Episode&) {
                     std::int32_t v = 0, info = 0;
                     TQVERS(&v, &info);
                     check("TQVERS", info);
                     return join("TQVERS", {});
                 }});
    r.push_back({"TQERR", 1, [](Episode& e) {
                     TextField f(e, 80);
                     // Room for exactly three lines of the drawn length: a length of 5 gives 15
                     // characters, and 0 gives the one byte that keeps the pointer real. The INFO
                     // of TQERR is not passed to check(), which would itself call TQERR again.
                     std::vector<char> three(static_cast<std::size_t>(f.length > 0 ? 3 * f.length : 1));
                     std::int32_t info = 0;
                     TQERR(three.data(), f.length, &info);
                     return join("TQERR", {num(f.length)});
                 }});
    r.push_back({"TQOPEN", 2, [](Episode& e) {
                     // With only three output names, later draws often reopen a file that an
                     // earlier call wrote. One draw in five takes a data-file copy instead, which
                     // is why the copies are renewed for each episode.
                     const std::string path = e.chance(80) ? scratch + "/out" + std::to_string(e.below(3)) + ".txt"
                                                           : e.pick(data_files);
                     std::int32_t unit = unit_number(e), info = 0;
                     const std::int64_t len = length_of(e, path);
                     TQOPEN(path.data(), len, &unit, &info);
                     check("TQOPEN", info);
                     return join("TQOPEN", {quoted(path, len), num(std::int64_t{unit})});
                 }});
    r.push_back({"TQCLOS", 2, [](Episode& e) {
                     std::int32_t unit = unit_number(e), info = 0;
                     TQCLOS(&unit, &info);
                     check("TQCLOS", info);
                     return join("TQCLOS", {num(std::int64_t{unit})});
                 }});
    r.push_back({"TQWSTR", 2, [](Episode& e) {
                     const std::string o = option(e, {"ERROR", "LIST"});
                     const std::string text = e.chance(90) ? "a line" : std::string(400, 'w');
                     const std::int64_t ol = length_of(e, o), tl = length_of(e, text);
                     std::int32_t info = 0;
                     TQWSTR(o.data(), ol, text.data(), tl, &info);
                     check("TQWSTR", info);
                     return join("TQWSTR", {quoted(o, ol), num(tl)});
                 }});
    r.push_back({"TQGIO", 1, [](Episode& e) {
                     const std::string o = option(e, kIo);
                     const std::int64_t ol = length_of(e, o);
                     std::int32_t v = 0, info = 0;
                     TQGIO(o.data(), ol, &v, &info);
                     check("TQGIO", info);
                     return join("TQGIO", {quoted(o, ol)});
                 }});
    r.push_back({"TQCIO", 3, [](Episode& e) {
                     const std::string o = option(e, kIo);
                     const std::int64_t ol = length_of(e, o);
                     std::int32_t v = e.chance(70) ? unit_number(e) : static_cast<std::int32_t>(e.below(7)), info = 0;
                     TQCIO(o.data(), ol, &v, &info);
                     check("TQCIO", info);
                     return join("TQCIO", {quoted(o, ol), num(std::int64_t{v})});
                 }});
    r.push_back({"TQGSU", 1, [](Episode& e) {
                     const std::string o = option(e, kQuantity);
                     const std::int64_t ol = length_of(e, o);
                     TextField f(e, 28);
                     std::int32_t info = 0;
                     TQGSU(o.data(), ol, f.data(), f.length, &info);
                     check("TQGSU", info);
                     return join("TQGSU", {quoted(o, ol), num(f.length)});
                 }});
    r.push_back({"TQCSU", 3, [](Episode& e) {
                     const std::string o = option(e, kQuantity);
                     const std::string u = option(e, kUnitNames);
                     const std::int64_t ol = length_of(e, o), ul = length_of(e, u);
                     std::int32_t info = 0;
                     TQCSU(o.data(), ol, u.data(), ul, &info);
                     check("TQCSU", info);
                     return join("TQCSU", {quoted(o, ol), quoted(u, ul)});
                 }});
    r.push_back({"TQSIZE", 1, [](Episode&) {
                     // INFO is the last argument of these four routines: index 11 of 12 here and
                     // index 14 of 15 below.
                     std::int32_t n[12] = {};
                     TQSIZE(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10], &n[11]);
                     check("TQSIZE", n[11]);
                     std::int32_t m[12] = {};
                     TQUSED(&m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11]);
                     check("TQUSED", m[11]);
                     std::int32_t k[15] = {};
                     TQNSIZ(&k[0], &k[1], &k[2], &k[3], &k[4], &k[5], &k[6], &k[7], &k[8], &k[9], &k[10], &k[11], &k[12],
                            &k[13], &k[14]);
                     check("TQNSIZ", k[14]);
                     TQNUSE(&k[0], &k[1], &k[2], &k[3], &k[4], &k[5], &k[6], &k[7], &k[8], &k[9], &k[10], &k[11], &k[12],
                            &k[13], &k[14]);
                     check("TQNUSE", k[14]);
                     return join("TQSIZE+TQUSED+TQNSIZ+TQNUSE", {});
                 }});
    r.push_back({"TQINSC", 1, [](Episode& e) {
                     const std::string n = name_text(e);
                     const std::int64_t nl = length_of(e, n);
                     std::int32_t i = 0, info = 0;
                     TQINSC(n.data(), nl, &i, &info);
                     check("TQINSC", info);
                     return join("TQINSC", {quoted(n, nl)});
                 }});
    r.push_back({"TQGNSC", 1, [](Episode& e) {
                     std::int32_t c = index_near(e, counts().components), info = 0;
                     TextField f(e, 28);
                     TQGNSC(&c, f.data(), f.length, &info);
                     check("TQGNSC", info);
                     return join("TQGNSC", {num(std::int64_t{c}), num(f.length)});
                 }});
    r.push_back({"TQCNSC", 1, [](Episode& e) {
                     std::int32_t c = index_near(e, counts().components), info = 0;
                     const std::string n = name_text(e);
                     const std::int64_t nl = length_of(e, n);
                     TQCNSC(&c, n.data(), nl, &info);
                     check("TQCNSC", info);
                     return join("TQCNSC", {num(std::int64_t{c}), quoted(n, nl)});
                 }});
    r.push_back({"TQSTSC", 1, [](Episode& e) {
                     // Taken once and used for both the index and the buffer, so the two agree.
                     // With 3 components the buffer has 3 doubles, and a fourth one written would
                     // be outside the block.
                     const Counts k = counts();
                     std::int32_t c = index_near(e, k.components), info = 0;
                     std::vector<double> s = value_buffer(static_cast<std::size_t>(k.components));
                     double mass = 0.0;
                     TQSTSC(&c, s.data(), &mass, &info);
                     check("TQSTSC", info);
                     return join("TQSTSC", {num(std::int64_t{c})});
                 }});
    r.push_back({"TQSTPC", 1, [](Episode& e) {
                     const Counts k = counts();
                     // The declarators are evaluated from left to right, so constituents_of(p)
                     // already sees the drawn phase. Putting c before p would break that.
                     std::int32_t p = index_near(e, k.phases), c = index_near(e, constituents_of(p)), info = 0;
                     std::vector<double> s = value_buffer(static_cast<std::size_t>(k.components));
                     double mass = 0.0;
                     TQSTPC(&p, &c, s.data(), &mass, &info);
                     check("TQSTPC", info);
                     return join("TQSTPC", {num(std::int64_t{p}), num(std::int64_t{c})});
                 }});
    r.push_back({"TQMODL+TQGNP+TQGSP", 2, [](Episode& e) {
                     std::int32_t p = index_near(e, counts().phases), info = 0;
                     // The same field serves the three text queries, so each one writes over the
                     // text of the one before.
                     TextField f(e, e.chance(50) ? 6 : 28);
                     TQMODL(&p, f.data(), f.length, &info);
                     check("TQMODL", info);
                     TQGNP(&p, f.data(), f.length, &info);
                     check("TQGNP", info);
                     TQGSP(&p, f.data(), f.length, &info);
                     check("TQGSP", info);
                     std::int32_t n = 0;
                     TQNOSL(&p, &n, &info);
                     check("TQNOSL", info);
                     return join("TQMODL+TQGNP+TQGSP+TQNOSL", {num(std::int64_t{p}), num(f.length)});
                 }});
    r.push_back({"TQINP+TQINPC", 1, [](Episode& e) {
                     const std::string n = name_text(e);
                     const std::int64_t nl = length_of(e, n);
                     std::int32_t p = 0, c = 0, info = 0;
                     TQINP(n.data(), nl, &p, &info);
                     check("TQINP", info);
                     // Replaces whatever TQINP returned, so that TQINPC is also tried with phases
                     // unrelated to the name.
                     p = index_near(e, counts().phases);
                     TQINPC(n.data(), nl, &p, &c, &info);
                     check("TQINPC", info);
                     return join("TQINP+TQINPC", {quoted(n, nl), num(std::int64_t{p})});
                 }});
    r.push_back({"constituent queries", 2, [](Episode& e) {
                     std::int32_t p = index_near(e, counts().phases), c = index_near(e, constituents_of(p)), info = 0;
                     TextField f(e, 28);
                     TQGNPC(&p, &c, f.data(), f.length, &info);
                     check("TQGNPC", info);
                     std::int32_t permitted = 0;
                     TQPCIS(&p, &c, &permitted, &info);
                     check("TQPCIS", info);
                     double charge = 0.0;
                     TQCHAR(&p, &c, &charge, &info);
                     check("TQCHAR", info);
                     TQGSPC(&p, &c, f.data(), f.length, &info);
                     check("TQGSPC", info);
                     return join("TQGNPC+TQPCIS+TQCHAR+TQGSPC", {num(std::int64_t{p}), num(std::int64_t{c}), num(f.length)});
                 }});
    r.push_back({"sublattices", 1, [](Episode& e) {
                     std::int32_t p = index_near(e, counts().phases), n = 0, info = 0;
                     TQNOSL(&p, &n, &info);
                     // Each level's count bounds the draw of the next: phase, sublattice, then
                     // constituent. Where a query is refused its count is taken as 0, so the next
                     // index becomes an edge rather than a draw from an unset number.
                     std::int32_t l = index_near(e, info == 0 ? n : 0), m = 0;
                     TQNOLC(&p, &l, &m, &info);
                     check("TQNOLC", info);
                     std::int32_t s = index_near(e, info == 0 ? m : 0);
                     TextField f(e, 28);
                     TQGNLC(&p, &l, &s, f.data(), f.length, &info);
                     check("TQGNLC", info);
                     const std::string name = name_text(e);
                     TQINLC(name.data(), length_of(e, name), &p, &l, &s, &info);
                     check("TQINLC", info);
                     double v = 0.0;
                     TQGTLC(&p, &l, &s, &v, &info);
                     check("TQGTLC", info);
                     check_finite("TQGTLC", info, &v, 1);
                     std::int32_t a = index_near(e, 4), b = index_near(e, 4), cc = index_near(e, 4), d = index_near(e, 4);
                     DEVURI(&p, &a, &b, &cc, &d, &v, &info);
                     check("DEVURI", info);
                     return join("sublattices+TQGTLC+DEVURI", {num(std::int64_t{p}), num(std::int64_t{l}), num(std::int64_t{s})});
                 }});
    r.push_back({"statuses", 3, [](Episode& e) {
                     std::int32_t p = index_near(e, counts().phases), c = index_near(e, constituents_of(p)), info = 0;
                     const std::string s = option(e, kStatus);
                     const std::int64_t sl = length_of(e, s);
                     if (e.chance(50)) {
                         TQCSP(&p, s.data(), sl, &info);
                         check("TQCSP", info);
                     } else {
                         TQCSPC(&p, &c, s.data(), sl, &info);
                         check("TQCSPC", info);
                     }
                     // The text is the same for either routine; in a replay the INFO line printed
                     // by check() tells which one was called.
                     return join("TQCSP/TQCSPC", {num(std::int64_t{p}), num(std::int64_t{c}), quoted(s, sl)});
                 }});
    r.push_back({"TQSETC", 14, [](Episode& e) {
                     const Counts k = counts();
                     const std::string o = option(e, kConditions);
                     const std::int64_t ol = length_of(e, o);
                     std::int32_t p = e.chance(40) ? 0 : index_near(e, k.phases);
                     // The meaning of INDEXC follows INDEXP: with phase 0 it is drawn around the
                     // system components, otherwise around the constituents of the phase. A phase
                     // outside the system has a count of 0 and leaves only edge indexes.
                     std::int32_t c = p == 0 ? index_near(e, k.components) : index_near(e, constituents_of(p));
                     double v = real_value(e);
                     std::int32_t number = 0, info = 0;
                     TQSETC(o.data(), ol, &p, &c, &v, &number, &info);
                     check("TQSETC", info);
                     return join("TQSETC", {quoted(o, ol), num(std::int64_t{p}), num(std::int64_t{c}), num(v)});
                 }});
    r.push_back({"TQREMC", 2, [](Episode& e) {
                     // Four draws in five give -1 to 4; the rest are drawn around 53, with the
                     // usual edges.
                     std::int32_t n = e.chance(80) ? static_cast<std::int32_t>(e.below(6)) - 1 : index_near(e, 53), info = 0;
                     TQREMC(&n, &info);
                     check("TQREMC", info);
                     return join("TQREMC", {num(std::int64_t{n})});
                 }});
    r.push_back({"TQCONF", 1, [](Episode& e) {
                     const std::string o = option(e, {"E", "S"});
                     const std::int64_t ol = length_of(e, o);
                     std::int32_t a = index_near(e, 3), b = index_near(e, 3), c = index_near(e, 3), info = 0;
                     TQCONF(o.data(), ol, &a, &b, &c, &info);
                     check("TQCONF", info);
                     return join("TQCONF", {quoted(o, ol), num(std::int64_t{a}), num(std::int64_t{b}), num(std::int64_t{c})});
                 }});
    r.push_back({"TQCLIM", 2, [](Episode& e) {
                     const std::string o = option(e, kLimits);
                     const std::int64_t ol = length_of(e, o);
                     double v = real_value(e);
                     std::int32_t info = 0;
                     TQCLIM(o.data(), ol, &v, &info);
                     check("TQCLIM", info);
                     return join("TQCLIM", {quoted(o, ol), num(v)});
                 }});
    r.push_back({"TQYSAV/TQYGET", 1, [](Episode& e) {
                     // Only three usual names, so a TQYGET has a fair chance of asking for one
                     // that an earlier TQYSAV of the episode used.
                     const std::string n = e.chance(80) ? "state" + std::to_string(e.below(3)) : name_text(e);
                     const std::int64_t nl = length_of(e, n);
                     std::int32_t info = 0;
                     (e.chance(50) ? TQYSAV : TQYGET)(n.data(), nl, &info);
                     check("TQYSAV/TQYGET", info);
                     return join("TQYSAV/TQYGET", {quoted(n, nl)});
                 }});
    auto calculation = [&](const char* name, int weight, Calculation f) {
        r.push_back({name, weight, [name, f](Episode& e) {
                         const Counts k = counts();
                         // Six in ten take the blank option outright, and the table holds it as
                         // well, so calculations without a target prevail.
                         const std::string o = e.chance(60) ? std::string(" ") : option(e, kTargets);
                         const std::int64_t ol = length_of(e, o);
                         std::int32_t p = index_near(e, k.phases), c = index_near(e, constituents_of(p)), info = 0;
                         // Both values are passed whatever the option needs. A braced list is
                         // evaluated from left to right, which keeps the two draws in a fixed
                         // order for a replay.
                         const double vals[2] = {real_value(e), real_value(e)};
                         f(o.data(), ol, &p, &c, vals, &info);
                         check(name, info);
                         return join(name, {quoted(o, ol), num(std::int64_t{p}), num(std::int64_t{c}), num(vals[0]),
                                            num(vals[1])});
                     }});
    };
    calculation("TQCE", 10, TQCE);
    calculation("TQCEN", 5, TQCEN);
    calculation("TQCEL", 2, TQCEL);
    calculation("TQCENL", 1, TQCENL);
    auto map_step = [&](const char* name, int weight, MapStep f) {
        r.push_back({name, weight, [name, f](Episode& e) {
                         const Counts k = counts();
                         const std::string o = option(e, kMaps);
                         const std::int64_t ol = length_of(e, o);
                         std::int32_t p = index_near(e, k.phases), c = index_near(e, constituents_of(p));
                         // ICONT is received but not followed up: an entry makes a single call,
                         // and whether another map call comes next is left to the draws.
                         std::int32_t icont = 0, info = 0;
                         const double vals[2] = {real_value(e), real_value(e)};
                         f(o.data(), ol, &p, &c, vals, &icont, &info);
                         check(name, info);
                         return join(name, {quoted(o, ol), num(std::int64_t{p}), num(std::int64_t{c}), num(vals[0]),
                                            num(vals[1])});
                     }});
    };
    map_step("TQMAP", 3, TQMAP);
    map_step("TQMAPL", 1, TQMAPL);
    r.push_back({"TQGETR", 14, [](Episode& e) {
                     const Counts k = counts();
                     const std::string o = option(e, kResults);
                     const std::int64_t ol = length_of(e, o);
                     // Three draws in ten take -1, 0 or 1, so the values around zero come up far
                     // more often than index_near() alone would give them.
                     std::int32_t p = e.chance(30) ? static_cast<std::int32_t>(e.below(3)) - 1 : index_near(e, k.phases);
                     // A positive phase takes its own constituent count as the bound, any other
                     // value the number of system components.
                     std::int32_t c = e.chance(30) ? static_cast<std::int32_t>(e.below(3)) - 1
                                                   : index_near(e, p > 0 ? constituents_of(p) : k.components);
                     // Always the full size, whatever the option, because the drawn option and
                     // indexes decide how long the list is.
                     std::vector<double> v = value_buffer(kResultValues);
                     std::int32_t info = 0;
                     TQGETR(o.data(), ol, &p, &c, v.data(), &info);
                     check("TQGETR", info);
                     // Only the first value is certain to be written; a list's length is its selection's.
                     check_finite("TQGETR", info, v.data(), 1);
                     return join("TQGETR", {quoted(o, ol), num(std::int64_t{p}), num(std::int64_t{c})});
                 }});
    r.push_back({"TQGDPC+TQFLOW", 3, [](Episode& e) {
                     std::int32_t p = index_near(e, counts().phases), c = index_near(e, constituents_of(p)), info = 0;
                     const std::string o = option(e, kProperties);
                     const std::int64_t ol = length_of(e, o);
                     double v = 0.0;
                     TQGDPC(o.data(), ol, &p, &c, &v, &info);
                     check("TQGDPC", info);
                     check_finite("TQGDPC", info, &v, 1);
                     TextField f(e, 28);
                     TQFLOW(&p, &c, f.data(), f.length, &v, &info);
                     check("TQFLOW", info);
                     return join("TQGDPC+TQFLOW", {quoted(o, ol), num(std::int64_t{p}), num(std::int64_t{c})});
                 }});
    return r;
}

// TQINI, no unit left open of those the driver uses, fresh copies of the data-files, messages
// kept rather than printed.
void start_episode()
{
    // Runs many times in one child, so state that TQINI does not reset would pass from one episode
    // to the next, whereas a replay starts in a fresh process. This matters when a finding does
    // not come back on replay.
    std::int32_t info = 0;
    TQINI(&info);
    // Closed before the copies are renewed, so that no unit of the last episode still has one of
    // them open while it is overwritten. Closing a unit that is not open may be refused, so INFO
    // is ignored.
    for (std::int32_t unit : {kFileUnit, 20, 21, 99, -1, 11, 19, std::numeric_limits<std::int32_t>::max()}) {
        TQCLOS(&unit, &info);
    }
    for (std::size_t i = 0; i < originals.size(); ++i) {
        fs::copy_file(originals[i], data_files[i], fs::copy_options::overwrite_existing);
    }
    // check() depends on this setting, since it expects TQERR to hold the message of a failed
    // call.
    std::int32_t zero = 0;
    TQCIO("ERROR", 5, &zero, &info);
}

// Listed to a file of the scratch folder, on a unit the episodes do not draw, then copied to
// stderr; the LIST unit is then set back.
void show_settings()
{
    // Takes nothing from the Episode, so listing the settings does not shift the draws of the
    // calls after it.
    const std::string path = scratch + "/settings.txt";
    std::int32_t unit = 77, info = 0, list = 0;
    // The old unit is read before LIST is redirected and put back before unit 77 is closed, so
    // LIST is not left pointing at a closed unit.
    TQGIO("LIST", 4, &list, &info);
    TQOPEN(path.data(), static_cast<std::int64_t>(path.size()), &unit, &info);
    TQCIO("LIST", 4, &unit, &info);
    TQSHOW(&info);
    // Has to come before the next call, which overwrites the INFO of TQSHOW.
    std::fprintf(stderr, "   settings (TQSHOW INFO %d):\n", info);
    TQCIO("LIST", 4, &list, &info);
    TQCLOS(&unit, &info);
    // Opened only after TQCLOS, when the listing has been written out.
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) std::fprintf(stderr, "   | %s\n", line.c_str());
}

// A single write without a loop is enough: the reports are one integer each, far below PIPE_BUF,
// and a pipe takes such a write whole or not at all.
bool write_all(int fd, const void* data, std::size_t n) { return ::write(fd, data, n) == static_cast<ssize_t>(n); }

// Returns the number of entries called, at least 20, so the parent cannot mistake it for
// kCallDone. In a child the seed must already have been sent, since the reports made here are
// understood only inside an episode.
long run_episode(std::uint64_t seed, const std::vector<Routine>& table, int total_weight)
{
    episode_seed = seed;
    Episode e(seed);
    start_episode();
    // Gives 20 to 299 calls.
    const int calls = 20 + static_cast<int>(e.below(280));
    for (int i = 0; i < calls; ++i) {
        const Routine* chosen = &table.front();
        // Most episodes start by reading a data-file, so that the later calls have a system to
        // work on. From the third call on i < 2 fails first and no number is spent on the chance.
        if (i < 2 && e.chance(80)) {
            for (const Routine& r : table) {
                if (std::strcmp(r.name, "read") == 0) chosen = &r;
            }
        } else {
            // Walks the table, taking off weights until the rest falls inside an entry. The first
            // weights are 1, 1, 3 and 6: w = 4 becomes 3, then 2, which is below 3 and picks
            // TQSHOW; w = 5 becomes 4, 3, then 0 and picks "read". total_weight has to be the sum
            // of the weights, or the walk could pass the end and leave the first entry chosen.
            int w = static_cast<int>(e.below(static_cast<std::uint64_t>(total_weight)));
            for (const Routine& r : table) {
                if (w < r.weight) {
                    chosen = &r;
                    break;
                }
                w -= r.weight;
            }
        }
        // Printed before the call, so that if the process dies inside it the last line still names
        // the entry. The arguments are known only once the entry has returned its text.
        if (printing) std::fprintf(stderr, "%d: %s ...\n", i + 1, chosen->name);
        if (printing && i + 1 == show_before) show_settings();
        // Taken after show_settings(), so the listing does not count in the time shown.
        const auto started = std::chrono::steady_clock::now();
        const std::string text = chosen->call(e);
        if (printing) {
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            std::fprintf(stderr, "   %s  [%.3f s]\n", text.c_str(), took);
        }
        // Each report starts the parent's wait of kHangSeconds anew. Without it, an episode of
        // many quick calls that together take longer would be treated as a hang.
        if (report_channel >= 0 && !write_all(report_channel, &kCallDone, sizeof kCallDone)) ::_exit(0);
    }
    return calls;
}


}  // namespace

// Replays one episode in this process, or runs episodes in child processes until the time is up.
// In the second mode the parent calls no routine of the library itself, so each child is forked
// from a process in which it is still unused.
int main(int argc, char** argv)
{
    const bool replay = argc >= 2 && std::strcmp(argv[1], "--replay") == 0;
    if (argc < (replay ? 4 : 3)) {
        std::fprintf(stderr, "usage: %s SECONDS DATA_FILE... | --replay SEED DATA_FILE...\n", argv[0]);
        return 2;
    }
    // The process id keeps the folders of drivers running side by side apart.
    scratch = (fs::temp_directory_path() / ("qv_call_fuzz_" + std::to_string(::getpid()))).string();
    fs::create_directories(scratch);
    for (int i = replay ? 3 : 2; i < argc; ++i) {
        // Named by argument position with the extension kept, so two files of the same name in
        // different folders get separate copies.
        const std::string copy = scratch + "/" + std::to_string(i) + fs::path(argv[i]).extension().string();
        originals.push_back(argv[i]);
        data_files.push_back(copy);
    }
    // Listings on the console unit go nowhere; reports go to stderr.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 2;
    findings = stderr;
    const std::vector<Routine> table = routines();
    int total_weight = 0;
    for (const Routine& r : table) total_weight += r.weight;

    if (replay) {
        printing = true;
        // Calls are counted from 1, as in the printed list; text that is not a number gives 0,
        // which means no listing.
        if (const char* n = std::getenv("QV_FUZZ_SHOW_BEFORE")) show_before = std::atoi(n);
        // Read as a decimal number, the form in which the seeds are printed.
        const long calls = run_episode(std::strtoull(argv[2], nullptr, 10), table, total_weight);
        std::fprintf(stderr, "episode done: %ld calls\n", calls);
        fs::remove_all(scratch);
        return 0;
    }

    // Text that is not a number gives 0, and then no child is started.
    const double seconds = std::atof(argv[1]);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    // Seeded from the clock, so each run takes other episodes; the seeds printed with the findings
    // are what makes them repeatable.
    std::mt19937_64 seeds(static_cast<std::uint64_t>(start.time_since_epoch().count()));
    long episodes = 0;
    long calls = 0;
    int crashes = 0;
    int hangs = 0;
    while (std::chrono::steady_clock::now() < end) {
        int channel[2];
        if (::pipe(channel) != 0) return 2;
        // Drawn before the fork so that the parent's generator moves on. Drawn in the child, it
        // would leave the parent's copy unchanged and each new child would repeat the same
        // episodes.
        const std::uint64_t child_seed = seeds();
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            report_channel = channel[1];
            std::mt19937_64 mine(child_seed);
            for (;;) {
                const std::uint64_t seed = mine();
                // Sent before the episode starts, so that the parent can name it if the child dies
                // or stops during it.
                if (!write_all(channel[1], &seed, sizeof seed)) ::_exit(0);
                const long n = run_episode(seed, table, total_weight);
                if (!write_all(channel[1], &n, sizeof n)) ::_exit(0);
            }
        }
        ::close(channel[1]);
        // The parent reads the child's reports: a seed when an episode starts, kCallDone after
        // each call, its call count when it ends. A child that stops reporting for kHangSeconds
        // is stuck in a call.
        std::uint64_t current = 0;
        // Tells which report comes next, since the values on the pipe carry no tag: outside an
        // episode a seed, inside one a long. Both ends must change together.
        bool in_episode = false;
        bool hung = false;
        auto episode_start = std::chrono::steady_clock::now();
        while (true) {
            const auto now = std::chrono::steady_clock::now();
            // The time limit is applied only between episodes, so one under way is finished and
            // the run may last somewhat longer than asked. The child may by then have begun
            // another episode, which is dropped uncounted.
            if (now >= end && !in_episode) break;
            pollfd p{channel[0], POLLIN, 0};
            // Also returns when the child has died. The parent has closed its own writing end, so
            // the read then gives 0 bytes instead of waiting and the loop ends.
            const int ready = ::poll(&p, 1, kHangSeconds * 1000);
            if (ready == 0) {
                hung = true;
                break;
            }
            if (in_episode) {
                long n = 0;
                if (::read(channel[0], &n, sizeof n) != sizeof n) break;
                if (n == kCallDone) continue;
                calls += n;
                ++episodes;
                in_episode = false;
                // Far from a hang, still too slow for a user: worth a replay.
                const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - episode_start).count();
                if (took > kSlowEpisodeSeconds) {
                    std::fprintf(stderr, "slow: episode seed %llu took %.0f s\n", static_cast<unsigned long long>(current), took);
                }
            } else {
                if (::read(channel[0], &current, sizeof current) != sizeof current) break;
                in_episode = true;
                episode_start = std::chrono::steady_clock::now();
            }
        }
        ::kill(child, SIGKILL);
        // The kill before this may meet a child that is already dead; its process id stays taken
        // until waitpid(), so no other process can be hit. The status is not looked at, because
        // the parent's own kill would show in it as well.
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(channel[0]);
        // A child stopped because the time was up leaves both flags false and counts as neither. A
        // hang is tested first, since it usually leaves in_episode set too.
        if (hung) {
            ++hangs;
            std::fprintf(stderr, "hang: a call of episode seed %llu did not return within %d s\n",
                         static_cast<unsigned long long>(current), kHangSeconds);
        } else if (in_episode) {
            ++crashes;
            std::fprintf(stderr, "crash: episode seed %llu ended the process\n", static_cast<unsigned long long>(current));
        }
    }
    // Done by the parent after the last child has been waited for, so no call can still be writing
    // into the folder.
    fs::remove_all(scratch);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%.0f s, %ld episodes, %ld calls, %d crashes, %d hangs\n", elapsed, episodes, calls, crashes,
                 hangs);
    // Only crashes and hangs set the exit status; the findings of note() and slow episodes have to
    // be read from stderr.
    return crashes + hangs > 0 ? 1 : 0;
}

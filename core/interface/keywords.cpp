// The 16 option keyword tables and the matcher that turns an option text into a keyword position.
#include "interface/keywords.hpp"

#include <array>
#include <span>

#include "data/data_model.hpp"
#include "messages/error_reporter.hpp"
#include "setup/interface_state.hpp"

namespace qv {
namespace {

struct Keyword {
    std::string_view text;    // empty: a position that holds no keyword
    bool whole_word = false;  // matches only a word of its own full length
};

struct KeywordTable {
    std::span<const Keyword> keywords;
    std::span<const std::string_view> refused;  // words that begin two or more keywords
};

constexpr Keyword kIoOptions[] = {{"FILE"}, {"ERROR"}, {"LIST"}, {"PLOT"}, {"LANGUAGE"}};
constexpr std::string_view kIoRefused[] = {"L"};

constexpr Keyword kQuantities[] = {{"PRESSURE"}, {"VOLUME"}, {"TEMPERATURE"}, {"ENERGY"}, {"AMOUNT"}};

constexpr Keyword kStatuses[] = {{"ENTERED"}, {"DORMANT"}, {"ELIMINATED"}};
constexpr std::string_view kStatusRefused[] = {"E"};
constexpr char kStatusCharacters[] = {' ', '!', '#'};  // in the order of kStatuses

constexpr Keyword kConditions[] = {
    {"P"},  {"VT", true}, {"T"},  {"A"},  {"IA"}, {"MU"},  {"AC"},  {"CP"}, {"H"},  {"S"},  {"G"},
    {"V"},  {"CPM"},      {"HM"}, {"SM"}, {"GM"}, {"VM"},  {"X"},   {"XP"}, {"AP"}, {"EH"}, {"PH"},
    {"AT"}, {"XT"},       {"XPT"}, {"XC"}, {"DY"}, {"TX"}, {"BM"},  {"CV"}, {"GR"}, {"CN"}, {"MM"}};
constexpr std::string_view kConditionRefused[] = {"C"};

// Positions 4 and 7 are empty; position 10 is the one-blank keyword.
constexpr Keyword kCalculationTargets[] = {
    {"P", true},  {"V", true},   {"T", true},   {},           {"IA", true},
    {"MU", true}, {},            {"IA0", true}, {"MU0", true}, {" ", true}};
constexpr std::string_view kCalculationTargetRefused[] = {"I", "M"};

// Positions 4, 7 and 10 are empty.
constexpr Keyword kMappingTargets[] = {
    {"PF", true},  {"VF", true},  {"TF", true},  {},            {"IAF", true},
    {"MUF", true}, {},            {"IA0", true}, {"MU0", true}, {},
    {"PN", true},  {"VN", true},  {"TN", true},  {"IAN", true}, {"MUN", true}};
constexpr std::string_view kMappingTargetRefused[] = {"I", "M", "P", "T", "V", "IA", "MU"};

constexpr Keyword kConstituentProperties[] = {{"CP"}, {"H"}, {"S"}, {"G"}, {"V"}, {"T"}};

constexpr Keyword kStreamProperties[] = {{"CP"}, {"H"}, {"S"}, {"G"}, {"V"}};

constexpr Keyword kTargetLimits[] = {{"PLOW"}, {"PHIGH"}, {"VLOW"}, {"VHIGH"}, {"TLOW"}, {"THIGH"}};
constexpr std::string_view kTargetLimitRefused[] = {"P", "T", "V"};

constexpr Keyword kWriteTargets[] = {{"ERROR"}, {"LIST"}};

constexpr Keyword kConstituentData[] = {{"H"},  {"S"},  {"CP"}, {"TT"}, {"HT"},
                                        {"V"},  {"GC"}, {"M"},  {"CH"}, {"MP"}};
constexpr std::string_view kConstituentDataRefused[] = {"C"};

constexpr Keyword kParameterKinds[] = {{"G"}, {"M"}};

constexpr Keyword kConfigurationOptions[] = {{"E"}, {"S"}};

constexpr Keyword kFunctionData[] = {{"H"}, {"S"}, {"CP"}, {"TT"}, {"HT"}, {"V"}};

constexpr Keyword kFunctionSums[] = {{"G"}, {"V"}};

constexpr Keyword kParameterTypes[] = {
    {"BG"}, {"TG"}, {"QG"}, {"RG"}, {"UG"}, {"BM"}, {"TM"}, {"QM"}, {"RM"}, {"BQ"}, {"GQ"},
    {"HQ"}, {"QQ"}, {"RQ"}, {"11"}, {"10"}, {"21"}, {"20"}, {"B0"}, {"B1"}, {"B2"}, {"B3"}};
constexpr std::string_view kParameterTypeRefused[] = {"1", "2", "B", "Q", "R", "T"};

constexpr std::array<KeywordTable, kKeywordTableCount> kTables = {{
    {kIoOptions, kIoRefused},
    {kQuantities, {}},
    {kStatuses, kStatusRefused},
    {kConditions, kConditionRefused},
    {kCalculationTargets, kCalculationTargetRefused},
    {kMappingTargets, kMappingTargetRefused},
    {kConstituentProperties, {}},
    {kStreamProperties, {}},
    {kTargetLimits, kTargetLimitRefused},
    {kWriteTargets, {}},
    {kConstituentData, kConstituentDataRefused},
    {kParameterKinds, {}},
    {kConfigurationOptions, {}},
    {kFunctionData, {}},
    {kFunctionSums, {}},
    {kParameterTypes, kParameterTypeRefused},
}};

// Locale-free: only ASCII letters change case.
constexpr char upper_ascii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether `word` equals the first word.size() characters of `keyword`, ignoring case.
constexpr bool begins_keyword(std::string_view word, std::string_view keyword)
{
    if (word.size() > keyword.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (upper_ascii(word[i]) != upper_ascii(keyword[i])) return false;
    }
    return true;
}

// The option word: position 1 always belongs to it, then up to the first blank.
constexpr std::string_view option_word(std::string_view option)
{
    if (option.empty()) return option;
    const std::size_t blank = option.find(' ', 1);
    return option.substr(0, blank);
}

}  // namespace

std::int32_t match_keyword(std::int32_t table, std::string_view option, std::int32_t* info)
{
    std::string_view word = option_word(option);
    // An empty text has no word to show; the message then carries the default one-blank insert.
    if (word.empty()) word = " ";
    auto refuse = [&] {
        report_error(201, word, static_cast<std::int32_t>(word.size()), 0, info);
        return 0;
    };

    if (option.empty() || table < 1 || table > kKeywordTableCount) return refuse();
    const KeywordTable& keywords = kTables[static_cast<std::size_t>(table - 1)];

    for (std::string_view refused : keywords.refused) {
        if (refused.size() == word.size() && begins_keyword(word, refused)) return refuse();
    }
    for (std::size_t i = 0; i < keywords.keywords.size(); ++i) {
        const Keyword& keyword = keywords.keywords[i];
        if (keyword.text.empty()) continue;
        if (keyword.whole_word && word.size() != keyword.text.size()) continue;
        if (!begins_keyword(word, keyword.text)) continue;
        if (table == 3) interface_state.status_keyword = kStatusCharacters[i];
        return static_cast<std::int32_t>(i + 1);
    }
    return refuse();
}

}  // namespace qv

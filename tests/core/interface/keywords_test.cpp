// Option keyword matching: word cutting, prefixes, case, refused and whole-word keywords, all 16 tables.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_model.hpp"
#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "interface/keywords.hpp"
#include "messages/message_buffer.hpp"
#include "quorvin/tq.h"

namespace {

// Runs the keyword matcher with a table number and an option text and compares the position it
// returns. Most checks go through match(), which folds a refusal with error 201 into kRefused, so
// one integer comparison covers both outcomes. The inputs range from hand-picked cases through
// every documented keyword to a sweep of short words, and the last tests look at side effects: the
// status character, the kept message and the info code. SetUp has to run first, because the
// matcher leaves its results in shared library state that the tests read and overwrite.
constexpr int kRefused = 0;

class Keywords : public testing::Test {
protected:
    void SetUp() override
    {
        int32_t info = 0;
        TQINI(&info);
        // Set after TQINI, so the zero stands whatever unit the initialisation chose.
        qv::io_settings.error_unit = 0;  // keep messages, print nothing
    }

    // Keyword position, or kRefused after checking that 201 was reported.
    static int match(int table, std::string_view option)
    {
        // Starts at zero for each call, because zero afterwards is what counts as a match.
        int32_t info = 0;
        const int k = qv::match_keyword(table, option, &info);
        if (info == 0) return k;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value. An error other than 201 therefore fails the test, but the caller still gets
        // kRefused and goes on.
        EXPECT_EQ(info, 201) << "table " << table << " option '" << option << "'";
        return kRefused;
    }

    static std::string kept_line(int k)
    {
        // Copied into a string, so the result does not depend on the buffer, which later messages
        // may change.
        const std::string line(qv::message_buffer.lines[k].view());
        // An all-blank line gives npos here, and npos + 1 wraps to 0, so the result is an empty
        // string.
        return line.substr(0, line.find_last_not_of(' ') + 1);
    }
};

struct MatchCase {
    // Counted from 1, as match_keyword takes it.
    int table;
    // Blanks count, also leading ones: in table 5 the text " P" is refused, while "  X" is cut
    // after its first blank and selects the one-blank keyword.
    std::string_view option;
    int expected;  // keyword position, kRefused for error 201
};

// clang-format off
constexpr MatchCase kMatchCases[] = {
    // Table 1: L begins LIST and LANGUAGE.
    {1, "L", kRefused}, {1, "l", kRefused}, {1, "la", 5}, {1, "LaNg", 5}, {1, "LANGUAGE", 5},
    {1, "LANGUAGEX", kRefused}, {1, "LI", 3}, {1, "F", 1}, {1, "E", 2}, {1, "P", 4},
    {1, "FILEX", kRefused}, {1, "FILE  X", 1}, {1, "FILE junk text", 1}, {1, "file", 1},
    {1, "Li st", 3}, {1, "FI LE", 1},
    // Table 2: any prefix from one letter.
    {2, "P", 1}, {2, "v", 2}, {2, "Temp", 3}, {2, "e", 4}, {2, "a", 5}, {2, "AMOUNTS", kRefused},
    {2, "X", kRefused},
    // Table 3 (status characters checked separately).
    {3, "e", kRefused}, {3, "E", kRefused}, {3, "en", 1}, {3, "d", 2}, {3, "Dormant", 2},
    {3, "el", 3}, {3, "ELIMINATED", 3}, {3, "eliminatedX", kRefused},
    // Table 4: VT only whole, so V selects V; C begins CP, CPM, CV, CN.
    {4, "V", 12}, {4, "v", 12}, {4, "VT", 2}, {4, "vt", 2}, {4, "VTX", kRefused},
    {4, "XPT", 25}, {4, "XP", 19}, {4, "X", 18}, {4, "C", kRefused}, {4, "c", kRefused},
    {4, "CP", 8}, {4, "CPM", 13}, {4, "CPMX", kRefused}, {4, "E", 21}, {4, "M", 6}, {4, "I", 5},
    {4, "D", 27}, {4, "B", 29}, {4, "A", 4}, {4, "AC", 7}, {4, "MM", 33}, {4, "P", 1},
    {4, "T", 3}, {4, "G", 11}, {4, "GR", 31}, {4, "CN", 32}, {4, "ph", 22},
    // Table 5: every keyword whole; the one-blank keyword at 10.
    {5, " ", 10}, {5, "  X", 10}, {5, "   ", 10}, {5, " P", kRefused}, {5, "ia0", 8},
    {5, "MU0", 9}, {5, "IA0 junk", 8}, {5, "I", kRefused}, {5, "M", kRefused},
    {5, "PF", kRefused}, {5, "P", 1}, {5, "v", 2}, {5, "T", 3}, {5, "IA", 5}, {5, "mu", 6},
    {5, "IA0X", kRefused},
    // Table 6: every proper prefix refused, no blank keyword.
    {6, "PF", 1}, {6, "pf", 1}, {6, "P", kRefused}, {6, "IA", kRefused}, {6, "PFX", kRefused},
    {6, " ", kRefused}, {6, "  ", kRefused}, {6, "MU", kRefused}, {6, "MUN", 15},
    {6, "ia0", 8}, {6, "TN", 13}, {6, "IAF", 5}, {6, "VN", 12},
    // Tables 7 and 8: C for CP; T only in table 7.
    {7, "C", 1}, {7, "t", 6}, {7, "CPX", kRefused}, {8, "C", 1}, {8, "T", kRefused}, {8, "V", 5},
    // Table 9: single letters refused.
    {9, "P", kRefused}, {9, "T", kRefused}, {9, "V", kRefused}, {9, "PL", 1}, {9, "ph", 2},
    {9, "vh", 4}, {9, "TLOW", 5}, {9, "TH", 6},
    // Table 10.
    {10, "E", 1}, {10, "l", 2}, {10, "LISTS", kRefused},
    // Table 11: C refused; T for TT, G for GC; M whole before MP.
    {11, "C", kRefused}, {11, "T", 4}, {11, "G", 7}, {11, "M", 8}, {11, "MP", 10},
    {11, "CH", 9}, {11, "CP", 3}, {11, "H", 1}, {11, "HT", 5},
    // Tables 12 to 15.
    {12, "G", 1}, {12, "m", 2}, {12, "X", kRefused}, {13, "E", 1}, {13, "s", 2},
    {14, "C", 3}, {14, "T", 4}, {14, "HT", 5}, {14, "V", 6}, {15, "G", 1}, {15, "v", 2},
    // Table 16: digits compare as themselves.
    {16, "1", kRefused}, {16, "2", kRefused}, {16, "11", 15}, {16, "10", 16}, {16, "21", 17},
    {16, "20", 18}, {16, "B", kRefused}, {16, "Q", kRefused}, {16, "R", kRefused},
    {16, "T", kRefused}, {16, "B2", 21}, {16, "b0", 19}, {16, "U", 5}, {16, "G", 11},
    {16, "H", 12}, {16, "qq", 13}, {16, "bm", 6}, {16, "111", kRefused},
};
// clang-format on

TEST_F(Keywords, TableOfCases)
{
    // A mismatch does not stop the loop, so one run reports every wrong case with its table and
    // option.
    for (const MatchCase& c : kMatchCases) {
        EXPECT_EQ(match(c.table, c.option), c.expected)
            << "table " << c.table << " option '" << c.option << "'";
    }
}

// The tables as the system documents them; "" marks a position without a keyword.
const std::vector<std::vector<std::string>> kTables = {
    {"FILE", "ERROR", "LIST", "PLOT", "LANGUAGE"},
    {"PRESSURE", "VOLUME", "TEMPERATURE", "ENERGY", "AMOUNT"},
    {"ENTERED", "DORMANT", "ELIMINATED"},
    {"P", "VT", "T", "A", "IA", "MU", "AC", "CP", "H", "S", "G", "V", "CPM", "HM", "SM", "GM", "VM",
     "X", "XP", "AP", "EH", "PH", "AT", "XT", "XPT", "XC", "DY", "TX", "BM", "CV", "GR", "CN", "MM"},
    {"P", "V", "T", "", "IA", "MU", "", "IA0", "MU0", " "},
    {"PF", "VF", "TF", "", "IAF", "MUF", "", "IA0", "MU0", "", "PN", "VN", "TN", "IAN", "MUN"},
    {"CP", "H", "S", "G", "V", "T"},
    {"CP", "H", "S", "G", "V"},
    {"PLOW", "PHIGH", "VLOW", "VHIGH", "TLOW", "THIGH"},
    {"ERROR", "LIST"},
    {"H", "S", "CP", "TT", "HT", "V", "GC", "M", "CH", "MP"},
    {"G", "M"},
    {"E", "S"},
    {"H", "S", "CP", "TT", "HT", "V"},
    {"G", "V"},
    {"BG", "TG", "QG", "RG", "UG", "BM", "TM", "QM", "RM", "BQ", "GQ", "HQ", "QQ", "RQ", "11", "10",
     "21", "20", "B0", "B1", "B2", "B3"},
};

TEST_F(Keywords, EveryKeywordInFullSelectsItsOwnPositionInAnyCase)
{
    // Fatal, because with another number of tables the positions checked below would belong to the
    // wrong lists.
    ASSERT_EQ(kTables.size(), static_cast<std::size_t>(qv::kKeywordTableCount));
    for (std::size_t t = 0; t < kTables.size(); ++t) {
        const int table = static_cast<int>(t + 1);
        // Empty entries keep their place in the count: IA0 has index 7 in the fifth list and must
        // come back as 8.
        for (std::size_t i = 0; i < kTables[t].size(); ++i) {
            const std::string& keyword = kTables[t][i];
            // Nothing can be typed for an empty position, and an empty text is refused anyway.
            if (keyword.empty()) continue;
            std::string lower = keyword;
            // The cast to unsigned char is needed because tolower is undefined for negative values
            // other than EOF.
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(match(table, keyword), static_cast<int>(i + 1)) << "table " << table << " " << keyword;
            // The added word must be ignored, as the option ends at the blank before it. For the
            // one-blank keyword the text becomes two blanks and "trailing", which still gives
            // position 10.
            EXPECT_EQ(match(table, lower + " trailing"), static_cast<int>(i + 1))
                << "table " << table << " " << lower;
        }
        // Nothing beyond the last keyword ever comes back.
        EXPECT_EQ(match(table, "ZZZZZZZZZZZZ"), kRefused);
    }
}

// Sweeps 11 + 121 + 1331 = 1463 words. Three characters are enough, as no keyword of tables 5 and
// 6 is longer, and the blank in the alphabet brings in leading blanks and cut words.
TEST_F(Keywords, EmptyPositionsOfTablesFiveAndSixAreNeverProduced)
{
    // Every word of up to three characters over the letters, digits and blank the keywords use.
    const std::string alphabet = "AFIMNPTUV0 ";
    std::vector<std::string> words;
    for (char a : alphabet) {
        words.emplace_back(1, a);
        for (char b : alphabet) {
            // The braces choose the constructor from a list of characters; round brackets would
            // take the first one as a repeat count.
            words.push_back(std::string{a, b});
            for (char c : alphabet) words.push_back(std::string{a, b, c});
        }
    }
    for (const std::string& word : words) {
        const int in5 = match(5, word);
        // A refusal gives 0 and passes. Position 10 is allowed here because table 5 has the
        // one-blank keyword there, while in table 6 it is empty.
        EXPECT_TRUE(in5 != 4 && in5 != 7) << "'" << word << "' gave " << in5;
        const int in6 = match(6, word);
        EXPECT_TRUE(in6 != 4 && in6 != 7 && in6 != 10) << "'" << word << "' gave " << in6;
    }
}

TEST_F(Keywords, EmptyTextAndUnknownTablesAreRefused)
{
    // Table 5 is included on purpose: an empty text is not the same as its one-blank keyword.
    for (int table = 1; table <= qv::kKeywordTableCount; ++table) {
        EXPECT_EQ(match(table, ""), kRefused) << "table " << table;
    }
    // 0 and 17 lie just outside the tables 1 to 16, and match() also requires that they report
    // 201.
    EXPECT_EQ(match(0, "P"), kRefused);
    EXPECT_EQ(match(17, "P"), kRefused);
}

TEST_F(Keywords, StatusCharacterIsWrittenOnlyOnSuccess)
{
    struct StatusCase {
        int table;
        std::string_view option;
        char expected;
    };
    // The last two cases are valid keywords of other tables, which must leave the character alone
    // as well.
    constexpr StatusCase cases[] = {
        {3, "en", ' '},          {3, "Dormant", '!'}, {3, "ELIMINATED", '#'},
        {3, "e", 'x'},           {3, "eliminatedX", 'x'}, {3, "", 'x'},
        {4, "P", 'x'},           {1, "E", 'x'},
    };
    for (const StatusCase& c : cases) {
        // Set again before each case. 'x' is none of the three status characters, so finding it
        // afterwards shows that nothing was written.
        qv::interface_state.status_keyword = 'x';
        (void)match(c.table, c.option);
        EXPECT_EQ(qv::interface_state.status_keyword, c.expected)
            << "table " << c.table << " option '" << c.option << "'";
    }
}

TEST_F(Keywords, RefusalInsertsTheWordAsTyped)
{
    struct InsertCase {
        int table;
        std::string_view option;
        std::string_view line1;
    };
    // The inserted word is cut at a blank but keeps its case. A leading blank belongs to the word,
    // so " P" appears whole and "  X" leaves one blank.
    constexpr InsertCase cases[] = {
        {1, "FiLeX junk", "The entered option <FiLeX> cannot be interpreted"},
        {5, " P", "The entered option < P> cannot be interpreted"},
        {6, "  X", "The entered option < > cannot be interpreted"},
        {4, "c", "The entered option <c> cannot be interpreted"},
    };
    for (const InsertCase& c : cases) {
        int32_t info = 0;
        // Called directly and not through match(), to check the returned 0 itself along with the
        // code.
        EXPECT_EQ(qv::match_keyword(c.table, c.option, &info), 0);
        EXPECT_EQ(info, 201);
        EXPECT_EQ(kept_line(1), c.line1);
    }
}

TEST_F(Keywords, SuccessLeavesInfoAtZero)
{
    int32_t info = 0;
    EXPECT_EQ(qv::match_keyword(2, "AMOUNT", &info), 5);
    EXPECT_EQ(info, 0);
}

}  // namespace

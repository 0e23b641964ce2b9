// The message catalogue: its coverage of the five languages and the shape of every text.
#include "messages/message_catalogue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qv {
namespace {

// These values are the language argument of find_message. They must stay consecutive from 1 to 5:
// some loops below count from 1 to 5, another from kGerman to kFinnish, and the refusal test uses
// 0 and 6 as the nearest invalid languages.
constexpr int kEnglish = 1, kGerman = 2, kFrench = 3, kSwedish = 4, kFinnish = 5;

// Every number with a text, as the catalogue is documented.
constexpr int kNumbers[] = {
    101,  102,  103,  104,  105,  106,  107,  108,  109,  110,  111,  112,  201,  202,  203,
    204,  301,  302,  303,  304,  305,  306,  307,  308,  309,  310,  311,  312,  313,  314,
    401,  402,  403,  404,  405,  406,  407,  408,  501,  502,  503,  504,  505,  506,  507,
    508,  509,  510,  511,  513,  514,  516,  517,  601,  602,  603,  604,  605,  606,  607,
    608,  609,  610,  701,  702,  703,  704,  705,  706,  707,  708,  709,  710,  711,  712,
    713,  714,  1000, 1001, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1020, 1021, 1022, 1023,
    1024, 1025, 1026, 1027,
};

// The range also takes in numbers without a text, such as 1002 and 1011 to 1019. That does no harm
// because callers pass only entries of kNumbers.
bool english_only(int number) { return number == 101 || (number >= 1000 && number <= 1027); }

// Entries that keep the English text in a language.
bool keeps_english(int number, int language)
{
    // 109 is translated in French, Swedish and Finnish, so only German counts as an exception.
    if (number == 109) return language == kGerman;
    // Swedish is left out on purpose: it must have its own text for 111 and 112.
    if (number == 111 || number == 112)
        return language == kGerman || language == kFrench || language == kFinnish;
    return false;
}

// Counts only the space character, not tabs. An empty string gives 0 and a string of spaces gives
// its full length, which all_blank relies on.
std::size_t leading_blanks(std::string_view s)
{
    std::size_t n = 0;
    while (n < s.size() && s[n] == ' ') ++n;
    return n;
}

// An empty string counts as blank too (0 == 0), so "" and "  " are treated alike as a second line.
bool all_blank(std::string_view s) { return leading_blanks(s) == s.size(); }

// Proves set equality in two steps: each number found must be listed, and the count found must
// equal the list's length. This works because kNumbers has no duplicates; a repeated entry would
// make the final count fail. Numbers outside 0 to 1100 are not probed, so a higher entry needs a
// larger bound.
TEST(MessageCatalogue, HasExactlyTheDocumentedNumbers)
{
    int listed = 0;
    for (int number = 0; number <= 1100; ++number) {
        CatalogueText text;
        if (!find_message(number, kEnglish, &text)) continue;
        ++listed;
        bool documented = false;
        for (int n : kNumbers) documented = documented || n == number;
        EXPECT_TRUE(documented) << number;
    }
    EXPECT_EQ(listed, static_cast<int>(std::size(kNumbers)));
}

TEST(MessageCatalogue, EveryLineFitsAndEveryLanguageIsPresentWhereDue)
{
    for (int number : kNumbers) {
        CatalogueText english;
        // A fatal check, because the English text is the yardstick for the other languages of this
        // number.
        ASSERT_TRUE(find_message(number, kEnglish, &english)) << number;
        for (int language = 1; language <= 5; ++language) {
            CatalogueText text;
            const bool found = find_message(number, language, &text);
            // A text without translations must be refused in languages 2 to 5 rather than answered
            // with the English one.
            if (english_only(number) && language != kEnglish) {
                EXPECT_FALSE(found) << number << " language " << language;
                continue;
            }
            ASSERT_TRUE(found) << number << " language " << language;
            EXPECT_FALSE(text.line1.empty()) << number << " language " << language;
            EXPECT_LE(text.line1.size(), 77u) << number << " language " << language;
            EXPECT_LE(text.line2.size(), 77u) << number << " language " << language;
            EXPECT_NE(text.line1.back(), ' ') << number << " language " << language;
            if (language == kEnglish) continue;
            // Both lines must match to count as the same text; a translation that differs in only
            // one line is still a translation.
            const bool same = text.line1 == english.line1 && text.line2 == english.line2;
            // Fails in both directions: when a translation is just a copy of the English, and when
            // an entry listed in keeps_english has been translated. For 109, German must equal the
            // English while French must differ.
            EXPECT_EQ(same, keeps_english(number, language))
                << number << " language " << language << ": " << text.line1;
        }
    }
}

// The reporter puts a name or number where line 1 ends and line 2 begins, so a translation
// must end and begin its lines the way the English text does.
TEST(MessageCatalogue, TranslationsKeepTheInsertionPlace)
{
    for (int number : kNumbers) {
        // These have no translation to compare, and the fatal lookup below would end the test on
        // them.
        if (english_only(number)) continue;
        CatalogueText en;
        ASSERT_TRUE(find_message(number, kEnglish, &en));
        for (int language = kGerman; language <= kFinnish; ++language) {
            CatalogueText tr;
            ASSERT_TRUE(find_message(number, language, &tr));
            const std::string where = std::to_string(number) + " language " + std::to_string(language);
            EXPECT_EQ(all_blank(tr.line2), all_blank(en.line2)) << where;
            // The number of blanks matters only when text follows them; blank second lines may
            // differ in length.
            if (!all_blank(en.line2)) {
                // The blanks separate the inserted value from the text after it. Message 108 has "
                // cannot be closed" in English, so each translation must also begin with exactly
                // two blanks.
                EXPECT_EQ(leading_blanks(tr.line2), leading_blanks(en.line2)) << where;
            }
            // Comparing the two truth values lets a pair pass when neither line has the mark, and
            // fail when only one has it. The checks below work the same way.
            EXPECT_EQ(tr.line1.back() == '<', en.line1.back() == '<') << where;
            EXPECT_EQ(tr.line1.ends_with("(="), en.line1.ends_with("(=")) << where;
            EXPECT_EQ(tr.line1.ends_with(" \""), en.line1.ends_with(" \"")) << where;
            // An empty second line has no first character to look at; the blankness check above
            // already covers that case.
            if (!tr.line2.empty()) {
                EXPECT_EQ(tr.line2.front() == '>', en.line2.front() == '>') << where;
                if (en.line1.ends_with(" \"")) {
                    EXPECT_EQ(tr.line2.front(), '"') << where;
                }
                EXPECT_EQ(tr.line2.starts_with(" )"), en.line2.starts_with(" )")) << where;
            }
        }
    }
}

// The two numbers must share both lines in each language, so an edit to the text of one has to be
// made to the other as well.
TEST(MessageCatalogue, SevenHundredOneAndTwoReadAlikeInEveryLanguage)
{
    for (int language = 1; language <= 5; ++language) {
        CatalogueText a, b;
        ASSERT_TRUE(find_message(701, language, &a));
        ASSERT_TRUE(find_message(702, language, &b));
        EXPECT_EQ(a.line1, b.line1) << language;
        EXPECT_EQ(a.line2, b.line2) << language;
    }
}

// One expected entry. The views point at string literals, which live for the whole program, so the
// table can be constexpr.
struct KnownText {
    int number;
    int language;
    std::string_view line1;
    std::string_view line2;
};

// Texts as documented, character for character.
constexpr KnownText kKnownTexts[] = {
    {101, kEnglish, "The subroutine \"TQINI\" must be called", "first"},
    {105, kEnglish, "The entered unit number (=", " ) is not permitted (expected value: <=10 or >=20)"},
    {107, kEnglish, "The file \"", "\" cannot be opened"},
    {108, kEnglish, "The file associated with unit", "  cannot be closed"},
    {109, kEnglish, "The character string could not be written to unit", ""},
    {112, kEnglish, "Excess Gibbs energy interaction #", "  could not be completely entered"},
    {309, kEnglish, "Status for", " cannot be changed"},
    {405, kEnglish, "The total number of streams or stream constituents (=", " ) is out of range"},
    {408, kEnglish, "The table of save names is full (at most", "  names)"},
    {501, kEnglish, "\"TQSETC\" and \"TQSTCA\" cannot be used interchangeably", "for setting conditions"},
    {517, kEnglish, "Calculate a chemical equilibrium before calling", "\"TQGETR\""},
    {607, kEnglish, "Mole fractions of pairs or quadruplets are not calculated for", ""},
    {713, kEnglish, "The value of the target variable is greater than the",
     "highest permitted (please use \"TQCLIM\" for adjustment)"},
    {1003, kEnglish, "The entered index number for a Cp equation (=", " ) is out of range"},
    {1025, kEnglish, "No equation-of-state terms have been entered for the", "requested phase"},
    {104, kSwedish, "En fil med termodynamiska data maste foerst", "inlaesas"},
    {201, kFinnish, "Tuntematon optio <", "> annettu"},
    {401, kGerman, "Die eingegebene Indexnummer einer Systemkomponente (=",
     " ) ist ausserhalb des erlaubten Intervalls"},
    {401, kSwedish, "Det inmatade indexnumret for en systemkomponent (=",
     " ) aer utanfoer det tillatna intervallet"},
    {517, kFinnish, "Laske termodynaaminen tasapaino \"TQCE\"-aliohjelmalla", "ennen \"TQGETR\"-aliohjelmaa"},
    {701, kFrench, "La composition d'equilibre n'a pas ete", "obtenue"},
    {707, kGerman, "Targetberechnung abgebrochen; die maximale Anzahl von", "99 Iterationen ist ueberschritten"},
    {712, kFrench, "La valeur de la variable cible est moindre que la",
     "limite permise (SVP utilisez \"TQCLIM\" pour ajustement)"},
    {111, kFrench, "Excess magnetic interaction #", "  could not be completely entered"},
};

// Compares whole lines, so leading blanks, quotes and brackets count. This pins the wording
// itself, which the tests above check only for length, shape and difference from the English.
TEST(MessageCatalogue, DocumentedTextsAreStoredExactly)
{
    for (const KnownText& known : kKnownTexts) {
        CatalogueText text;
        ASSERT_TRUE(find_message(known.number, known.language, &text)) << known.number;
        EXPECT_EQ(text.line1, known.line1) << known.number << " language " << known.language;
        EXPECT_EQ(text.line2, known.line2) << known.number << " language " << known.language;
    }
}

TEST(MessageCatalogue, RefusesUnknownNumbersAndLanguages)
{
    CatalogueText text{"untouched", "untouched"};
    // 512 and 1002 are gaps inside the listed ranges and 715 is just past the end of one, so a
    // lookup that tested only the bounds of a range would fail here.
    EXPECT_FALSE(find_message(512, kEnglish, &text));
    EXPECT_FALSE(find_message(715, kEnglish, &text));
    EXPECT_FALSE(find_message(1002, kEnglish, &text));
    EXPECT_FALSE(find_message(0, kEnglish, &text));
    // 104 has a text in all five languages, so a refusal here can come only from the language, one
    // below and one above the valid range.
    EXPECT_FALSE(find_message(104, 0, &text));
    EXPECT_FALSE(find_message(104, 6, &text));
    EXPECT_EQ(text.line1, "untouched");
}

}  // namespace
}  // namespace qv

// The model kind parsed from a stored model name answers every name test the code makes the way
// the text comparison it replaced did, for every name the reader can store.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_model.hpp"

namespace {

using qv::ModelFamily;
using qv::ModelGroup;
using qv::ModelKind;

struct Rule {
    std::string_view prefix;  // the text the name began with
    std::function<bool(const ModelKind&)> test;
};

// Each prefix the code compares a model name with, and the kind test that stands for it now.
const std::vector<Rule>& rules()
{
    using F = ModelFamily;
    using G = ModelGroup;
    const auto is = [](F f) { return [f](const ModelKind& k) { return k.is(f); }; };
    const auto plain = [](F f) { return [f](const ModelKind& k) { return k.is_plain(f); }; };
    const auto magnetic = [](F f) { return [f](const ModelKind& k) { return k.is(f) && k.magnetic; }; };
    const auto in = [](G g) { return [g](const ModelKind& k) { return k.in(g); }; };
    static const std::vector<Rule> table = {
        {" BDEF ", plain(F::bdef)}, {" GAYE ", plain(F::gaye)}, {" HOCH", is(F::hoch)},   {" HT", in(G::ht)},
        {" HTSZ ", plain(F::htsz)}, {" ID", in(G::id)},         {" IDBS ", plain(F::idbs)}, {" IDMX ", plain(F::idmx)},
        {" IDSR ", plain(F::idsr)}, {" IDV", in(G::idv)},       {" IDVD ", plain(F::idvd)}, {" IDVT ", plain(F::idvt)},
        {" IDWZ ", plain(F::idwz)}, {" PI", in(G::pi)},         {" PICZ ", plain(F::picz)}, {" PIMZ ", plain(F::pimz)},
        {" Q", in(G::q)},           {" QKTO", is(F::qkto)},     {" QSOL ", plain(F::qsol)}, {" QU", in(G::qu)},
        {" QUAS ", plain(F::quas)}, {" QUSL ", plain(F::qusl)}, {" QUSL", is(F::qusl)},     {" RKMP", is(F::rkmp)},
        {" SUB", in(G::sub)},       {" SUBE ", plain(F::sube)}, {" SUBE", is(F::sube)},     {" SUBG", is(F::subg)},
        {" SUBI ", plain(F::subi)}, {" SUBK ", plain(F::subk)}, {" SUBL ", plain(F::subl)}, {" SUBL", is(F::subl)},
        {" SUBM", is(F::subm)},     {" SUBO ", plain(F::subo)}, {" SUBO", is(F::subo)},     {" SUBOM", magnetic(F::subo)},
        {" SUBP ", plain(F::subp)}, {" SUBP", is(F::subp)},     {" SUBQ", is(F::subq)},     {" SUBS ", plain(F::subs)},
        {" SUBX ", plain(F::subx)}, {" SUBX", is(F::subx)},     {" US", in(G::us)},         {" USG", in(G::usg)},
        {" USP", is(F::usp)},       {" USX", is(F::usx)},       {" WAGN", is(F::wagn)},     {" IDDZ ", plain(F::iddz)},
        {" HTDZ ", plain(F::htdz)}, {" HTWZ ", plain(F::htwz)}, {" PIWZ ", plain(F::piwz)},
    };
    return table;
}

// Names as the reader stores them (a blank, then five characters), built from every character
// that stands at each position of a prefix above and one that stands in none, so that every
// prefix is met whole, cut short and spoilt at each position.
std::vector<std::string> names()
{
    std::vector<std::set<char>> at(6, std::set<char>{'N'});
    at[0] = {' ', 'S'};
    for (const Rule& r : rules()) {
        for (std::size_t i = 1; i < r.prefix.size(); ++i) at[i].insert(r.prefix[i]);
    }
    at[4].insert('Z');
    at[5].insert({' ', 'M', 'Z'});
    std::vector<std::string> out;
    std::string name(6, ' ');
    const std::function<void(std::size_t)> fill = [&](std::size_t i) {
        if (i == 6) {
            out.push_back(name);
            return;
        }
        for (char c : at[i]) {
            name[i] = c;
            fill(i + 1);
        }
    };
    fill(0);
    return out;
}

TEST(ModelKindTest, EveryNameTestAgreesWithTheTextItReplaced)
{
    const std::vector<std::string> all = names();
    ASSERT_GT(all.size(), 10000u);
    qv::ModelName stored;
    for (const std::string& name : all) {
        stored.assign(name);
        const ModelKind& k = stored.kind();
        for (const Rule& r : rules()) {
            const bool text = std::string_view(name).substr(0, r.prefix.size()) == r.prefix;
            ASSERT_EQ(r.test(k), text) << '"' << name << "\" against \"" << r.prefix << '"';
        }
        ASSERT_EQ(k.aqueous, name[4] == 'Z') << name;
        ASSERT_EQ(k.magnetic, name[5] == 'M') << name;
        ASSERT_EQ(k.plain, name[5] == ' ') << name;
    }
}

TEST(ModelKindTest, NamesOfKnownModelsParseToTheirFamilies)
{
    struct Case {
        std::string_view name;
        ModelFamily family;
        bool magnetic;
        bool aqueous;
    };
    const Case cases[] = {
        {" IDMX ", ModelFamily::idmx, false, false}, {" RKMPM", ModelFamily::rkmp, true, false},
        {" SUBLM", ModelFamily::subl, true, false},  {" SUBOM", ModelFamily::subo, true, false},
        {" IDWZ ", ModelFamily::idwz, false, true},  {" PITZ ", ModelFamily::pitz, false, true},
        {" USGM ", ModelFamily::usg, false, false},  {" USPZ ", ModelFamily::usp, false, true},
        {" SUBZ ", ModelFamily::sub_other, false, true}, {" XYZW ", ModelFamily::other, false, false},
        {"SUBL  ", ModelFamily::other, false, false},
    };
    for (const Case& c : cases) {
        qv::ModelName stored;
        stored.assign(c.name);
        EXPECT_EQ(stored.kind().family, c.family) << c.name;
        EXPECT_EQ(stored.kind().magnetic, c.magnetic) << c.name;
        EXPECT_EQ(stored.kind().aqueous, c.aqueous) << c.name;
        EXPECT_EQ(stored.view(), c.name);
    }
    // A name never stored (zero bytes) and a blank one are of no family.
    const qv::ModelName unset{};
    EXPECT_EQ(unset.kind().family, ModelFamily::other);
    EXPECT_FALSE(unset.kind().plain);
    qv::ModelName blank;
    blank.blank();
    EXPECT_EQ(blank.kind().family, ModelFamily::other);
    EXPECT_TRUE(blank.kind().plain);
}

}  // namespace

// Every exported routine refuses before TQINI with 101, in English on the console.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "setup/interface_state.hpp"
#include "messages/io_settings.hpp"
#include "quorvin/tq.h"

namespace {

// Calls each listed routine while the library counts as not initialised, and expects code 101 and
// a console message that names the routine. Each table entry wraps one routine in a lambda that
// supplies plausible arguments, so the test body only passes the info pointer. The stage is shared
// by the whole process, so each case sets it back first and ends with TQINI to show that
// initialisation still works after a refusal.
struct RoutineCase {
    const char* name;
    std::function<void(int32_t*)> call;
};

// GoogleTest finds this by its name and uses it to print the parameter; without it the raw bytes
// would be printed.
void PrintTo(const RoutineCase& c, std::ostream* os) { *os << c.name; }

// Shared output space, sized for TQNSIZ and TQNUSE, which take fourteen integers each.
int32_t n[14];
char text[80];

const RoutineCase kRoutines[] = {
    {"TQVERS", [](int32_t* info) { TQVERS(&n[0], info); }},
    {"TQCPRT", [](int32_t* info) { TQCPRT(info); }},
    {"TQOPEN", [](int32_t* info) { int32_t u = 30; TQOPEN("x.txt", 5, &u, info); }},
    {"TQOPNA", [](int32_t* info) { int32_t u = 30; TQOPNA("x.txt", 5, &u, info); }},
    {"TQOPNB", [](int32_t* info) { int32_t u = 30; TQOPNB("x.txt", 5, &u, info); }},
    {"TQCLOS", [](int32_t* info) { int32_t u = 30; TQCLOS(&u, info); }},
    {"TQWSTR", [](int32_t* info) { TQWSTR("LIST", 4, "hello", 5, info); }},
    {"TQGIO", [](int32_t* info) { TQGIO("FILE", 4, &n[0], info); }},
    {"TQCIO", [](int32_t* info) { int32_t v = 1; TQCIO("LANGUAGE", 8, &v, info); }},
    {"TQGSU", [](int32_t* info) { TQGSU("P", 1, text, 10, info); }},
    {"TQCSU", [](int32_t* info) { TQCSU("P", 1, "atm", 3, info); }},
    {"TQSIZE", [](int32_t* info) {
         TQSIZE(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10], info);
     }},
    {"TQUSED", [](int32_t* info) {
         TQUSED(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10], info);
     }},
    {"TQNSIZ", [](int32_t* info) {
         TQNSIZ(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10], &n[11],
                &n[12], &n[13], info);
     }},
    {"TQNUSE", [](int32_t* info) {
         TQNUSE(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8], &n[9], &n[10], &n[11],
                &n[12], &n[13], info);
     }},
};

class CallingOrder : public testing::TestWithParam<RoutineCase> {};

TEST_P(CallingOrder, RefusesBeforeInitialisation)
{
    const RoutineCase& routine = GetParam();
    qv::interface_state.stage = qv::InterfaceStage::not_initialised;
    qv::io_settings.error_unit = 0;
    // Set explicitly, so the English text expected below does not depend on an earlier case.
    qv::io_settings.language = 2;
    int32_t info = 0;
    testing::internal::CaptureStdout();
    routine.call(&info);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(info, 101);
    std::string line = "The subroutine \"TQINI\" must be called first";
    // The message text is padded to 77 characters and printed after one blank, so the line is 78
    // wide.
    line.resize(77, ' ');
    const std::string expected = " Error number: 101\n " + line + "\n";
    EXPECT_EQ(printed.substr(0, expected.size()), expected);
    EXPECT_NE(printed.find("The error appeared after a call of \"" + std::string(routine.name) + "\""),
              std::string::npos)
        << printed;

    int32_t init = -1;
    TQINI(&init);
    EXPECT_EQ(init, 0);
}

INSTANTIATE_TEST_SUITE_P(Routines, CallingOrder, testing::ValuesIn(kRoutines),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

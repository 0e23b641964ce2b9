// The shipped user-model hooks: they return at once, so every output keeps the value the core
// preset. A variant of the library compiles another file in place of this one.
#include "quorvin/user_hooks.h"

extern "C" {

void USERGP(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, double*, double*, double*, double*, double*, double*,
            double*, char*, int64_t, int32_t*, double*, double*, double*, double*, double*, double*)
{
}

void USERGX(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, double*, double*, double*, double*, double*, double*,
            char*, int64_t, int32_t*, double*, double*)
{
}

void USERGG(int32_t*, int32_t*, double*, double*, double*, double*, double*, double*, double*, double*, char*, int64_t,
            int32_t*, double*)
{
}

}  // extern "C"

/* Initialises the installed core and checks that it reports the version its header names. */
#include <stdio.h>

#include <quorvin/tq.h>

int main(void)
{
    int32_t info = -1;
    TQINI(&info);
    if (info != 0) {
        fprintf(stderr, "TQINI: INFO %d\n", (int)info);
        return 1;
    }
    int32_t version = 0;
    TQVERS(&version, &info);
    if (info != 0 || version != QUORVIN_VERSION_MAJOR) {
        fprintf(stderr, "TQVERS: INFO %d, version %d, header %d\n", (int)info, (int)version,
                QUORVIN_VERSION_MAJOR);
        return 1;
    }
    printf("quorvin %s\n", QUORVIN_VERSION);
    return 0;
}

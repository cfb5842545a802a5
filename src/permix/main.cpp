#include "permix/interrupt.h"
#include "permix/tool.h"

#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    // Names are matched ignoring case in the user's character set.
    std::setlocale(LC_CTYPE, "");
    permix::CInterruptGuard interrupt;
    const int code = permix::RunPermix(argc, argv, stdout, &interrupt.Flag());
    std::fflush(stdout);
    // Interrupted: leave as the signal would have ended us, once everything is
    // written.
    interrupt.Reraise();
    return code;
}

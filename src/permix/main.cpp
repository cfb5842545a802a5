#include "permix/tool.h"

#include <clocale>
#include <cstdio>

int main(int argc, char** argv)
{
    // Names are matched ignoring case in the user's character set.
    std::setlocale(LC_CTYPE, "");
    const int code = permix::RunPermix(argc, argv, stdout);
    std::fflush(stdout);
    return code;
}

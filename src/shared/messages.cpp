#include "messages.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "printable.h"

int complain(const std::string &line) {
    std::string shown = "torvanel: " + printable(line) + "\n";
    return fputs(shown.c_str(), stderr) >= 0 && fflush(stderr) == 0;
}

void refuse(const std::string &why) {
    complain(why);
    exit(2);
}

void answer(const std::string &text) {
    if (fputs(text.c_str(), stdout) < 0 || fflush(stdout) != 0 || ferror(stdout)) {
        complain(std::string("cannot write on the standard output: ") + strerror(errno));
        exit(1);
    }
    exit(0);
}

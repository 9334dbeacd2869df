#include "app/ZarvoApp.h"

#include <cstdio>

// Placeholder until the application shell lands.
int RunZarvoApp(int, char**) {
    std::fprintf(stderr, "zarvo: the editor is not available yet\n");
    return 2;
}

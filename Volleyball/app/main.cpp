// Plix: the program's entry.

#include "Volleyball/app/PlixApp.h"

namespace {

CPlixApp theApp;

}  // namespace

int main(int argc, char** argv) { return theApp.Run(argc, argv); }

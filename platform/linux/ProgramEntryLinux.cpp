#include "platform/ProgramEntry.h"

int main() { return PellokinMain(); }
